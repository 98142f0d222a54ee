#pragma once

#include "app/launch_modes.h"
#include "app/preview_desktop.h"
#include "fp3/export_filter.h"

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>
#include <QtGlobal>

class QKeyEvent;
class QObject;
class QToolButton;
class QWidget;

namespace zarvel {

class PreviewWindow;
class TfrxPreviewPages;
class TfrxReport;
class TfrxReportFile;
class TfrxUserDataSet;

// Among the tool bars of `form`, the first one (in creation order) and in it the button whose
// object name is `buttonName` exactly (letter case counts); nullptr when that tool bar has no such
// button or the form has no tool bar. Later tool bars are not searched.
QToolButton* FindToolBarButton(QWidget& form, const QString& buttonName);

// The section of the settings store that keeps the position of a window of class `className`.
QString WindowPositionSection(const QString& className);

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
  // Preview mode: shows the prepared report FileFP3, or with an empty name the information report,
  // in the preview window and returns when the window has closed (at once when the file cannot be
  // loaded). Needs the application object.
  void StartPreview(const QString& FileFP3) override;
  // StartPreview without the message loop: loads, opens and hooks the window, restores its
  // position and shows it. False, with no window, when the file cannot be loaded. A relative
  // FileFP3 is made absolute, so the caption and export folders name the real place.
  bool OpenPreview(const QString& FileFP3);
  // The preview window while preview mode runs (freed by the destructor); nullptr before.
  PreviewWindow* HookedPreviewForm() const { return FPreviewForm.get(); }
  // Replaces the file dialogs, the desktop's document opener and the error box of preview mode.
  void SetDesktop(PreviewDesktop desktop) { FDesktop = std::move(desktop); }

  // Makes AFileName the current file (nothing for an empty name): the window caption, the
  // report's file name (ReportFileName), and for every export filter the default folder
  // (AFileName's folder, with its trailing "/") and an empty FileName, so the next export proposes
  // its name anew.
  void SetReportFileNameAndExportDefaulPath(const QString& AFileName);
  // The tool bar's Open: asks for a prepared report (in the current file's folder) and loads it
  // into the window; the chosen file becomes the current one. Nothing while the window is busy.
  void rEzozirPreviewFormOnOpenB();
  // The tool bar's Save: asks for a file name (the current file's name and folder proposed, an
  // existing file overwritten only when the user agrees) and saves the pages there; the current
  // file stays as it is. Nothing while the window is busy.
  void rEzozirPreviewFormOnSaveB();
  // The window's key handler; sees every key first and never consumes it. Ctrl+E exports and
  // Ctrl+M mails (their tool-bar buttons), Ctrl+O opens, Ctrl+S saves (Shift and Alt do not
  // matter); without Ctrl, Esc closes the window or cancels its work, F1 shows the help, F11
  // switches full screen.
  void rEzozirFormKeyDown(QKeyEvent& Key);
  // The preview window's closing: writes the position of `Sender` (when it is a window) into the
  // settings store, section WindowPositionSection(its class).
  void rEzozirClosePreview(QObject* Sender);
  // The help file F1 opens, relative to the current folder.
  static QString HelpFileName() { return QStringLiteral("Help/ZarvelHelp.html"); }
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
  // The file the report is shown as in the preview (the current file); empty before.
  const QString& ReportFileName() const { return FReportFileName; }
  // The filter of export type `index` (0..16); nullptr where this build has none.
  TfrxCustomExportFilter* ExportFilter(int index) const;

private:
  // Reads the window's position from the settings store and applies it.
  void RestorePreviewPosition(QWidget& window);
  // F1: the help file at its utility topic, or an error box when the file does not exist.
  void ShowPreviewHelp();
  void ClickToolBarButton(const QString& buttonName);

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
  QString FReportFileName;
  PreviewDesktop FDesktop = SessionDesktop();
  // Destroyed before the report and its pages, which it shows.
  std::unique_ptr<PreviewWindow> FPreviewForm;
};

}  // namespace zarvel
