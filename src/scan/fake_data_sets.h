#pragma once

#include "scan/name_rules.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zarvel {

class TfrxDataSet;
class TfrxReport;
class TfrxUserDataSet;

// Owns fake data sets and keeps each one in the process-wide data set registry for as long as it
// lives. Destroying the owner unregisters and frees its data sets, so it must outlive every report
// that uses them.
class FakeDataSetOwner {
public:
  FakeDataSetOwner() = default;
  ~FakeDataSetOwner();
  FakeDataSetOwner(const FakeDataSetOwner&) = delete;
  FakeDataSetOwner& operator=(const FakeDataSetOwner&) = delete;

  // The owner of the launch modes, never destroyed: its data sets live until the process ends.
  static FakeDataSetOwner& ProcessWide();

  // A new registered fake data set: Name `name`, UserName `userName`, ten records (RangeBegin
  // rbFirst, RangeEnd reCount, RangeEndCount 10), no fields, no value event.
  TfrxUserDataSet* Create(const QString& name, const QString& userName);
  int Count() const { return static_cast<int>(FDataSets.size()); }

private:
  std::vector<std::unique_ptr<TfrxUserDataSet>> FDataSets;
};

// Turns the field uses a template scan reports into fake data sets in the report's list of enabled
// data sets: one per data set user name (Latin letters compared without case only), each with the
// fields used, in order of first use.
//
// A template has tens of thousands of uses of a few data sets and fields, so data sets and fields
// are found through hashed indexes of the report's list and of each data set's fields. While the
// builder works, those lists may grow (by the builder or anyone else) but nothing in them may be
// removed or replaced: a scan empties the report's list before it starts.
class FakeDataSetBuilder {
public:
  FakeDataSetBuilder(TfrxReport& report, FakeDataSetOwner& owner)
      : FReport(report), FOwner(owner) {}

  // Records a use of field `field` of data set `dataSetName` with user name `userName`. Both names
  // must be identifiers. A user name of a native data set seen earlier in the walk makes no fake
  // data set. Returns true when a fake data set or a field was added, or the name was native.
  bool NoteFieldUse(QStringView field, QStringView dataSetName, QStringView userName);
  // The user name of one of the template's own database data sets (duplicates allowed).
  void AddNativeDataSetName(const QString& userName) { FNativeDataSetNames.append(userName); }

private:
  // The field names of one user data set, as far as indexed.
  struct FieldIndex {
    std::unordered_set<QString, AnyCaseHash, AnyCaseEqual> names;
    qsizetype indexed = 0;
  };

  // The first data set of the report's list with that user name, or null.
  TfrxDataSet* FindEnabledDataSet(QStringView userName);
  bool HasField(TfrxUserDataSet& dataSet, QStringView field);
  bool IsNativeDataSetName(QStringView userName) const;

  TfrxReport& FReport;
  FakeDataSetOwner& FOwner;
  QStringList FNativeDataSetNames;
  // The report's data sets by user name (the first of each name), for its first FIndexedDataSets.
  std::unordered_map<QString, TfrxDataSet*, LatinCaseHash, LatinCaseEqual> FDataSetsByUserName;
  int FIndexedDataSets = 0;
  std::unordered_map<const TfrxUserDataSet*, FieldIndex> FFieldIndexes;
};

}  // namespace zarvel
