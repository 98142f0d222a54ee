#pragma once

#include "cli/cli.h"

#include <QString>

namespace zarvel::cli {

class InputFile;

// Whether `info` and `resave` take the input as a prepared report rather than a template: a name
// ending in ".fp3" (any case), or, unless it ends in ".fr3", a document whose root element is
// "preparedreport".
bool IsPreparedReport(InputFile& input);

// zarvel-cli info FILE.fp3: the page count, each page's size in pixels, the outline as an indented
// tree, the anchors and the logical page numbers (pages numbered from 1). 0 when it loaded, 2 when
// it is no prepared report.
int PreparedInfo(InputFile& input, Streams& streams);
// zarvel-cli resave IN.fp3 OUT.fp3: loads and saves; the target is replaced only when complete.
int PreparedResave(InputFile& input, const QString& outFile, Streams& streams);

}  // namespace zarvel::cli
