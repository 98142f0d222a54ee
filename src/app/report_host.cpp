/*
 * Owns the report, its loader, its prepared pages and the export filters, and runs batch exports
 * over them. DoAction checks the type and the output folder, then LoadBatchInput fills the shared
 * pages, either straight from a prepared file or by preparing a template. RunExportFilter walks
 * those pages through the chosen filter, so it relies on a load that succeeded. A step that fails
 * ends the run with false.
 */
#include "app/report_host.h"

#include "app/batch_export.h"
#include "app/export_types.h"
#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"
#include "kit/engine/report_engine.h"
#include "kit/engine/template_loading.h"
#include "kit/export/export_formats.h"
#include "kit/ui/preview/preview_window.h"
#include "scan/template_scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zarvel {

TFRImportDataModule::TFRImportDataModule() {
  for (int index = 0; index < kExportFilterSlots; ++index)
    frxExports[static_cast<std::size_t>(index)] = CreateExportFilter(index);
  // The report comes first because the loader and the pages are both built on a reference to it.
  FReport = std::make_unique<TfrxReport>();
  FReportFile = std::make_unique<TfrxReportFile>(*FReport);
  FPreviewPages = std::make_unique<TfrxPreviewPages>(*FReport);
  QString tempDir = QDir::tempPath();
  // Adds the slash only when it is missing: "/tmp" becomes "/tmp/", while a root "/" stays as it
  // is.
  if (!tempDir.endsWith(u'/')) tempDir += u'/';
  FSettings.TempDir = tempDir;
  FSettings.ShowProgress = false;
  FSettings.PreviewModal = false;
  FSettings.IniFile = QStringLiteral("\\Software\\Zarvel Report Utility");
  // The preview reads and writes its window position through the report's IniFile, so the name
  // must reach the report too.
  FReport->SetIniFile(FSettings.IniFile);
}

TFRImportDataModule::~TFRImportDataModule() {
  // Member order alone would destroy the filters last, as they are declared before the report;
  // here they go first, and the report outlives all that refers to it.
  for (auto& filter : frxExports) filter.reset();
  FPreviewForm.reset();
  FPreviewPages.reset();
  FReportFile.reset();
  FReport.reset();
}

TfrxCustomExportFilter* TFRImportDataModule::ExportFilter(int index) const {
  if (index < 0 || index >= kExportFilterSlots) return nullptr;
  return frxExports[static_cast<std::size_t>(index)].get();
}

void TFRImportDataModule::StartDesign(const QString& /*FileFR3*/) {}

bool TFRImportDataModule::DoAction(const QString& FileName, const QString& OutputDir,
                                   const QString& ExportType) {
  const int exportType = ParseExportType(ExportType);
  const QString outputDir =
      ResolveBatchOutputDir(OutputDir, QCoreApplication::applicationDirPath());
  // Tested before the folder is created, so an invalid type leaves nothing on disk.
  if (!IsBatchExportType(exportType)) return false;
  // isDir follows links, so a link to a folder is used as it is.
  if (!QFileInfo(outputDir).isDir() && !QDir().mkpath(outputDir)) return false;
  // Silent mode is set before loading, so it covers load and preparation, and it stays on after
  // the call.
  FSettings.SilentMode = true;
  FReport->EngineOptions().SetSilentMode(true);
  if (!LoadBatchInput(FileName)) return false;
  return RunExportFilter(exportType, BatchExportFileName(FileName, outputDir, exportType));
}

bool TFRImportDataModule::LoadBatchInput(const QString& FileName) {
  const QString extension = UpperCaseExtension(FileName);
  if (extension == u".FP3") return FPreviewPages->LoadFromFile(FileName, false);
  if (extension != u".FR3") return false;
  // The fake data sets live with the process, as the report that uses them does. The load empties
  // the report's list of data sets (the template's bands find them by name), so they are taken
  // from the list before it.
  if (!CreateFakeDataSets(*FReport, FileName, nullptr)) return false;
  std::vector<TfrxUserDataSet*> fakeDataSets;
  TfrxReportDataSets& dataSets = FReport->EnabledDataSets();
  for (int i = 0; i < dataSets.Count(); ++i) {
    TfrxDataSet* dataSet = dataSets.Items(i).DataSet();
    if (dataSet && dataSet->InheritsFrom(TfrxUserDataSet::StaticClass()))
      fakeDataSets.push_back(static_cast<TfrxUserDataSet*>(dataSet));
  }
  // Both results count: a load that returns true is still rejected when LoadFailed reports an
  // error.
  if (!FReportFile->LoadFromFile(FileName, false) || FReportFile->LoadFailed()) return false;
  // The value callbacks are attached before PrepareReport, so they are in place when preparation
  // runs.
  WireFakeDataSets(fakeDataSets);
  PrepareOptions options;
  options.ClearLastReport = true;
  return PrepareReport(*FReport, *FPreviewPages, options).Prepared;
}

void TFRImportDataModule::WireFakeDataSets(const std::vector<TfrxUserDataSet*>& dataSets) {
  for (TfrxUserDataSet* dataSet : dataSets)
    MakePlaceholder(*dataSet, [this](const QString& VarName, QVariant& Value) {
      // The callback holds this host's pointer, so it may run only while the host is alive.
      GetFakeValue(VarName, Value);
    });
}

bool TFRImportDataModule::RunExportFilter(int exportType, const QString& outputFileName) {
  TfrxCustomExportFilter* filter = ExportFilter(exportType);
  // A type in the valid range can still have an empty slot.
  if (!filter) return false;
  filter->SetFileName(outputFileName);
  filter->SetShowDialog(false);
  filter->SetShowProgress(false);
  filter->SetOpenAfterExport(false);
  TfrxExportWalk walk(*FPreviewPages);
  return walk.Export(filter);
}

void TFRImportDataModule::GetFakeValue(const QString& /*VarName*/, QVariant& Value) const {
  Value = QStringLiteral("00000000000000000000");
}

bool TFRImportDataModule::AppHelp(quint16 /*Command*/, qintptr /*Data*/, bool& CallHelp) const {
  CallHelp = false;
  return true;
}

}  // namespace zarvel
