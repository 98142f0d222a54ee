#include "scan/fake_data_sets.h"

#include "fr3/data_set_registry.h"
#include "fr3/data_sets.h"
#include "fr3/report.h"
#include "scan/name_rules.h"

#include <algorithm>

namespace zarvel {

FakeDataSetOwner::~FakeDataSetOwner() {
  TfrxDataSetRegistry& registry = TfrxDataSetRegistry::Instance();
  for (auto it = FDataSets.rbegin(); it != FDataSets.rend(); ++it)
    registry.Unregister(it->get());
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

bool FakeDataSetBuilder::NoteFieldUse(const QString& field, const QString& dataSetName, const QString& userName) {
  if (!IsIdentifier(userName) || !IsIdentifier(dataSetName))
    return false;
  bool recorded = false;
  TfrxDataSet* dataSet = FindEnabledDataSet(userName);
  if (!dataSet) {
    // The template's own database object of that name serves; nothing is faked for it.
    if (IsNativeDataSetName(userName))
      return true;
    dataSet = FOwner.Create(dataSetName, userName);
    FReport.EnabledDataSets().Add(dataSet);
    recorded = true;
  }
  auto* userDataSet = dynamic_cast<TfrxUserDataSet*>(dataSet);
  if (!field.isEmpty() && userDataSet) {
    const QStringList& fields = userDataSet->Fields().Lines();
    const bool known = std::any_of(fields.begin(), fields.end(),
                                   [&](const QString& name) { return SameTextAnyCase(name, field); });
    if (!known) {
      userDataSet->Fields().Add(field);
      recorded = true;
    }
  }
  return recorded;
}

TfrxDataSet* FakeDataSetBuilder::FindEnabledDataSet(const QString& userName) const {
  const TfrxReportDataSets& enabled = FReport.EnabledDataSets();
  for (int i = 0; i < enabled.Count(); ++i) {
    TfrxDataSet* dataSet = enabled.Items(i).DataSet();
    if (dataSet && SameTextLatinCase(dataSet->UserName(), userName))
      return dataSet;
  }
  return nullptr;
}

bool FakeDataSetBuilder::IsNativeDataSetName(const QString& userName) const {
  return std::any_of(FNativeDataSetNames.begin(), FNativeDataSetNames.end(),
                     [&](const QString& name) { return SameTextAnyCase(name, userName); });
}

}  // namespace zarvel
