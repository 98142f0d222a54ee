#pragma once

#include "fr3/io/template_password.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zarvel {

class TfrxComponent;

// How many parent templates may nest (a template, its parent, the parent's parent...). Real
// templates use one or two; every level copies the whole report, so a long chain is refused.
inline constexpr int kMaxParentTemplates = 32;
class TfrxReport;

// How InheritFromTemplate treats objects of the report whose names the template uses too.
enum class TfrxInheriteMode { imDefault, imDelete, imRename };

// What template load and save may have to ask or show; the GUI fills these in, the command line
// and batch runs leave them empty (errors are then not shown, and a password cannot be entered).
struct TfrxReportFileCallbacks {
  // An error message box: caption ("Ошибка") and text.
  std::function<void(const QString& caption, const QString& text)> ShowError;
  // The password question of CheckPassword.
  TfrxPasswordQuestion AskPassword;
  // InheritFromTemplate's question about duplicate objects: imDelete, imRename, or imDefault for
  // "Cancel".
  std::function<TfrxInheriteMode()> AskDuplicates;
  // Loads a parent template into the report instead of reading the file it names.
  std::function<void(TfrxReport& report, const QString& parentReport)> OnLoadTemplate;
};

// Template load and save for one report: the report-level frame around the serializer. It keeps
// the report's file state (FileName, Errors, the hidden copy of a parent template) for the
// report's lifetime; create it beside the report and use it for every load and save.
class TfrxReportFile {
public:
  explicit TfrxReportFile(TfrxReport& report);
  ~TfrxReportFile();
  TfrxReportFile(const TfrxReportFile&) = delete;
  TfrxReportFile& operator=(const TfrxReportFile&) = delete;

  TfrxReport& Report() const { return FReport; }
  TfrxReportFileCallbacks& Callbacks() { return FCallbacks; }
  // The last file loaded through LoadFromFile (empty after a missing file).
  const QString& FileName() const { return FFileName; }
  // The errors met by the last load, in the order they were met.
  const QStringList& Errors() const { return FErrors; }
  // The hidden copy of the parent template, or none.
  TfrxReport* ParentReportObject() const { return FParentReport.get(); }
  // A reload of the report's own saved state: loads show their errors without a password check.
  bool Reloading() const { return FReloading; }
  void SetReloading(bool value) { FReloading = value; }
  // Folder relative parent-template paths fall back to (the executable's folder by default).
  void SetApplicationDir(const QString& dir) { FApplicationDir = dir; }

  // Empties the report: every object except those inherited from a parent template (which are
  // cleared in turn), the data sets, variables and styles; options, script, data set and parent
  // template back to the values of a new report.
  void Clear();
  // Clears the report and loads the file. Returns whether the file existed; a missing file with
  // `exceptionIfNotFound` false is no error, with true the open error is raised.
  bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound = false);
  // Clears the report and loads a file the caller has opened (read from its position); FileName
  // becomes `fileName`, beside which relative parent templates are looked for.
  void LoadFromOpenFile(QIODevice& file, const QString& fileName);
  // Loads a template from the stream's position. Errors (an invalid file included) are collected
  // in Errors and shown through ReportErrorHandler; a refused password leaves an empty report.
  void LoadFromStream(QIODevice& stream);
  // The last load (or a parent template it loaded) could not read its file whole: the file was
  // no XML, was cut off, nested too deep, or had too many parent templates. Errors says which.
  bool LoadFailed() const { return FLoadFailed; }
  // Writes the template to a temporary file beside `fileName` and replaces the target with it
  // only when everything was written, so a failing save leaves the previous file intact. An
  // absolute ParentReport becomes relative to the target's folder first. Raises Exception when
  // the file cannot be written.
  void SaveToFile(const QString& fileName);
  // Writes the template at the stream's position, the password scrambled.
  void SaveToStream(QIODevice& stream, bool saveChildren = true, bool saveDefaultValues = false);

  // Adds a data page to a template that has none (named by the unique-name rule, first among the
  // pages) and moves the template's data components onto it.
  void CheckDataPage();
  // The ParentReport setter: loads the parent template into the report, keeps a hidden copy of it
  // and marks everything now in the report as inherited. Empty unmarks every object.
  void SetParentReport(const QString& value);
  // Makes the report inherit from the template file `templName`. Returns false when it names the
  // report's own file or the command is cancelled (the report is then as before).
  bool InheritFromTemplate(const QString& templName,
                           TfrxInheriteMode mode = TfrxInheriteMode::imDefault);
  // Asks for the password when needed (see CheckTemplatePassword); a refusal adds "Invalid
  // password" to Errors, clears the report and shows the errors.
  bool CheckPassword();
  // Shows, swallows or raises an error text according to EngineOptions.NewSilentMode.
  void ReportErrorHandler(const QString& text);

private:
  struct InheritUndo;

  void LoadComponent(QIODevice& stream);
  void DropParentReport();
  // InheritFromTemplate's steps: the ParentReport value for `templName` (none when the template
  // is the report's own file or missing), what a cancel restores, and the restoring itself.
  std::optional<QString> InheritedParentValue(const QString& templName) const;
  InheritUndo TakeInheritUndo();
  void UndoInherit(TfrxReport& copy, InheritUndo& undo);

  TfrxReport& FReport;
  TfrxReportFileCallbacks FCallbacks;
  QString FFileName;
  QStringList FErrors;
  std::unique_ptr<TfrxReport> FParentReport;
  bool FReloading = false;
  QString FApplicationDir;
  QStringList FLoadChain;  // files being loaded, outermost first (parent templates nest)
  bool FLoadFailed = false;
};

// Copies a whole component subtree: `source` is written with default values and read back into
// `target`, which is cleared first. With `streaming` inherited objects are copied like any other.
void AssignAll(TfrxComponent& target, TfrxComponent& source, bool streaming = false);

// Marks `root` and everything below it as inherited from a parent template, or unmarks them.
void MarkInherited(TfrxComponent& root, bool value);

// The text shown for errors met while loading: "Были обнаружены следующие ошибки:", CR LF, and the
// error lines joined by CR LF.
QString LoadErrorsText(const QStringList& errors);

// The one process-wide lock under which whole template reads run for reports that ask for
// thread safety.
std::mutex& TemplateLoadLock();

}  // namespace zarvel
