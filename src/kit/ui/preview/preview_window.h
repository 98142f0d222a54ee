#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "kit/ui/preview/text_search.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace zarvel {

class TfrxCustomExportFilter;
class TfrxExportWalk;
class TfrxPreviewPages;
class TfrxReport;

class FindBar;
class OutlinePanel;
class PageView;
class ThumbnailPanel;

// What the export dialog asks for: the output file and the pages (a page list such as "1,3,5-12";
// empty for every page).
struct ExportChoice {
  QString FileName;
  QString PageNumbers;
};

// The preview window: shows the prepared report held by `pages`, one page under another, and lets
// the user page, zoom, search, follow links, print and export it.
//
// Its first tool bar holds the buttons the host hooks, as QToolButtons named "OpenB", "SaveB",
// "PrintB", "ExportB", "EmailB", "FindB", "ZoomInB", "ZoomOutB", "FirstB", "PriorB", "NextB",
// "LastB", "OutlineB", "ThumbB", "FullScreenB" and "CloseB" (plus the zoom box "ZoomCB" and the
// page-number box "PageE"). Each button's default action is a QAction; the window's context menu
// holds the same actions, so a host that reconnects an action's `triggered` signal replaces the
// handler of both.
//
// Busy state: loading, saving, exporting, printing and preparing again make the window busy; it
// then shows a message over the pages and a progress bar with a stop button in the status bar,
// ignores further work (LoadFromFile, SaveToFile, exports... return false) and Cancel sets the
// terminated flag, which the running work checks between pages.
//
// The report and the store must outlive the window. GUI thread only.
class PreviewWindow : public QMainWindow {
  Q_OBJECT

public:
  PreviewWindow(TfrxReport& report, TfrxPreviewPages& pages, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  TfrxReport& Report() const { return FReport; }
  TfrxPreviewPages& Pages() const { return FPages; }

  // Applies the report's preview options (zoom and zoom mode, outline and thumbnails, pages in
  // cache), builds the export menu from the process-wide filter list in its order (the dot-matrix
  // filter left out), and sets the caption to the report's ReportOptions.Name when that is not
  // empty. Shows page 1.
  void Init();

  // Loads a prepared report file into the store (a missing file leaves the store as it is), goes
  // to page 1 and redraws. Returns whether the file was loaded; false at once while busy. Errors
  // other than a missing file are reported in an error box (not raised).
  bool LoadFromFile(const QString& fileName);
  // Saves the store atomically to `fileName`; false while busy or when the save failed (then an
  // error box says why).
  bool SaveToFile(const QString& fileName);

  bool IsBusy() const { return FBusy; }
  // Sets the terminated flag while busy; nothing otherwise.
  void Cancel();
  // Esc: cancels the work while busy, otherwise closes the window.
  void CloseOrCancel();
  // The terminated flag of the running work: set by Cancel, cleared when work starts. The host's
  // re-prepare callback hands it to the engine.
  const std::atomic<bool>& TerminatedFlag() const { return FTerminated; }

  // Full screen on or off: tool bar and status bar hidden, frameless and maximized; the previous
  // state comes back when switched off.
  void ToggleFullScreen();
  bool IsFullScreenMode() const { return FFullScreen; }

  // Called with every key press that reaches the window or any of its children, before they
  // handle it; the handler cannot consume the key. An empty function removes it.
  void SetKeyPreview(std::function<void(QKeyEvent&)> handler);

  // --- navigation and zoom ---

  // 0-based index of the page at the top of the view (the one "page n of m" names).
  int CurrentPage() const;
  int PageCount() const;
  // Scrolls so that page `index` (clamped) shows with `top` report pixels of it above the view's
  // top edge.
  void GoToPage(int index, double top = 0);
  void First();
  void Prior();
  void Next();
  void Last();
  // 1 = 100%; kept between 0.25 and 10.
  double Zoom() const;
  void SetZoom(double zoom);
  void ZoomIn();
  void ZoomOut();
  void ZoomToPageWidth();
  void ZoomToWholePage();

  // Finds the next (or, backwards, the previous) occurrence after the last one found, from the
  // current page on; the text object holding it is highlighted and scrolled into view. Returns
  // false, leaving the view where it is, when there is none.
  bool FindText(const QString& text, bool caseSensitive, bool wholeWords, bool backwards);

  // --- printing and exporting ---

  // The print dialog (page range, copies), then printing. False when cancelled or busy.
  bool Print();
  // Prints to a configured printer: the printer's page range (every page when none) and copy
  // count, each page drawn with the printer flag. False when busy or the printer failed.
  bool PrintTo(QPrinter& printer);
  // Exports through `filter`: asks for the file and pages (the export chooser), then walks the
  // store into the filter while busy. False when cancelled, busy or failed.
  bool ExportWith(TfrxCustomExportFilter& filter);
  // The filters of the export menu, in menu order.
  QList<TfrxCustomExportFilter*> ExportMenuFilters() const;

  // --- what tests and the host inject ---

  // Asks for the export file and pages; returns false for cancel. The default shows a dialog.
  using ExportChooser = std::function<bool(TfrxCustomExportFilter&, ExportChoice&)>;
  void SetExportChooser(ExportChooser chooser);
  // Opens links that are neither "@page" nor "#anchor"; the default is QDesktopServices.
  void SetDesktopOpener(std::function<void(const QUrl&)> opener);
  // Prepares the report again after a drill-down group header was toggled (the report came from a
  // template); returns whether pages were prepared. Without it, drill-down clicks do nothing.
  void SetRePrepare(std::function<bool()> rePrepare);
  // Shows error texts; the default is an error box.
  void SetErrorSink(std::function<void(const QString&)> sink);
  // Drill-down state: names of the expanded group headers, toggled by clicks.
  const QStringList& DrillState() const { return FDrillState; }

  // The view position of a point of a page (report pixels from the paper's top-left corner), in
  // the coordinates of the page view's viewport; for tests and tools that click on pages.
  QPoint PagePointToView(int index, QPointF reportPoint) const;
  // The widget that shows the pages (its viewport receives the mouse).
  QWidget* PageViewport() const;

  // Status bar texts: "page n of m", zoom and the URL or hint under the mouse.
  QString PageStatusText() const;
  QString ZoomStatusText() const;
  QString HintStatusText() const;
  // The page view (pages drawn, images cached) for tests and the benchmark.
  PageView& View() const { return *FView; }

signals:
  // The window is closing (emitted before it is destroyed): the host stores its position.
  void Closing();
  // The current page changed (0-based).
  void PageChanged(int index);

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  class Hooks;
  friend class Hooks;

  QAction* AddAction(const char* name, const char16_t* textId, void (PreviewWindow::*slot)());
  void BuildActions();
  void BuildToolBar();
  void BuildStatusBar();
  void BuildContextMenu();
  void BuildExportMenu();
  void ApplyPreviewOptions();
  void UpdateStatus();
  void ApplyZoomText();
  void ApplyPageText();
  void ShowError(const QString& text);
  // Enters the busy state with a message; false when already busy.
  bool BeginBusy(const QString& message);
  void EndBusy();
  void PlaceBusyMessage();
  void SetProgress(int value, int maximum);
  void OnStoreReplaced(int page);
  void OnDrillDown();
  void OnUrl(const QString& url);
  // The window's own key handling, replaced by a key preview handler: Esc, F11 and the Ctrl keys
  // of the open, save and export buttons.
  void DefaultKeys(const QKeyEvent& event);
  // The actions' default handlers.
  void OpenClicked();
  void SaveClicked();
  void ExportClicked();
  void FindClicked();
  void FindFromBar(bool backwards);
  void OutlineToggled();
  void ThumbnailsToggled();
  QString ProposedExportName(const TfrxCustomExportFilter& filter) const;
  // "Prepared report (*.fp3)" for the open and save dialogs.
  static QString FileFilter();

  TfrxReport& FReport;
  TfrxPreviewPages& FPages;
  PageView* FView = nullptr;
  OutlinePanel* FOutline = nullptr;
  ThumbnailPanel* FThumbnails = nullptr;
  FindBar* FFindBar = nullptr;
  QToolBar* FToolBar = nullptr;
  QMenu* FExportMenu = nullptr;
  QMenu* FContextMenu = nullptr;
  QLabel* FPageLabel = nullptr;
  QLabel* FZoomLabel = nullptr;
  QLabel* FHintLabel = nullptr;
  QLabel* FBusyLabel = nullptr;
  QProgressBar* FProgress = nullptr;
  QToolButton* FStopButton = nullptr;
  QList<TfrxCustomExportFilter*> FExportFilters;
  TfrxCustomExportFilter* FLastExport = nullptr;
  QComboBox* FZoomBox = nullptr;
  QLineEdit* FPageBox = nullptr;
  QLabel* FPageCountLabel = nullptr;
  QWidget* FSideBar = nullptr;
  std::unique_ptr<Hooks> FHooks;
  QString FUrlText;
  QString FHintText;
  QString FFileName;  // the file last loaded
  std::optional<TextMatch> FLastFound;
  TextQuery FLastQuery;
  // The last key press previewed and where: the same press reaching a parent is not previewed
  // again.
  struct KeyInFlight {
    const QKeyEvent* Event = nullptr;
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    QPointer<QWidget> Receiver;
  };
  KeyInFlight FKeyInFlight;
  TfrxExportWalk* FRunningWalk = nullptr;

  bool FBusy = false;
  std::atomic<bool> FTerminated{false};
  bool FFullScreen = false;
  Qt::WindowStates FStateBeforeFullScreen;
  Qt::WindowFlags FFlagsBeforeFullScreen;
  bool FToolBarVisibleBeforeFullScreen = true;
  bool FStatusBarVisibleBeforeFullScreen = true;

  std::function<void(QKeyEvent&)> FKeyPreview;
  ExportChooser FExportChooser;
  std::function<void(const QUrl&)> FDesktopOpener;
  std::function<bool()> FRePrepare;
  std::function<void(const QString&)> FErrorSink;
  QStringList FDrillState;
};

}  // namespace zarvel
