#pragma once

#include <QString>

#include <memory>

namespace zarvel {

class TfrxEngineDataSet;

// Sample data for a data set, read from a CSV file: UTF-8 (a byte order mark is skipped), the
// first row names the fields. Fields are separated by commas, or by semicolons or tabs when the
// first row holds more of those than commas, and may be quoted with double quotes ("" inside
// quotes is one quote; quoted fields may hold separators and line breaks). Each value is typed by
// its text: an integer, a decimal number (with ".", or also "," when semicolons separate the
// fields), a date written yyyy-mm-dd, or text; an empty field is an empty text.
//
// The result is a user data set with UserName `userName`, one record per data row (RangeEnd
// reCount) and the values answered by its OnGetValue; a field name not in the header reads as
// nothing. Returns null and sets `error` when the file cannot be read or has no header row.
std::unique_ptr<TfrxEngineDataSet> LoadCsvDataSet(const QString& fileName, const QString& userName,
                                                  QString& error);

}  // namespace zarvel
