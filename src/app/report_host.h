#pragma once

#include "app/launch_modes.h"
#include "fp3/export_filter.h"

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace zarvel {

class TfrxPreviewPages;
class TfrxReport;
class TfrxReportFile;
class TfrxUserDataSet;

// The report settings every launch mode shares. They stand where the report object will carry
// them (engine options, preview options, settings store); a loaded template may change them.
struct ReportSettings {
  QString TempDir;           // engine folder for temporary files, ends with "/"
  bool ShowProgress = true;  // a progress window while a report is prepared
  bool PreviewModal = true;  // the preview window runs modally
  QString IniFile;           // "\Software\..." names the settings store, anything else an INI file
  bool SilentMode = false;   // engine errors are recorded, not shown
};

// The report host: the one object every launch mode works through. It carries the report settings
// and implements design mode and batch export; preview mode lives on it too.
class TFRImportDataModule final : public LaunchHost {
public:
  // Applies the host's report settings: system temporary folder, no progress window, a modeless
  // preview, and the settings store "\Software\Zarvel Report Utility".
  TFRImportDataModule();
  ~TFRImportDataModule() override;
  TFRImportDataModule(const TFRImportDataModule&) = delete;
  TFRImportDataModule& operator=(const TFRImportDataModule&) = delete;

  // Design mode. The designer is not part of this build: the mode ends at once, as it does for a
  // file that is not a template.
  void StartDesign(const QString& FileFR3) override;
  // Preview mode (an empty name: the information report). The preview is not part of this build:
  // the mode ends at once.
  void StartPreview(const QString& FileFP3) override;
  // Batch export of FileName into OutputDir with the filter ExportType (0..15). Returns false,
  // showing nothing, for a type that is no integer in 0..15, an output folder that neither exists
  // nor can be created (it is created with its parents even when the export fails later), an
  // extension other than .fr3/.fp3 in any letter case, an input that cannot be loaded, a template
  // that cannot be prepared, or an export that fails. A template's data sets read GetFakeValue.
  bool DoAction(const QString& FileName, const QString& OutputDir,
                const QString& ExportType) override;

  // Value callback of the fake data sets: every field reads the text "00000000000000000000"
  // (twenty zero digits, a text, not a number), whatever its name.
  void GetFakeValue(const QString& VarName, QVariant& Value) const;
  // Help hook of the application while a window runs: every help request counts as handled and no
  // help viewer starts (CallHelp becomes false, the result is true).
  bool AppHelp(quint16 Command, qintptr Data, bool& CallHelp) const;

  const ReportSettings& Settings() const { return FSettings; }
  // The report every mode works on, and its prepared pages.
  TfrxReport& frxReport() { return *FReport; }
  TfrxPreviewPages& PreviewPages() { return *FPreviewPages; }
  // The filter of export type `index` (0..16); nullptr where this build has none.
  TfrxCustomExportFilter* ExportFilter(int index) const;

private:
  // Batch export's load: a template (.FR3: data set scan, load, fake values, preparation) or a
  // prepared report (.FP3), chosen by the upper-cased extension; false for any other extension,
  // an input that cannot be loaded or a template that cannot be prepared.
  bool LoadBatchInput(const QString& FileName);
  // Gives every fake data set of the scan GetFakeValue as its value event.
  void WireFakeDataSets(const std::vector<TfrxUserDataSet*>& dataSets);
  // Batch export's output: runs the export filter of `exportType` into the output file.
  bool RunExportFilter(int exportType, const QString& outputFileName);

  ReportSettings FSettings;
  // Created first, in index order, so the process-wide filter list keeps the menus' order.
  std::array<std::unique_ptr<TfrxCustomExportFilter>, 17> frxExports;
  std::unique_ptr<TfrxReport> FReport;
  std::unique_ptr<TfrxReportFile> FReportFile;
  std::unique_ptr<TfrxPreviewPages> FPreviewPages;
};

}  // namespace zarvel
