/*
 * Implements the report object, its list of data sets and the items in that list. An item pairs a
 * reference to a data set with its user name, and setting the reference refreshes the name. A new
 * report starts with a small script and a fixed list of system variable names. On destruction its
 * objects are removed before its own members go away.
 */
#include "fr3/classes/report.h"

#include "fr3/model/class_builder.h"

namespace zarvel {

const TfrxClassInfo& TfrxDataSetItem::StaticClass() {
  using T = TfrxDataSetItem;
  // DataSet goes through SetDataSet, so assigning it as a property also updates the name;
  // DataSetName is written straight to its field.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxDataSetItem", nullptr)
      .Prop<&T::FDataSet, &T::SetDataSet>("DataSet")
      .Prop<&T::FDataSetName>("DataSetName")
      .Build();
  return info;
}

void TfrxDataSetItem::SetDataSet(TfrxDataSet* value) {
  FDataSet = value;
  // A null data set clears the reference but keeps the last name, so the item still tells which
  // data set it was meant for.
  if (value) FDataSetName = value->UserName();
}

TfrxDataSetItem& TfrxReportDataSets::Add() {
  FItems.push_back(std::make_unique<TfrxDataSetItem>());
  // Items are held by pointer, so this reference stays valid when the list grows and moves its
  // entries.
  return *FItems.back();
}

TfrxDataSetItem& TfrxReportDataSets::Add(TfrxDataSet* dataSet) {
  TfrxDataSetItem& item = Add();
  item.SetDataSet(dataSet);
  return item;
}

TfrxDataSetItem* TfrxReportDataSets::Find(const QString& userName) {
  // Skips items without a data set, even if their stored name matches. The comparison ignores
  // case, so "orders" finds "Orders", and the first match wins.
  for (const auto& item : FItems)
    if (item->DataSet() && item->DataSet()->UserName().compare(userName, Qt::CaseInsensitive) == 0) return item.get();
  return nullptr;
}

const TfrxClassInfo& TfrxReport::StaticClass() {
  using T = TfrxReport;
  // Version and ParentReport name a setter, so assigning them runs code instead of only filling a
  // field.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxReport", TfrxComponent::StaticClass())
      .Flags(frxReportClass)
      .Prop<&T::Version, &T::SetVersion>("Version")
      .Prop<&T::FParentReport, &T::SetParentReport>("ParentReport")
      .Prop<&T::FDataSet>("DataSet")
      .Prop<&T::FDataSetName>("DataSetName")
      .Prop<&T::FDotMatrixReport>("DotMatrixReport")
      .Prop<&T::FEngineOptions>("EngineOptions")
      .Prop<&T::FIniFile>("IniFile")
      .Prop<&T::FOldStyleProgress>("OldStyleProgress").Default(false)
      .Prop<&T::FPreview>("Preview")
      .Prop<&T::FPreviewOptions>("PreviewOptions")
      .Prop<&T::FPrintOptions>("PrintOptions")
      .Prop<&T::FReportOptions>("ReportOptions")
      .Prop<&T::FScriptLanguage>("ScriptLanguage")
      .Prop<&T::FScriptText>("ScriptText")
      .Prop<&T::FShowProgress>("ShowProgress").Default(true)
      .Prop<&T::FStoreInDFM>("StoreInDFM").Default(true)
      .Prop<&T::FOnRunDialogs>("OnRunDialogs")
      .Prop<&T::FOnStartReport>("OnStartReport")
      .Prop<&T::FOnStopReport>("OnStopReport")
      .Prop<&T::FOnReportPrint>("OnReportPrint")
      .Build();
  return info;
}

TfrxReport::TfrxReport(const TfrxClassInfo& info) : TfrxComponent(info) {
  // An empty main block with a blank line in the middle, so a new report already has a complete
  // script.
  FScriptText.SetLines({QStringLiteral("begin"), QString(), QStringLiteral("end.")});
  FSysVariables = {QStringLiteral("Date"),      QStringLiteral("Time"),        QStringLiteral("Page"),
                   QStringLiteral("Page#"),     QStringLiteral("TotalPages"),  QStringLiteral("TotalPages#"),
                   QStringLiteral("Line"),      QStringLiteral("Line#"),       QStringLiteral("CopyName#")};
}

TfrxReport::~TfrxReport() {
  // Objects go before the options and data set list they may refer to; the name index goes first
  // so that destroying every object does not update it object by object.
  DropNameIndex();
  // Must be called here: members are destroyed after this body but before the base class
  // destructor, which would be too late for objects that refer to them.
  ClearObjects();
}

}  // namespace zarvel
