#pragma once

#include <QString>

#include <cstdint>

namespace zarvel {

// The text GetDSFields gives for `count` bytes of a template file at `buffer`: for every fake data
// set the template scan makes, in order, and every one of its fields, in order, the data set's
// component name, ".", the field name and U+2605 (so a star ends the last entry too). Empty for a
// null buffer, a count of 0 or less (the buffer is then not read) and a document that is no report
// template. Raises what the template scan raises (see CreateFakeDataSets).
//
// The scan runs on a report of its own whose fake data sets are released with it, so repeated
// calls in one process neither accumulate data sets nor leave them registered.
QString DataSetFieldsText(const void* buffer, std::int32_t count);

}  // namespace zarvel
