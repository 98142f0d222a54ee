#pragma once

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/report_options.h"
#include "fr3/classes/strings.h"
#include "fr3/model/component.h"

#include <QStringList>

#include <vector>

namespace zarvel {

class TfrxXMLSerializer;

// One entry of the report's list of enabled data sets.
class TfrxDataSetItem : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDataSetItem(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  TfrxDataSet* DataSet() const { return FDataSet.Get(); }
  // Also takes the data set's UserName as DataSetName.
  void SetDataSet(TfrxDataSet* value);
  const QString& DataSetName() const { return FDataSetName; }
  void SetDataSetName(const QString& value) { FDataSetName = value; }

private:
  TfrxRef<TfrxDataSet> FDataSet;
  QString FDataSetName;
};

// The data sets a report may use, in order. Entries refer to data sets; a data set that is
// destroyed reads as none in its entry.
class TfrxReportDataSets {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TfrxDataSetItem& Items(int index) { return *FItems[static_cast<std::size_t>(index)]; }
  const TfrxDataSetItem& Items(int index) const { return *FItems[static_cast<std::size_t>(index)]; }
  TfrxDataSetItem& Add();
  // Appends an entry for `dataSet` (its UserName as DataSetName).
  TfrxDataSetItem& Add(TfrxDataSet* dataSet);
  // The first entry whose data set has this UserName (ignoring case), or none.
  TfrxDataSetItem* Find(const QString& userName);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TfrxDataSetItem>> FItems;
};

// The report: root of a template's component tree; its children are the pages. Owns every object
// in its tree (see TfrxComponent), the options groups and the list of enabled data sets.
class TfrxReport : public TfrxComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxReport(const TfrxClassInfo& info = StaticClass());
  ~TfrxReport() override;

  // Always "4.15.4"; assigning another value changes nothing.
  static QString CurrentVersion() { return QStringLiteral("4.15.4"); }
  QString Version() const { return CurrentVersion(); }
  void SetVersion(const QString&) {}

  TfrxReportOptions& ReportOptions() { return FReportOptions; }
  TfrxEngineOptions& EngineOptions() { return FEngineOptions; }
  TfrxPreviewOptions& PreviewOptions() { return FPreviewOptions; }
  TfrxPrintOptions& PrintOptions() { return FPrintOptions; }
  TfrxReportDataSets& EnabledDataSets() { return FDataSets; }
  // The report's variables (with their categories) and styles, stored in its property data.
  TfrxVariables& Variables() { return FVariables; }
  const TfrxVariables& Variables() const { return FVariables; }
  TfrxStyleItems& Styles() { return FStyles; }
  const TfrxStyleItems& Styles() const { return FStyles; }

  const QString& ParentReport() const { return FParentReport; }
  void SetParentReport(const QString& value) { FParentReport = value; }
  TfrxDataSet* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TfrxDataSet* value) { FDataSet = value; }
  const QString& DataSetName() const { return FDataSetName; }
  void SetDataSetName(const QString& value) { FDataSetName = value; }
  bool DotMatrixReport() const { return FDotMatrixReport; }
  void SetDotMatrixReport(bool value) { FDotMatrixReport = value; }
  const QString& IniFile() const { return FIniFile; }
  void SetIniFile(const QString& value) { FIniFile = value; }
  bool OldStyleProgress() const { return FOldStyleProgress; }
  TfrxComponent* Preview() const { return FPreview.Get(); }
  void SetPreview(TfrxComponent* value) { FPreview = value; }
  const QString& ScriptLanguage() const { return FScriptLanguage; }
  void SetScriptLanguage(const QString& value) { FScriptLanguage = value; }
  TfrxStrings& ScriptText() { return FScriptText; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool value) { FShowProgress = value; }
  bool StoreInDFM() const { return FStoreInDFM; }
  // The system variables expressions may use ("Date", "Time", "Page", …).
  const QStringList& SysVariables() const { return FSysVariables; }

  // The serializer of a running template load, for readers of property data; none otherwise.
  TfrxXMLSerializer* XMLSerializer() const { return FXMLSerializer; }
  void SetXMLSerializer(TfrxXMLSerializer* value) { FXMLSerializer = value; }

private:
  QString FParentReport;
  TfrxRef<TfrxDataSet> FDataSet;
  QString FDataSetName;
  bool FDotMatrixReport = false;
  TfrxEngineOptions FEngineOptions;
  QString FIniFile = QStringLiteral("\\Software\\Report Kit");
  bool FOldStyleProgress = false;
  TfrxRef<TfrxComponent> FPreview;
  TfrxPreviewOptions FPreviewOptions;
  TfrxPrintOptions FPrintOptions;
  TfrxReportOptions FReportOptions;
  QString FScriptLanguage = QStringLiteral("PascalScript");
  TfrxStrings FScriptText;
  bool FShowProgress = true;
  bool FStoreInDFM = true;
  QString FOnRunDialogs;
  QString FOnStartReport;
  QString FOnStopReport;
  QString FOnReportPrint;
  QStringList FSysVariables;
  TfrxReportDataSets FDataSets;
  TfrxVariables FVariables;
  TfrxStyleItems FStyles;
  TfrxXMLSerializer* FXMLSerializer = nullptr;
};

}  // namespace zarvel
