#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

class QIODevice;

namespace zarvel {

class TfrxComponent;
class TfrxPreviewPages;
class TfrxReport;
class TfrxReportPage;

// One setting of a filter that callers may change by name (the command line's
// `--option Name=Value`, the filters' dialogs): its name, a one-line description for help texts
// and the member it writes.
struct TfrxExportOption {
  QString Name;         // e.g. "Resolution"; matched ignoring case
  QString Description;  // one line, shown by `zarvel-cli export --help`
  std::variant<bool*, int*, double*, QString*> Target;
  // For a QString option: the accepted values (matched ignoring case, stored as listed here);
  // empty accepts any text.
  QStringList Choices;
};

// The export filter: what the export walk (export_walk.h) drives. One instance per format; the
// walk calls, in this order and on one thread:
//
//   ShowModal()                      only when ShowDialog() is on; false cancels the export
//   OnBeginExport(*this)             when set
//   Start()                          false: nothing more is called but Finish()
//   for each exported page i (0-based index into the prepared report):
//     StartPage(page, i)
//     ExportObject(obj)              the "_pagebackground" picture first, then each band and,
//                                    right after it, each of its direct children, in page order
//     FinishPage(page, i)            also after a stop or an error on that page
//   Finish()                         always, also after a stop, an error or a false Start()
//
// Geometry: `page` has been moved to its printable origin (Left/Top = margins in pixels); a band's
// Left/Top are relative to the page, a child's to its band, all at 96 pixels per inch. Objects
// and the page belong to the store's page cache: they are valid only during the call, so a
// filter copies what it keeps.
//
// Errors: a filter that cannot go on (unwritable file, broken picture) throws Exception with a
// message for the user; the walk records it, still calls FinishPage and Finish, and the export
// returns false. A filter must therefore leave its output in a closed, consistent state in
// Finish whatever happened before.
//
// Output: a filter writes to Stream() when a caller set one (tests, mail attachments), otherwise
// to FileName(). Filters that write several files ("name.2.bmp") use FileName() only.
//
// Every instance joins the process-wide list ExportFilters() when constructed (appended, in
// creation order) and leaves it when destroyed; the preview builds its export menus from it.
class TfrxCustomExportFilter {
public:
  TfrxCustomExportFilter();
  virtual ~TfrxCustomExportFilter();
  TfrxCustomExportFilter(const TfrxCustomExportFilter&) = delete;
  TfrxCustomExportFilter& operator=(const TfrxCustomExportFilter&) = delete;

  // --- identity ---

  // The class name the report kit knows the filter by, e.g. "TfrxPDFExport".
  virtual QString ClassName() const = 0;
  // The extension of the files it writes, with its dot (".pdf"); empty for none.
  virtual QString DefaultExt() const = 0;
  // The menu caption, e.g. "PDF file".
  virtual QString Description() const = 0;

  // --- what the walk calls (see the class comment for the order) ---

  // The filter's settings dialog; true for OK. Without windows (the default) it accepts.
  virtual bool ShowModal() { return true; }
  // Opens the output. False ends the export early (it still counts as run).
  virtual bool Start() = 0;
  virtual void StartPage(TfrxReportPage& page, int index);
  virtual void ExportObject(TfrxComponent& obj) = 0;
  virtual void FinishPage(TfrxReportPage& page, int index);
  // Closes the output; called exactly once per Start attempt. When Failed() is set an error ended
  // the export: the filter then discards what it wrote instead of putting it in place (a stop by
  // the user is no error: the pages exported so far make a complete file).
  virtual void Finish() {}
  bool Failed() const { return FFailed; }
  void SetFailed(bool value) { FFailed = value; }

  // --- base settings ---

  // The output file; empty = not chosen (the walk then proposes the report's name). The walk
  // clears it when an export ends, so the next export starts over.
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& value) { FFileName = value; }
  // The folder an export dialog proposes when FileName has none; empty = the dialog's own.
  const QString& DefaultPath() const { return FDefaultPath; }
  void SetDefaultPath(const QString& value) { FDefaultPath = value; }
  // When set, the output goes here instead of FileName (the filter does not own it).
  QIODevice* Stream() const { return FStream; }
  void SetStream(QIODevice* value) { FStream = value; }
  bool ShowDialog() const { return FShowDialog; }
  void SetShowDialog(bool value) { FShowDialog = value; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool value) { FShowProgress = value; }
  bool OpenAfterExport() const { return FOpenAfterExport; }
  void SetOpenAfterExport(bool value) { FOpenAfterExport = value; }
  // Export only the page the preview shows.
  bool CurPage() const { return FCurPage; }
  void SetCurPage(bool value) { FCurPage = value; }
  // 1-based page list, e.g. "1,3,5-12" or "3-"; empty = every page.
  const QString& PageNumbers() const { return FPageNumbers; }
  void SetPageNumbers(const QString& value) { FPageNumbers = value; }
  // Only objects inside data bands are passed to ExportObject.
  bool DataOnly() const { return FDataOnly; }
  void SetDataOnly(bool value) { FDataOnly = value; }
  // Continuous output: page headers (and headers reprinted on new pages) after the first page and
  // page footers before the last one are dropped, and the bands below move up to close the gap.
  bool SuppressPageHeadersFooters() const { return FSuppressPageHeadersFooters; }
  void SetSuppressPageHeadersFooters(bool value) { FSuppressPageHeadersFooters = value; }
  // Set by the walk when an export starts.
  const QDateTime& CreationTime() const { return FCreationTime; }
  void SetCreationTime(const QDateTime& value) { FCreationTime = value; }
  std::function<void(TfrxCustomExportFilter&)> OnBeginExport;

  // The report and the prepared pages being exported; set by the walk, valid during the export.
  TfrxReport* Report() const { return FReport; }
  TfrxPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetSource(TfrxReport* report, TfrxPreviewPages* pages) {
    FReport = report;
    FPreviewPages = pages;
  }

  // --- settings by name ---

  // Every setting callers may change by name: the base ones ("DataOnly",
  // "SuppressPageHeadersFooters", "OpenAfterExport") and the filter's own, in declaration order.
  const std::vector<TfrxExportOption>& Options() const { return FOptions; }
  // Sets an option from text ("true"/"false"/"1"/"0" for switches, decimal numbers). Returns
  // false, changing nothing, for an unknown name or a value of the wrong form, with a message in
  // `error` when given.
  bool SetOption(const QString& name, const QString& value, QString* error = nullptr);
  // The current value as text; empty for an unknown name.
  QString OptionValue(const QString& name) const;

protected:
  // Declares an option; call from the constructor. The target must live as long as the filter.
  void AddOption(const QString& name, const QString& description, bool& target);
  void AddOption(const QString& name, const QString& description, int& target);
  void AddOption(const QString& name, const QString& description, double& target);
  void AddOption(const QString& name, const QString& description, QString& target,
                 const QStringList& choices = {});

private:
  const TfrxExportOption* FindOption(const QString& name) const;

  QString FFileName;
  QString FDefaultPath;
  QIODevice* FStream = nullptr;
  bool FShowDialog = true;
  bool FShowProgress = true;
  bool FOpenAfterExport = false;
  bool FCurPage = false;
  QString FPageNumbers;
  bool FDataOnly = false;
  bool FSuppressPageHeadersFooters = false;
  QDateTime FCreationTime;
  bool FFailed = false;
  TfrxReport* FReport = nullptr;
  TfrxPreviewPages* FPreviewPages = nullptr;
  std::vector<TfrxExportOption> FOptions;
};

// The process-wide list of live filters, in creation order.
const std::vector<TfrxCustomExportFilter*>& ExportFilters();

}  // namespace zarvel
