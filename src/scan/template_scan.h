#pragma once

#include <QString>

class QIODevice;

namespace zarvel {

class FakeDataSetOwner;
class TfrxReport;

// Reads a report template for the data sets and fields that its objects, bracketed expressions and
// script use, and gives `report` a fake data set for each: the report's list of enabled data sets
// is emptied first (its former data sets are not freed) and then receives the fake data sets in
// order of first use. The template comes from the file `fileName` when that names an existing file
// (links followed), otherwise from `stream` at its current position when one is given, otherwise it
// is empty. The fake data sets belong to `owner`, which must outlive the report.
//
// Returns false for a document whose root element is not exactly "TfrxReport" (an empty document
// included), true otherwise, whether or not anything was found. Raises the XML reader's error
// "Invalid file format" for bytes it cannot read, and the script engine's error for a template
// script in a language the engine does not have; the enabled data sets stay emptied then.
bool CreateFakeDataSets(TfrxReport& report, const QString& fileName, QIODevice* stream,
                        FakeDataSetOwner& owner);

// As above, with the fake data sets kept by the process-wide owner until the process ends.
bool CreateFakeDataSets(TfrxReport& report, const QString& fileName, QIODevice* stream);

}  // namespace zarvel
