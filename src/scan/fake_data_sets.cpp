/*
 * Turns field uses into registered fake data sets listed in a report. NoteFieldUse looks the user
 * name up among the enabled data sets, has the owner create one if it is absent, then adds the
 * field if it is new. Both lookups use indexes that first catch up with their lists, so code that
 * appends to a list never updates an index itself. A native name counts only if it was added
 * before the use that mentions it.
 */
#include "scan/fake_data_sets.h"

#include "fr3/classes/data_set_registry.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "scan/name_rules.h"

#include <algorithm>

namespace zarvel {

FakeDataSetOwner::~FakeDataSetOwner() {
  TfrxDataSetRegistry& registry = TfrxDataSetRegistry::Instance();
  // The registry is given plain pointers, so each data set must leave it before FDataSets frees
  // them, which happens after this body.
  for (auto it = FDataSets.rbegin(); it != FDataSets.rend(); ++it) registry.Unregister(it->get());
}

FakeDataSetOwner& FakeDataSetOwner::ProcessWide() {
  static FakeDataSetOwner* const owner = new FakeDataSetOwner;
  return *owner;
}

TfrxUserDataSet* FakeDataSetOwner::Create(const QString& name, const QString& userName) {
  auto dataSet = std::make_unique<TfrxUserDataSet>();
  dataSet->SetName(name);
  dataSet->SetUserName(userName);
  dataSet->SetRangeBegin(TfrxRangeBegin::rbFirst);
  dataSet->SetRangeEnd(TfrxRangeEnd::reCount);
  dataSet->SetRangeEndCount(10);
  FDataSets.push_back(std::move(dataSet));
  TfrxDataSetRegistry::Instance().Register(FDataSets.back().get());
  return FDataSets.back().get();
}

bool FakeDataSetBuilder::NoteFieldUse(QStringView field, QStringView dataSetName,
                                      QStringView userName) {
  if (!IsIdentifier(userName) || !IsIdentifier(dataSetName)) return false;
  bool recorded = false;
  TfrxDataSet* dataSet = FindEnabledDataSet(userName);
  if (!dataSet) {
    // The template's own database object of that name serves; nothing is faked for it.
    if (IsNativeDataSetName(userName)) return true;
    dataSet = FOwner.Create(dataSetName.toString(), userName.toString());
    FReport.EnabledDataSets().Add(dataSet);
    recorded = true;
  }
  auto* userDataSet = dynamic_cast<TfrxUserDataSet*>(dataSet);
  // An empty field still leaves the data set created above. A second use of the same field adds
  // nothing and gives false.
  if (!field.isEmpty() && userDataSet && !HasField(*userDataSet, field)) {
    userDataSet->Fields().Add(field.toString());
    recorded = true;
  }
  return recorded;
}

TfrxDataSet* FakeDataSetBuilder::FindEnabledDataSet(QStringView userName) {
  const TfrxReportDataSets& enabled = FReport.EnabledDataSets();
  // Resumes where the last call stopped: with 2 of 3 entries indexed, only Items(2) is read.
  for (; FIndexedDataSets < enabled.Count(); ++FIndexedDataSets) {
    TfrxDataSet* dataSet = enabled.Items(FIndexedDataSets).DataSet();
    if (dataSet)
      FDataSetsByUserName.emplace(dataSet->UserName(),
                                  dataSet);  // an earlier one of the name stays
  }
  const auto found = FDataSetsByUserName.find(userName);
  return found == FDataSetsByUserName.end() ? nullptr : found->second;
}

bool FakeDataSetBuilder::HasField(TfrxUserDataSet& dataSet, QStringView field) {
  FieldIndex& index = FFieldIndexes[&dataSet];
  const QStringList& fields = dataSet.Fields().Lines();
  // A field NoteFieldUse has just added enters the index here, on the next lookup for that data
  // set.
  for (; index.indexed < fields.size(); ++index.indexed) index.names.insert(fields[index.indexed]);
  return index.names.contains(field);
}

bool FakeDataSetBuilder::IsNativeDataSetName(QStringView userName) const {
  return std::any_of(FNativeDataSetNames.begin(), FNativeDataSetNames.end(),
                     [&](const QString& name) { return SameTextAnyCase(name, userName); });
}

}  // namespace zarvel
