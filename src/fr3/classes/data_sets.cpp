/*
 * Builds the property tables of the data sets and implements their registration and record cursor.
 * A reading loop calls First, then tests Eof before each record and calls Next after it, with
 * FRecNo counting from 0. RangeEnd decides how Eof answers: by comparing FRecNo with a count, or,
 * in TfrxUserDataSet, by asking the host's callback.
 */
#include "fr3/classes/data_sets.h"

#include "fr3/classes/data_set_registry.h"
#include "fr3/model/class_builder.h"

// Class tables read as the file lists them: one builder call per line, kept as written.
// clang-format off
namespace zarvel {

const TfrxClassInfo& TfrxDialogComponent::StaticClass() {
  static const TfrxClassInfo info =
      TfrxClassBuilder<TfrxDialogComponent>("TfrxDialogComponent", TfrxReportComponent::StaticClass()).Build();
  return info;
}

const TfrxClassInfo& TfrxDataSet::StaticClass() {
  using T = TfrxDataSet;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxDataSet", TfrxDialogComponent::StaticClass())
      .Prop<&T::FEnabled>("Enabled").Default(true)
      .Prop<&T::FRangeBegin>("RangeBegin").Default(TfrxRangeBegin::rbFirst)
      .Prop<&T::FRangeEnd>("RangeEnd").Default(TfrxRangeEnd::reLast)
      .Prop<&T::FRangeEndCount>("RangeEndCount").Default(0)
      .Prop<&T::FUserName>("UserName")
      .Build();
  return info;
}

// Runs before any derived constructor and while FUserName is still empty, so the data set is
// listed at once but can be found by its name only after that is set.
TfrxDataSet::TfrxDataSet(const TfrxClassInfo& info) : TfrxDialogComponent(info) {
  TfrxDataSetRegistry::Instance().Register(this);
}

TfrxDataSet::~TfrxDataSet() { TfrxDataSetRegistry::Instance().Unregister(this); }

void TfrxDataSet::First() {
  // With rbCurrent the cursor stays where it is, so reading starts at the current record.
  if (FRangeBegin == TfrxRangeBegin::rbFirst) FRecNo = 0;
}

bool TfrxDataSet::Eof() const {
  // With reCount and a count of 3, records 0, 1 and 2 are read and Eof holds at 3. Other range
  // ends give no rows here.
  return FRangeEnd == TfrxRangeEnd::reCount ? FRecNo >= FRangeEndCount : true;
}

QVariant TfrxDataSet::Value(const QString&) const { return {}; }

const TfrxClassInfo& TfrxUserDataSet::StaticClass() {
  using T = TfrxUserDataSet;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxUserDataSet", TfrxDataSet::StaticClass())
      .Prop<&T::FFields>("Fields")
      .Prop<&T::FOnCheckEOF>("OnCheckEOF")
      .Prop<&T::FOnFirst>("OnFirst")
      .Prop<&T::FOnGetValue>("OnGetValue")
      .Prop<&T::FOnNext>("OnNext")
      .Build();
  return info;
}

bool TfrxUserDataSet::Eof() const {
  // A count takes precedence, so OnCheckEOF is not asked under reCount.
  if (FRangeEnd == TfrxRangeEnd::reCount) return FRecNo >= FRangeEndCount;
  return OnCheckEOF ? OnCheckEOF(*this) : true;
}

QVariant TfrxUserDataSet::Value(const QString& fieldName) const {
  QVariant value;
  // Without a callback, or if it assigns nothing, the result stays an invalid QVariant.
  if (OnGetValue) OnGetValue(fieldName, value);
  return value;
}

const TfrxClassInfo& TfrxCustomDBDataSet::StaticClass() {
  using T = TfrxCustomDBDataSet;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxCustomDBDataSet", TfrxDataSet::StaticClass())
      .Prop<&T::FCloseDataSource>("CloseDataSource")
      .Prop<&T::FFieldAliases>("FieldAliases")
      .Prop<&T::FOpenDataSource>("OpenDataSource").Default(true)
      .Build();
  return info;
}

const TfrxClassInfo& TfrxDBDataset::StaticClass() {
  using T = TfrxDBDataset;
  // The two references to host objects are marked Never, in keeping with the rule that they are
  // not stored in templates.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxDBDataset", TfrxCustomDBDataSet::StaticClass())
      .Prop<&T::FDataSet>("DataSet").Never()
      .Prop<&T::FDataSource>("DataSource").Never()
      .Prop<&T::FBCDToCurrency>("BCDToCurrency")
      .Build();
  return info;
}

// clang-format on
}  // namespace zarvel
