#pragma once

#include "fp3/export_filter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zarvel {

class TfrxPreviewPages;

// The selected pages of a page-list text such as "1,3,5-12" or "3-" against `pageCount` pages:
// blanks are removed, a trailing hyphen runs to the last page, ranges include both ends (a range
// whose start is above its end selects nothing), empty items are ignored. Raises EConvertError
// "'x' is not a valid integer value" for an item that is not a number or a range of two.
struct TfrxPageSelection {
  // Empty text: every page.
  static TfrxPageSelection Parse(const QString& text, int pageCount);

  bool All() const { return FAll; }
  // Whether 1-based page `number` is selected.
  bool Contains(int number) const;
  // Entries of the list as written (a range counts each page it names, repeats count again).
  int EntryCount() const { return FEntries; }

private:
  bool FAll = true;
  int FEntries = 0;
  std::vector<bool> FSelected;  // by 1-based number
};

// Replaces the page-number macros a prepared text can still hold ("[TotalPages#]") by their values.
QString ExpandPageMacros(const QString& text, int totalPages);

// Every export of a prepared report: hands the filter the selected pages, each as a background
// picture ("_pagebackground") and then band by band with each band's direct children, drops page
// headers and footers for continuous exports, and ends on the user's stop or an error with the
// filter's Finish called in every case.
//
// The walk runs on the GUI thread. Hooks left empty stand for "no preview", "no progress window"
// and "no message box"; batch export sets none.
class TfrxExportWalk {
public:
  explicit TfrxExportWalk(TfrxPreviewPages& pages) : FPages(pages) {}

  // Runs one export. True when it ran: also when the user stopped it or the filter's Start
  // refused. False without a filter, when the dialog was cancelled (the filter's file name is then
  // cleared) or when an error ended it (Errors() then holds it; the error handler got the text
  // "Были обнаружены следующие ошибки:", a line break and the errors, by the report's
  // EngineOptions.NewSilentMode: ShowError for message boxes, nothing when silent, Exception
  // raised for re-throw). A page list that is not numbers raises EConvertError before the walk.
  // The filter's file name is empty afterwards either way.
  bool Export(TfrxCustomExportFilter* filter);

  // The user's stop (the report's terminated flag): the export ends after the current object.
  // Export clears it when it starts, so call it from a hook or a filter while the walk runs.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // The errors of the last export.
  const QStringList& Errors() const { return FErrors; }

  // --- hooks of the surroundings ---

  // Set when the report runs in a preview: the preview's current page (1-based). With a preview
  // exported pages stay in the page cache; without one the cache is cleared after every page.
  std::function<int()> PreviewCurrentPage;
  // The preview shows (true) or hides (false) its busy message.
  std::function<void(bool busy)> PreviewBusy;
  // Progress of an export: -1 = started, then the 1-based page, 0 = stopped. Called only when the
  // filter shows progress.
  std::function<void(int)> Progress;
  // The message box of the report's common error handler.
  std::function<void(const QString&)> ShowError;
  // Called after every page so the stop command can arrive; the default processes pending events
  // when an application object exists.
  std::function<void()> ProcessEvents;
  // The report's print events, fired around exports of the dot-matrix filter.
  std::function<void()> OnPrintReport;
  std::function<void()> OnAfterPrintReport;

private:
  void Walk(TfrxCustomExportFilter& filter, const TfrxPageSelection& selection);
  void ExportPage(TfrxCustomExportFilter& filter, int index, bool lastPage);
  void ExportBands(TfrxCustomExportFilter& filter, TfrxReportPage& page, int index, bool lastPage);
  void ExportBackground(TfrxCustomExportFilter& filter, TfrxReportPage& page);
  void ExportOne(TfrxCustomExportFilter& filter, TfrxComponent& obj);
  void ReportError(const QString& message);

  TfrxPreviewPages& FPages;
  bool FTerminated = false;
  QStringList FErrors;
  // Names of bands dropped for the rest of the walk (children of dropped page headers).
  QStringList FDropList;
  int FPageCount = 0;
};

}  // namespace zarvel
