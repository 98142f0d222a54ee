#pragma once

#include "fr3/classes/data_sets.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zarvel {

class FakeDataSetOwner;
class TfrxReport;
class TfrxReportFile;

// The placeholder every field of a fake data set reads: twenty zero digits, a text.
QString PlaceholderValue();

// Makes `dataSet` a placeholder: `value` answers every field name, also fields bound through a
// view's DataField, which the template scan does not list (a data set without a field list takes
// any name).
void MakePlaceholder(TfrxUserDataSet& dataSet, TfrxUserDataSet::ValueEvent value);

// Loads a template to be prepared without the program it was made for: the template scan gives
// `report` a fake data set (ten records, every field the placeholder) for every data set and field
// the template uses, then the template is loaded into the report through `file`. The fake data
// sets belong to `owner`, which must outlive the report. Returns false, with the reason in
// `error`, when the file is no report template; load errors stay in the file's error list.
bool LoadTemplateWithPlaceholders(TfrxReportFile& file, const QString& fileName,
                                  FakeDataSetOwner& owner, QString& error);

// Sample data from "NAME=FILE.csv" arguments: one data set per argument, UserName NAME. Returns
// false, with the reason in `error`, for an argument without "=" or a file that cannot be read.
bool LoadSampleData(const QStringList& arguments,
                    std::vector<std::unique_ptr<TfrxUserDataSet>>& dataSets, QString& error);

}  // namespace zarvel
