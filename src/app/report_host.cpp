#include "app/report_host.h"

#include "app/batch_export.h"
#include "app/export_types.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zarvel {

TFRImportDataModule::TFRImportDataModule() {
  QString tempDir = QDir::tempPath();
  if (!tempDir.endsWith(u'/')) tempDir += u'/';
  FSettings.TempDir = tempDir;
  FSettings.ShowProgress = false;
  FSettings.PreviewModal = false;
  FSettings.IniFile = QStringLiteral("\\Software\\Zarvel Report Utility");
}

TFRImportDataModule::~TFRImportDataModule() = default;

void TFRImportDataModule::StartDesign(const QString& /*FileFR3*/) {}

void TFRImportDataModule::StartPreview(const QString& /*FileFP3*/) {}

bool TFRImportDataModule::DoAction(const QString& FileName, const QString& OutputDir,
                                   const QString& ExportType) {
  const int exportType = ParseExportType(ExportType);
  const QString outputDir = ResolveBatchOutputDir(OutputDir, QCoreApplication::applicationDirPath());
  if (!IsBatchExportType(exportType)) return false;
  // isDir follows links, so a link to a folder is used as it is.
  if (!QFileInfo(outputDir).isDir() && !QDir().mkpath(outputDir)) return false;
  FSettings.SilentMode = true;
  if (!LoadBatchInput(FileName)) return false;
  return RunExportFilter(exportType, BatchExportFileName(FileName, outputDir, exportType));
}

bool TFRImportDataModule::LoadBatchInput(const QString& FileName) {
  const QString extension = UpperCaseExtension(FileName);
  if (extension != u".FR3" && extension != u".FP3") return false;
  // The template engine (data set scan, load, preparation) and the prepared-pages reader are not
  // part of this build, so no template or prepared report can be loaded yet.
  return false;
}

bool TFRImportDataModule::RunExportFilter(int /*exportType*/, const QString& /*outputFileName*/) {
  // No export filter is part of this build, so nothing can be written yet.
  return false;
}

void TFRImportDataModule::GetFakeValue(const QString& /*VarName*/, QVariant& Value) const {
  Value = QStringLiteral("00000000000000000000");
}

bool TFRImportDataModule::AppHelp(quint16 /*Command*/, qintptr /*Data*/, bool& CallHelp) const {
  CallHelp = false;
  return true;
}

}  // namespace zarvel
