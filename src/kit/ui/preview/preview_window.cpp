/*
 * Builds the report preview window and ties its page view, side panels, toolbar, status bar and
 * find bar to the prepared pages. User commands run through QActions that are looked up by object
 * name, and page or zoom changes come back as signals from the page view that refresh the boxes
 * and labels. Longer jobs run between BeginBusy and EndBusy, which admit one at a time, while
 * FTerminated carries a stop request into them. Whenever the stored pages have been replaced,
 * OnStoreReplaced has to run so that the views, the last match and the texts follow.
 */
#include "kit/ui/preview/preview_window.h"

#include "base/exception.h"
#include "base/file_naming.h"
#include "fp3/export_filter.h"
#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "kit/draw/page_drawing.h"
#include "kit/ui/preview/export_dialog.h"
#include "kit/ui/preview/find_bar.h"
#include "kit/ui/preview/page_view.h"
#include "kit/ui/preview/side_panels.h"
#include "kit/ui/ui_texts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <string_view>

namespace zarvel {

namespace {

// Zoom box presets in percent; the box also takes any typed percentage.
constexpr int kZoomPresets[] = {25, 50, 75, 100, 150, 200, 300, 400};
// Zooming in multiplies by this and zooming out divides by it, so a step each way cancels out:
// 100% goes to 125% and back to 100%.
constexpr double kZoomStep = 1.25;

// Links the preview hands to the desktop: web and mail addresses and local files. Other schemes
// (a report is outside input) could start arbitrary handlers and are not followed.
bool OpensOnDesktop(const QUrl& url) {
  static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("ftp"), QStringLiteral("mailto"),
                                      QStringLiteral("file")};
  return url.isValid() && schemes.contains(url.scheme().toLower());
}

}  // namespace

// What the drawing's hit testing asks of the window.
class PreviewWindow::Hooks final : public PreviewHooks {
public:
  // Runs in the window's initializer list, before the page view and labels exist, so it may only
  // store the reference.
  explicit Hooks(PreviewWindow& window) : FWindow(window) {}

  // Link text takes precedence over the hint text set below; HintStatusText picks between them, so
  // clearing the link brings the hint back.
  void SetStatusText(const QString& text) override {
    FWindow.FUrlText = text;
    FWindow.UpdateStatus();
  }
  void SetHintStatusText(const QString& text) override {
    FWindow.FHintText = text;
    FWindow.UpdateStatus();
  }
  // Only stores the text. SetShowHint reads it, so the text has to be set before the hint is
  // shown.
  void SetHint(const QString& text) override { FHint = text; }
  // Asking to show an empty hint does nothing; a tip already on screen is not hidden by it.
  void SetShowHint(bool show) override {
    if (show && !FHint.isEmpty())
      QToolTip::showText(QCursor::pos(), FHint, FWindow.FView);
    else if (!show)
      QToolTip::hideText();
  }
  // Page numbers arrive counted from 1 while the window counts from 0, so page 3 becomes index 2.
  void GoToPage(int pageNo) override { FWindow.GoToPage(pageNo - 1); }
  void GoToPosition(int pageNo, double top) override { FWindow.GoToPage(pageNo - 1, top); }
  void OpenExternal(const QString& url) override { FWindow.OnUrl(url); }
  void Repaint() override { FWindow.FView->InvalidatePages(); }
  // Null as long as no callback for preparing again is set. Otherwise the caller works directly on
  // the window's own list, which outlives the rebuild of the pages.
  QStringList* DrillState() override { return FWindow.FRePrepare ? &FWindow.FDrillState : nullptr; }
  // Deferred: the click that asked for it is still being handled on the old pages.
  void PrepareAgain() override {
    // The window is the timer's context object, so the call is dropped if the window is destroyed
    // before the event loop gets to it.
    QTimer::singleShot(0, &FWindow, [window = &FWindow] { window->OnDrillDown(); });
  }
  // True during every busy job, including loading, searching and exporting, not just while the
  // report is being prepared.
  bool EngineRunning() const override { return FWindow.FBusy; }

private:
  PreviewWindow& FWindow;
  QString FHint;
};

PreviewWindow::PreviewWindow(TfrxReport& report, TfrxPreviewPages& pages, QWidget* parent)
    : QMainWindow(parent), FReport(report), FPages(pages), FHooks(std::make_unique<Hooks>(*this)) {
  setObjectName(QStringLiteral("TfrxPreviewForm"));
  setWindowTitle(UiText(u"clPreview"));
  resize(900, 700);

  FView = new PageView(FPages, *FHooks);
  FOutline = new OutlinePanel(FPages);
  FThumbnails = new ThumbnailPanel(FPages);
  FFindBar = new FindBar;
  FFindBar->hide();

  FSideBar = new QWidget;
  auto* sideLayout = new QVBoxLayout(FSideBar);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(FOutline);
  sideLayout->addWidget(FThumbnails);
  // Both panels are hidden on their own account, not just through the side bar. OutlineToggled and
  // ThumbnailsToggled rely on this when they decide whether the side bar has anything to show.
  FOutline->hide();
  FThumbnails->hide();
  FSideBar->hide();

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("PreviewSplitter"));
  splitter->addWidget(FSideBar);
  splitter->addWidget(FView);
  // Index 1 is the page view: it takes the extra width when the window grows, and the side bar
  // keeps its own.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 700});

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter, 1);
  layout->addWidget(FFindBar);
  setCentralWidget(central);

  // The label floats over the page view outside any layout, so PlaceBusyMessage has to position it
  // by hand.
  FBusyLabel = new QLabel(FView);
  FBusyLabel->setObjectName(QStringLiteral("BusyMessage"));
  FBusyLabel->setAlignment(Qt::AlignCenter);
  FBusyLabel->setStyleSheet(QStringLiteral(
      "QLabel { background: #fffbe6; color: black; border: 1px solid #808080; padding: 16px; }"));
  FBusyLabel->hide();

  // The order matters: the toolbar and the context menu look up actions made by BuildActions, and
  // the context menu also takes in the export menu that BuildToolBar creates.
  BuildActions();
  BuildToolBar();
  BuildStatusBar();
  BuildContextMenu();

  // Connected after the building steps because these handlers write to the page box, the zoom box
  // and the status labels.
  connect(FView, &PageView::CurrentPageChanged, this, [this](int index) {
    ApplyPageText();
    UpdateStatus();
    FThumbnails->SetCurrentPage(index);
    emit PageChanged(index);
  });
  connect(FView, &PageView::ZoomChanged, this, [this] {
    ApplyZoomText();
    UpdateStatus();
  });
  connect(FOutline, &OutlinePanel::GoTo, this,
          [this](int page, double top) { GoToPage(page, top); });
  connect(FThumbnails, &ThumbnailPanel::GoTo, this, [this](int page) { GoToPage(page); });
  connect(FFindBar, &FindBar::Find, this, &PreviewWindow::FindFromBar);

  // The filter sits on the application so that it sees key presses sent to child widgets and
  // resizes of the page view, not just the window's own events.
  qApp->installEventFilter(this);
  FView->setFocus();
  OnStoreReplaced(0);
}

// Defined here because destroying FHooks needs the full definition of Hooks, which stands in this
// file.
PreviewWindow::~PreviewWindow() = default;

// --- building ---

QAction* PreviewWindow::AddAction(const char* name, const char16_t* textId,
                                  void (PreviewWindow::*slot)()) {
  // The action becomes a direct child of the window, and its object name is the key by which the
  // toolbar, the menus, the options and the keyboard code find it again. A renamed action must be
  // renamed in those lists too.
  auto* action = new QAction(UiText(textId), this);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(UiText(textId));
  // With a null slot the action is left unconnected, and the caller connects it or leaves it
  // without effect.
  if (slot) connect(action, &QAction::triggered, this, slot);
  return action;
}

void PreviewWindow::BuildActions() {
  const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
  AddAction("OpenB", u"clOpen", &PreviewWindow::OpenClicked)
      ->setIcon(icon(QStyle::SP_DialogOpenButton));
  AddAction("SaveB", u"clSave", &PreviewWindow::SaveClicked)
      ->setIcon(icon(QStyle::SP_DialogSaveButton));
  QAction* print = AddAction("PrintB", u"clPrint", nullptr);
  // Print returns a bool and so does not fit AddAction's slot type; the lambda drops the result.
  // The close action does the same.
  connect(print, &QAction::triggered, this, [this] { Print(); });
  print->setShortcut(QKeySequence::Print);
  print->setIcon(icon(QStyle::SP_FileDialogDetailedView));
  AddAction("ExportB", u"clExport", &PreviewWindow::ExportClicked)
      ->setIcon(icon(QStyle::SP_DriveFDIcon));
  // Mail is not offered yet: the button stays, disabled.
  QAction* email = AddAction("EmailB", u"clEmail", nullptr);
  email->setEnabled(false);
  email->setIcon(icon(QStyle::SP_MessageBoxInformation));
  QAction* find = AddAction("FindB", u"clFind", &PreviewWindow::FindClicked);
  find->setShortcut(QKeySequence::Find);
  find->setIcon(icon(QStyle::SP_FileDialogContentsView));
  QAction* zoomIn = AddAction("ZoomInB", u"clZoomIn", &PreviewWindow::ZoomIn);
  // The second shortcut lets Ctrl and the equals key zoom in on keyboards where plus needs Shift.
  zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoomIn->setIcon(icon(QStyle::SP_ArrowUp));
  QAction* zoomOut = AddAction("ZoomOutB", u"clZoomOut", &PreviewWindow::ZoomOut);
  zoomOut->setShortcut(QKeySequence::ZoomOut);
  zoomOut->setIcon(icon(QStyle::SP_ArrowDown));
  AddAction("FirstB", u"clFirst", &PreviewWindow::First)
      ->setIcon(icon(QStyle::SP_MediaSkipBackward));
  AddAction("PriorB", u"clPrior", &PreviewWindow::Prior)
      ->setIcon(icon(QStyle::SP_MediaSeekBackward));
  AddAction("NextB", u"clNext", &PreviewWindow::Next)->setIcon(icon(QStyle::SP_MediaSeekForward));
  AddAction("LastB", u"clLast", &PreviewWindow::Last)->setIcon(icon(QStyle::SP_MediaSkipForward));
  QAction* outline = AddAction("OutlineB", u"clOutline", &PreviewWindow::OutlineToggled);
  outline->setCheckable(true);
  outline->setIcon(icon(QStyle::SP_FileDialogListView));
  QAction* thumbnails = AddAction("ThumbB", u"clThumbnails", &PreviewWindow::ThumbnailsToggled);
  thumbnails->setCheckable(true);
  thumbnails->setIcon(icon(QStyle::SP_FileDialogInfoView));
  AddAction("FullScreenB", u"clFullScreen", &PreviewWindow::ToggleFullScreen)
      ->setIcon(icon(QStyle::SP_TitleBarMaxButton));
  QAction* closeAction = AddAction("CloseB", u"clClose", nullptr);
  connect(closeAction, &QAction::triggered, this, [this] { close(); });
  closeAction->setIcon(icon(QStyle::SP_DialogCloseButton));
  // Finding again from the keyboard.
  auto* findNext = new QAction(this);
  findNext->setShortcut(QKeySequence::FindNext);
  connect(findNext, &QAction::triggered, this, [this] { FindFromBar(false); });
  auto* findPrevious = new QAction(this);
  findPrevious->setShortcut(QKeySequence::FindPrevious);
  connect(findPrevious, &QAction::triggered, this, [this] { FindFromBar(true); });
  // These two have no button or menu entry, so adding them to the window is what makes their
  // shortcuts work.
  addActions({findNext, findPrevious});
}

void PreviewWindow::BuildToolBar() {
  FToolBar = addToolBar(UiText(u"clPreview"));
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FToolBar->setMovable(false);
  const auto add = [this](const char* name) {
    // The result is used without a check, so a name passed here must belong to an action that
    // BuildActions has made.
    QAction* action = findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    FToolBar->addAction(action);
    // The button takes the action's name as well. The two are told apart by type, which is how the
    // export button is found further down.
    FToolBar->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
    // Menus added later are the parent's too, so the context menu copies the same actions.
    addAction(action);
  };
  for (const char* name : {"OpenB", "SaveB", "PrintB", "ExportB", "EmailB"}) add(name);
  FToolBar->addSeparator();
  add("FindB");
  add("ZoomInB");
  add("ZoomOutB");

  FZoomBox = new QComboBox;
  FZoomBox->setObjectName(QStringLiteral("ZoomCB"));
  FZoomBox->setToolTip(UiText(u"clZoom"));
  FZoomBox->setEditable(true);
  // Typed text is not added to the list as a new entry.
  FZoomBox->setInsertPolicy(QComboBox::NoInsert);
  for (int percent : kZoomPresets) FZoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
  // Negative item data marks the two fitting modes, while a preset carries its percentage. The
  // handler below branches on that value.
  FZoomBox->addItem(UiText(u"clPageWidth"), -1);
  FZoomBox->addItem(UiText(u"clWholePage"), -2);
  FZoomBox->setMinimumContentsLength(10);
  connect(FZoomBox, &QComboBox::activated, this, [this](int item) {
    const int value = FZoomBox->itemData(item).toInt();
    if (value == -1)
      ZoomToPageWidth();
    else if (value == -2)
      ZoomToWholePage();
    else if (value > 0)
      SetZoom(value / 100.0);
    FView->setFocus();
  });
  // A typed percentage applies on Enter.
  connect(FZoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    // Accepts the number with or without a percent sign: "87.5%" and "87.5" both give 0.875. Text
    // that is no number, zero and negative values leave the zoom as it is.
    QString text = FZoomBox->lineEdit()->text();
    text.remove(u'%');
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    if (ok && percent > 0) SetZoom(percent / 100.0);
    ApplyZoomText();
  });
  FToolBar->addWidget(FZoomBox);
  FToolBar->addSeparator();

  add("FirstB");
  add("PriorB");
  FPageBox = new QLineEdit;
  FPageBox->setObjectName(QStringLiteral("PageE"));
  FPageBox->setToolTip(UiText(u"clPageNumber"));
  FPageBox->setAlignment(Qt::AlignRight);
  FPageBox->setMaximumWidth(60);
  // The line edit holds back returnPressed until the validator accepts the text, so an empty box
  // or a zero never reaches the handler. The upper limit is not the page count, so a larger number
  // does get through to GoToPage.
  FPageBox->setValidator(new QIntValidator(1, 1 << 30, FPageBox));
  connect(FPageBox, &QLineEdit::returnPressed, this, [this] {
    // The box counts from 1: typing 5 goes to index 4.
    GoToPage(FPageBox->text().toInt() - 1);
    FView->setFocus();
  });
  FToolBar->addWidget(FPageBox);
  FPageCountLabel = new QLabel;
  FToolBar->addWidget(FPageCountLabel);
  add("NextB");
  add("LastB");
  FToolBar->addSeparator();
  add("OutlineB");
  add("ThumbB");
  add("FullScreenB");
  add("CloseB");

  // Created empty here because the context menu takes it in as a submenu; BuildExportMenu fills it
  // later, and both places show the same entries.
  FExportMenu = new QMenu(UiText(u"clExport"), this);
  FExportMenu->setObjectName(QStringLiteral("ExportMenu"));
  auto* exportButton = findChild<QToolButton*>(QStringLiteral("ExportB"));
  exportButton->setMenu(FExportMenu);
  // Clicking the button itself runs ExportClicked, while its arrow opens the list of filters.
  exportButton->setPopupMode(QToolButton::MenuButtonPopup);
}

void PreviewWindow::BuildStatusBar() {
  FPageLabel = new QLabel;
  FPageLabel->setObjectName(QStringLiteral("StatusPage"));
  FZoomLabel = new QLabel;
  FZoomLabel->setObjectName(QStringLiteral("StatusZoom"));
  FHintLabel = new QLabel;
  FHintLabel->setObjectName(QStringLiteral("StatusHint"));
  // The bar and the stop button stay hidden until BeginBusy shows them, and EndBusy hides them
  // again.
  FProgress = new QProgressBar;
  FProgress->setObjectName(QStringLiteral("StatusProgress"));
  FProgress->setMaximumWidth(200);
  FProgress->hide();
  FStopButton = new QToolButton;
  FStopButton->setObjectName(QStringLiteral("StopB"));
  FStopButton->setText(UiText(u"clStop"));
  FStopButton->hide();
  // The click is delivered only when the running job lets events through, so a job that should be
  // stoppable has to call processEvents and look at FTerminated.
  connect(FStopButton, &QToolButton::clicked, this, &PreviewWindow::Cancel);
  statusBar()->addWidget(FPageLabel);
  statusBar()->addWidget(FZoomLabel);
  statusBar()->addWidget(FHintLabel, 1);
  // Permanent widgets sit at the right and are not covered by temporary status messages.
  statusBar()->addPermanentWidget(FProgress);
  statusBar()->addPermanentWidget(FStopButton);
}

void PreviewWindow::BuildContextMenu() {
  FContextMenu = new QMenu(this);
  FContextMenu->setObjectName(QStringLiteral("ContextMenu"));
  // nullptr: a separator.
  static constexpr const char* kEntries[] = {
      "OpenB",   "SaveB",    "PrintB", "ExportB",     "EmailB", nullptr, "FindB",
      "ZoomInB", "ZoomOutB", nullptr,  "FirstB",      "PriorB", "NextB", "LastB",
      nullptr,   "OutlineB", "ThumbB", "FullScreenB", nullptr,  "CloseB"};
  for (const char* name : kEntries) {
    if (!name) {
      FContextMenu->addSeparator();
      continue;
    }
    FContextMenu->addAction(
        findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
    // Compared as text, since comparing the two pointers would not reliably match equal literals.
    // Export gets both a plain entry, which runs the default filter, and the submenu with the full
    // list.
    if (name == std::string_view("ExportB")) FContextMenu->addMenu(FExportMenu);
  }
}

void PreviewWindow::BuildExportMenu() {
  // Emptied first so that a repeated Init does not list the filters twice.
  FExportMenu->clear();
  FExportFilters.clear();
  for (TfrxCustomExportFilter* filter : ExportFilters()) {
    // The dot-matrix filter writes printer commands; it is no file a reader asks for.
    if (filter->ClassName() == QLatin1String("TfrxDotMatrixExport")) continue;
    FExportFilters.append(filter);
    QAction* action = FExportMenu->addAction(filter->Description() + QStringLiteral("..."));
    // The entry holds a pointer to the filter, which therefore has to live as long as the entry
    // does.
    connect(action, &QAction::triggered, this, [this, filter] { ExportWith(*filter); });
  }
  // A remembered filter that is no longer listed is forgotten, so that ExportClicked falls back to
  // the first one instead of using it.
  if (!FExportFilters.contains(FLastExport)) FLastExport = nullptr;
}

void PreviewWindow::Init() {
  // The report's options take effect here and not in the constructor, so a window that has not
  // been through Init shows default zoom and buttons and an empty export menu.
  ApplyPreviewOptions();
  BuildExportMenu();
  const QString name = FReport.ReportOptions().Name;
  // A report without a name keeps the general title set in the constructor.
  if (!name.isEmpty()) setWindowTitle(name);
  OnStoreReplaced(0);
}

void PreviewWindow::ApplyPreviewOptions() {
  TfrxPreviewOptions& options = FReport.PreviewOptions();
  switch (options.ZoomMode) {
    case TfrxZoomMode::zmWholePage: ZoomToWholePage(); break;
    case TfrxZoomMode::zmPageWidth: ZoomToPageWidth(); break;
    // A stored zoom of zero or less is replaced by 1, which is 100%.
    default: SetZoom(options.Zoom > 0 ? options.Zoom : 1); break;
  }
  // setChecked does not emit triggered, the signal the slots are connected to. That is why
  // OutlineToggled and ThumbnailsToggled are called by hand below.
  findChild<QAction*>(QStringLiteral("OutlineB"))->setChecked(options.OutlineVisible);
  findChild<QAction*>(QStringLiteral("ThumbB"))->setChecked(options.ThumbnailVisible);
  // The outline gets at least 60 pixels, even if the options hold zero or a negative width.
  FOutline->setMinimumWidth(std::max(60, int(options.OutlineWidth)));
  OutlineToggled();
  ThumbnailsToggled();

  const TfrxPreviewButtons buttons = options.Buttons;
  const auto show = [this](const char* name, bool visible) {
    // Hiding the action hides its toolbar button and context menu entry together, and DefaultKeys
    // then ignores its key as well.
    findChild<QAction*>(QString::fromLatin1(name))->setVisible(visible);
  };
  show("PrintB", buttons.Contains(TfrxPreviewButton::pbPrint));
  show("OpenB", buttons.Contains(TfrxPreviewButton::pbLoad));
  show("SaveB", buttons.Contains(TfrxPreviewButton::pbSave));
  show("ExportB", buttons.Contains(TfrxPreviewButton::pbExport));
  show("FindB", buttons.Contains(TfrxPreviewButton::pbFind));
  show("OutlineB", buttons.Contains(TfrxPreviewButton::pbOutline));
  // The thumbnails have no option of their own here and follow the one for the outline.
  show("ThumbB", buttons.Contains(TfrxPreviewButton::pbOutline));
  show("ZoomInB", buttons.Contains(TfrxPreviewButton::pbZoom));
  show("ZoomOutB", buttons.Contains(TfrxPreviewButton::pbZoom));
  const bool navigator = buttons.Contains(TfrxPreviewButton::pbNavigator);
  for (const char* name : {"FirstB", "PriorB", "NextB", "LastB"}) show(name, navigator);
  // The last three options work the other way round: their presence in the set hides the button.
  show("CloseB", !buttons.Contains(TfrxPreviewButton::pbNoClose));
  show("FullScreenB", !buttons.Contains(TfrxPreviewButton::pbNoFullScreen));
  show("EmailB", !buttons.Contains(TfrxPreviewButton::pbNoEmail));
}

// --- state shown ---

void PreviewWindow::OnStoreReplaced(int page) {
  // The last match and the highlight belong to the old pages, so a new search must not continue
  // from them.
  FLastFound.reset();
  FView->SetHighlight(-1, {});
  // The page view reloads before the texts are written, because PageCount and CurrentPage get
  // their answers from it.
  FView->ReloadPages();
  FOutline->Reload(FReport.PreviewOptions().OutlineExpand);
  FThumbnails->Reload();
  GoToPage(page);
  ApplyPageText();
  ApplyZoomText();
  UpdateStatus();
}

int PreviewWindow::PageCount() const { return FView->PageCount(); }
int PreviewWindow::CurrentPage() const { return FView->CurrentPage(); }

QString PreviewWindow::PageStatusText() const {
  if (PageCount() == 0) return UiText(u"clNoPages");
  // The index counts from 0, so index 4 of 10 pages is shown as 5 of 10.
  return UiText(u"clPageOf").arg(CurrentPage() + 1).arg(PageCount());
}

QString PreviewWindow::ZoomStatusText() const {
  // Rounded to whole percent: a zoom of 0.666 is shown as 67.
  return UiText(u"clZoomPercent").arg(std::lround(Zoom() * 100));
}

QString PreviewWindow::HintStatusText() const { return FUrlText.isEmpty() ? FHintText : FUrlText; }

void PreviewWindow::UpdateStatus() {
  FPageLabel->setText(PageStatusText());
  FZoomLabel->setText(ZoomStatusText());
  FHintLabel->setText(HintStatusText());
}

void PreviewWindow::ApplyZoomText() {
  // Text being typed is not overwritten. The box catches up on a later call, once the focus is
  // elsewhere.
  if (!FZoomBox->lineEdit()->hasFocus()) FZoomBox->setEditText(ZoomStatusText());
}

void PreviewWindow::ApplyPageText() {
  // The same rule as for the zoom box; without pages the box is empty, not 0.
  if (!FPageBox->hasFocus())
    FPageBox->setText(PageCount() ? QString::number(CurrentPage() + 1) : QString());
  FPageCountLabel->setText(QStringLiteral(" / %1 ").arg(PageCount()));
}

// --- navigation and zoom ---

void PreviewWindow::GoToPage(int index, double top) { FView->GoToPage(index, top); }
void PreviewWindow::First() { GoToPage(0); }
// Prior and Next do not check the range themselves: on the first page -1 goes to the page view,
// and on the last page the index after it.
void PreviewWindow::Prior() { GoToPage(CurrentPage() - 1); }
void PreviewWindow::Next() { GoToPage(CurrentPage() + 1); }
void PreviewWindow::Last() { GoToPage(PageCount() - 1); }
double PreviewWindow::Zoom() const { return FView->Zoom(); }
void PreviewWindow::SetZoom(double zoom) { FView->SetZoom(zoom); }
void PreviewWindow::ZoomIn() { SetZoom(Zoom() * kZoomStep); }
void PreviewWindow::ZoomOut() { SetZoom(Zoom() / kZoomStep); }
void PreviewWindow::ZoomToPageWidth() { FView->SetZoomMode(PageView::ZoomMode::PageWidth); }
void PreviewWindow::ZoomToWholePage() { FView->SetZoomMode(PageView::ZoomMode::WholePage); }

QPoint PreviewWindow::PagePointToView(int index, QPointF reportPoint) const {
  return FView->PagePointToViewport(index, reportPoint);
}

QWidget* PreviewWindow::PageViewport() const { return FView->viewport(); }

// --- busy state ---

bool PreviewWindow::BeginBusy(const QString& message) {
  // A false result means another job owns the busy state. The caller must then give up without
  // calling EndBusy, which would end that other job's state.
  if (FBusy) return false;
  FBusy = true;
  // Clears the stop request of an earlier job, which would otherwise end the new one at its first
  // check.
  FTerminated = false;
  FBusyLabel->setText(message);
  FBusyLabel->adjustSize();
  PlaceBusyMessage();
  FBusyLabel->show();
  FBusyLabel->raise();
  // An empty range makes the bar show activity without an amount until SetProgress gives it a real
  // maximum.
  FProgress->setRange(0, 0);
  FProgress->show();
  FStopButton->show();
  // Work that does not come back to the event loop still shows its message.
  if (isVisible()) FBusyLabel->repaint();
  return true;
}

void PreviewWindow::EndBusy() {
  // FTerminated is deliberately not touched here, so a caller can still tell afterwards whether
  // its job was stopped.
  FBusy = false;
  FBusyLabel->hide();
  FProgress->hide();
  FStopButton->hide();
}

void PreviewWindow::PlaceBusyMessage() {
  // The message takes at least 240 by 60 pixels. It is centred across the view and sits above the
  // middle: in a view of 900 by 600 that smallest size lands at 330, 180.
  const QSize size = FBusyLabel->sizeHint().expandedTo(QSize(240, 60));
  FBusyLabel->setGeometry(QRect(
      QPoint((FView->width() - size.width()) / 2, (FView->height() - size.height()) / 3), size));
}

void PreviewWindow::SetProgress(int value, int maximum) {
  FProgress->setRange(0, maximum);
  FProgress->setValue(value);
}

void PreviewWindow::Cancel() {
  if (!FBusy) return;
  // The flag only records the request; the search and the export act on it when they next look at
  // it.
  FTerminated = true;
  // A running export stops after the object it is on.
  if (FRunningWalk) FRunningWalk->Terminate();
}

void PreviewWindow::CloseOrCancel() {
  if (FBusy)
    Cancel();
  else
    close();
}

void PreviewWindow::ShowError(const QString& text) {
  // With a sink set, the message goes there and no box opens, so the caller is not held up by a
  // modal dialog.
  if (FErrorSink)
    FErrorSink(text);
  else
    QMessageBox::critical(this, UiText(u"clError"), text);
}

// --- files ---

bool PreviewWindow::LoadFromFile(const QString& fileName) {
  if (!BeginBusy(UiText(u"clLoading"))) return false;
  bool loaded = false;
  try {
    loaded = FPages.LoadFromFile(fileName, false);
  } catch (const Exception& error) {
    // The busy state ends before the error is shown, since a message box runs its own event loop
    // and the window would refuse other work meanwhile.
    EndBusy();
    // The views are reloaded after a failure too, so that they show whatever the store holds now.
    OnStoreReplaced(0);
    ShowError(UiText(u"clCantLoad").arg(QDir::toNativeSeparators(fileName), error.Message()));
    return false;
  }
  EndBusy();
  // Remembered only after a successful load. The file dialogs and ProposedExportName take their
  // folder and name from it.
  if (loaded) FFileName = fileName;
  OnStoreReplaced(0);
  return loaded;
}

bool PreviewWindow::SaveToFile(const QString& fileName) {
  if (!BeginBusy(UiText(u"clSaving"))) return false;
  try {
    // Saving leaves FFileName alone, so later proposals still follow the file that was loaded.
    FPages.SaveToFile(fileName);
  } catch (const Exception& error) {
    EndBusy();
    ShowError(UiText(u"clCantSave").arg(QDir::toNativeSeparators(fileName), error.Message()));
    return false;
  }
  EndBusy();
  return true;
}

QString PreviewWindow::FileFilter() { return UiText(u"clFP3files") + QStringLiteral(" (*.fp3)"); }

void PreviewWindow::OpenClicked() {
  const QString name = QFileDialog::getOpenFileName(this, UiText(u"clOpen"),
                                                    QFileInfo(FFileName).path(), FileFilter());
  if (!name.isEmpty()) LoadFromFile(name);
}

void PreviewWindow::SaveClicked() {
  QString name = QFileDialog::getSaveFileName(this, UiText(u"clSave"), FFileName, FileFilter());
  if (name.isEmpty()) return;
  // The ending is added unless it is already there in any case: "sales" becomes "sales.fp3", while
  // "SALES.FP3" stays.
  if (!name.endsWith(QStringLiteral(".fp3"), Qt::CaseInsensitive)) name += QStringLiteral(".fp3");
  SaveToFile(name);
}

// --- export ---

QList<TfrxCustomExportFilter*> PreviewWindow::ExportMenuFilters() const { return FExportFilters; }

void PreviewWindow::SetExportChooser(ExportChooser chooser) { FExportChooser = std::move(chooser); }

QString PreviewWindow::ProposedExportName(const TfrxCustomExportFilter& filter) const {
  // A name already held by the filter wins over everything below. ExportWith stores the chosen
  // name in the filter.
  if (!filter.FileName().isEmpty()) return filter.FileName();
  QString base = RemoveInvalidFileNameChars(FReport.ReportOptions().Name);
  // completeBaseName drops the last ending only, so "q1.final.fp3" gives "q1.final".
  if (base.isEmpty() && !FFileName.isEmpty()) base = QFileInfo(FFileName).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("report");
  // The host keeps each filter's default folder on the folder of the file shown.
  QString folder = filter.DefaultPath();
  if (folder.isEmpty())
    folder = FFileName.isEmpty() ? QDir::currentPath() : QFileInfo(FFileName).path();
  // The extension is appended as it is and has to bring its own dot. A report named Sales, shown
  // from the folder data and exported with the extension ".pdf" and no default folder, is proposed
  // as Sales.pdf in data.
  return QDir(folder).filePath(base + filter.DefaultExt());
}

void PreviewWindow::ExportClicked() {
  if (FExportFilters.isEmpty()) return;
  // Repeats the last chosen filter, or takes the first in the list if none has been chosen yet.
  ExportWith(FLastExport ? *FLastExport : *FExportFilters.first());
}

bool PreviewWindow::ExportWith(TfrxCustomExportFilter& filter) {
  // Tested before the dialog opens so that it does not appear in vain. BeginBusy tests again
  // further down, because another job can start while the dialog runs its event loop.
  if (FBusy) return false;
  ExportChoice choice;
  choice.FileName = ProposedExportName(filter);
  bool chosen = false;
  if (FExportChooser) {
    // The chooser replaces the dialog and edits the choice in place, starting from the proposed
    // name.
    chosen = FExportChooser(filter, choice);
  } else {
    ExportDialog dialog(filter.Description(), filter.DefaultExt(), choice.FileName, PageCount(),
                        CurrentPage() + 1, this);
    chosen = dialog.exec() == QDialog::Accepted;
    if (chosen) choice = dialog.Choice();
  }
  if (!chosen) return false;
  // Remembered as soon as it is chosen, even if the export then fails or is stopped.
  FLastExport = &filter;

  filter.SetFileName(choice.FileName);
  filter.SetPageNumbers(choice.PageNumbers);
  // The page selection travels in the page numbers, so the filter's separate current page setting
  // is switched off.
  filter.SetCurPage(false);
  if (!BeginBusy(UiText(u"clExporting"))) return false;
  TfrxExportWalk walk(FPages);
  walk.PreviewCurrentPage = [this] { return CurrentPage() + 1; };
  walk.Progress = [this](int page) {
    // Page values of zero or less leave the bar as it is.
    if (page > 0) SetProgress(page, PageCount());
  };
  walk.ShowError = [this](const QString& text) { ShowError(text); };
  walk.ProcessEvents = [this, &walk] {
    // Delivers a click on the stop button. Cancel stops the walk directly through FRunningWalk,
    // and the check below passes on a request that is still standing.
    QCoreApplication::processEvents();
    if (FTerminated) walk.Terminate();
  };
  bool exported = false;
  // Points to a local object, so it has to be cleared again before this method returns; Cancel
  // tests it for null.
  FRunningWalk = &walk;
  try {
    exported = walk.Export(&filter);
  } catch (const Exception& error) {
    ShowError(error.Message());
  }
  FRunningWalk = nullptr;
  EndBusy();
  return exported;
}

// --- find ---

void PreviewWindow::FindClicked() {
  // The command closes the bar only when the focus is inside it. A visible bar without the focus
  // is opened again instead of being hidden.
  if (FFindBar->isVisible() && FFindBar->isAncestorOf(QApplication::focusWidget())) {
    FFindBar->hide();
    FView->setFocus();
  } else {
    FFindBar->Open();
  }
}

void PreviewWindow::FindFromBar(bool backwards) {
  // The keyboard shortcuts for finding again can arrive before anything was typed; the bar then
  // opens and no search runs.
  if (FFindBar->Text().isEmpty()) {
    FFindBar->Open();
    return;
  }
  const bool found =
      FindText(FFindBar->Text(), FFindBar->CaseSensitive(), FFindBar->WholeWords(), backwards);
  FFindBar->SetNotFound(!found);
}

bool PreviewWindow::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                             bool backwards) {
  if (text.isEmpty() || FBusy) return false;
  const TextQuery query{text, caseSensitive, wholeWords};
  // A changed text or option makes this a new search, which starts from the current page and not
  // after the old match.
  if (query.Text != FLastQuery.Text || query.CaseSensitive != FLastQuery.CaseSensitive ||
      query.WholeWords != FLastQuery.WholeWords)
    FLastFound.reset();
  // Kept for the comparison on the next call. The distance test below spares a match on the
  // neighbouring page: one on index 4 is kept while index 3 to 5 is shown and dropped from index 6
  // on.
  FLastQuery = query;
  // A match no longer in sight: start again from the page shown.
  if (FLastFound && FLastFound->Page != CurrentPage() &&
      std::abs(FLastFound->Page - CurrentPage()) > 1)
    FLastFound.reset();

  // The result needs no check, as FBusy was tested above and no events have run since.
  BeginBusy(UiText(u"clSearching"));
  const int count = PageCount();
  const std::optional<TextMatch> found =
      FindNext(FPages, query, FLastFound, CurrentPage(), backwards, [this, count](int searched) {
        // Events run on every 20th page only, which limits their cost in long reports. A stop
        // request takes effect when the next call returns false.
        if (searched % 20 == 0) {
          SetProgress(searched, count);
          QCoreApplication::processEvents();
        }
        return !FTerminated;
      });
  EndBusy();
  // Without a match, or after a stop, the highlight stays where it was.
  if (!found) return false;
  FLastFound = found;
  FView->SetHighlight(found->Page, found->Rect);
  return true;
}

// --- links and drill-down ---

void PreviewWindow::SetDesktopOpener(std::function<void(const QUrl&)> opener) {
  FDesktopOpener = std::move(opener);
}

void PreviewWindow::SetRePrepare(std::function<bool()> rePrepare) {
  FRePrepare = std::move(rePrepare);
}

void PreviewWindow::SetErrorSink(std::function<void(const QString&)> sink) {
  FErrorSink = std::move(sink);
}

void PreviewWindow::OnUrl(const QString& text) {
  // Text without a scheme, such as a bare host name, is completed here, so that the check below
  // sees a full URL. A refused address is dropped without a message.
  const QUrl url = QUrl::fromUserInput(text);
  if (!OpensOnDesktop(url)) return;
  if (FDesktopOpener)
    FDesktopOpener(url);
  else
    QDesktopServices::openUrl(url);
}

void PreviewWindow::OnDrillDown() {
  if (!FRePrepare || !BeginBusy(UiText(u"clPreparing"))) return;
  // The page and scroll positions are read before the callback runs, because rebuilding and
  // reloading the pages can move them.
  const int page = CurrentPage();
  const int x = FView->horizontalScrollBar()->value();
  const int y = FView->verticalScrollBar()->value();
  bool prepared = false;
  try {
    // The callback reports failure by returning false or by throwing; in both cases the views are
    // reloaded below and only the scroll position is not restored.
    prepared = FRePrepare();
  } catch (const Exception& error) {
    ShowError(error.Message());
  }
  EndBusy();
  // The reader stays where the click was.
  OnStoreReplaced(page);
  if (prepared) {
    // Scrolling comes after the reload, since a scroll bar limits its value to the range it has at
    // that moment.
    FView->verticalScrollBar()->setValue(y);
    FView->horizontalScrollBar()->setValue(x);
  }
}

// --- panels and full screen ---

void PreviewWindow::OutlineToggled() {
  FOutline->setVisible(findChild<QAction*>(QStringLiteral("OutlineB"))->isChecked());
  // isVisible would be false for both panels while the side bar is hidden, and the bar could never
  // come back. isVisibleTo tells whether a panel would show once the side bar does.
  FSideBar->setVisible(FOutline->isVisibleTo(FSideBar) || FThumbnails->isVisibleTo(FSideBar));
}

void PreviewWindow::ThumbnailsToggled() {
  FThumbnails->setVisible(findChild<QAction*>(QStringLiteral("ThumbB"))->isChecked());
  if (FThumbnails->isVisibleTo(FSideBar)) FThumbnails->SetCurrentPage(CurrentPage());
  FSideBar->setVisible(FOutline->isVisibleTo(FSideBar) || FThumbnails->isVisibleTo(FSideBar));
}

void PreviewWindow::ToggleFullScreen() {
  if (!FFullScreen) {
    // The state and the bars' visibility are recorded before anything is hidden, otherwise leaving
    // full screen would restore the hidden bars.
    FStateBeforeFullScreen = windowState();
    FFlagsBeforeFullScreen = windowFlags();
    FToolBarVisibleBeforeFullScreen = FToolBar->isVisible();
    FStatusBarVisibleBeforeFullScreen = statusBar()->isVisible();
    FToolBar->hide();
    statusBar()->hide();
    // Changing the window flags hides the window, so it has to be shown again afterwards, here by
    // showMaximized and in the other branch by show.
    setWindowFlags(FFlagsBeforeFullScreen | Qt::FramelessWindowHint);
    showMaximized();
    FFullScreen = true;
  } else {
    setWindowFlags(FFlagsBeforeFullScreen);
    FToolBar->setVisible(FToolBarVisibleBeforeFullScreen);
    statusBar()->setVisible(FStatusBarVisibleBeforeFullScreen);
    // Set while the window is still hidden, so that it reappears in its former state.
    setWindowState(FStateBeforeFullScreen);
    show();
    FFullScreen = false;
  }
}

// --- keys, context menu, closing ---

void PreviewWindow::SetKeyPreview(std::function<void(QKeyEvent&)> handler) {
  FKeyPreview = std::move(handler);
}

// Runs only when no handler was set with SetKeyPreview; such a handler replaces all of these keys.
void PreviewWindow::DefaultKeys(const QKeyEvent& event) {
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  const auto click = [this](const char* name) {
    QAction* action = findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    // A command whose button is hidden or disabled is not available from the keyboard either.
    if (action->isEnabled() && action->isVisible()) action->trigger();
  };
  if (ctrl) {
    switch (event.key()) {
      case Qt::Key_O: click("OpenB"); break;
      case Qt::Key_S: click("SaveB"); break;
      case Qt::Key_E: click("ExportB"); break;
      default: break;
    }
  } else if (event.key() == Qt::Key_Escape) {
    CloseOrCancel();
  } else if (event.key() == Qt::Key_F11) {
    ToggleFullScreen();
  }
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // The application filter sees every window's events. isAncestorOf holds only within the same
    // window, so keys pressed in a dialog opened from here are left alone.
    if (widget == this || isAncestorOf(widget)) {
      // A key press a widget leaves unhandled travels on to its parents as the same event: it is
      // previewed once, at its first stop.
      const bool travelling = key == FKeyInFlight.Event && key->key() == FKeyInFlight.Key &&
                              key->modifiers() == FKeyInFlight.Modifiers && FKeyInFlight.Receiver &&
                              widget->isAncestorOf(FKeyInFlight.Receiver);
      // Updated at each stop on the way up. A key typed in the find bar's edit is previewed there;
      // when it moves on to the bar, the event matches and the bar is an ancestor of the edit, so
      // it is skipped. The address alone would not do, as a later event can reuse it.
      FKeyInFlight = {key, key->key(), key->modifiers(), widget};
      if (!travelling) {
        if (FKeyPreview)
          FKeyPreview(*key);
        else
          DefaultKeys(*key);
      }
    }
  } else if (event->type() == QEvent::Resize && watched == FView) {
    // No layout moves the busy label, so it is placed anew whenever the page view changes size.
    PlaceBusyMessage();
  }
  // The key is not consumed here: the widget still receives it after the preview has run.
  return QMainWindow::eventFilter(watched, event);
}

void PreviewWindow::contextMenuEvent(QContextMenuEvent* event) {
  FContextMenu->popup(event->globalPos());
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // Closing while busy stops the work first; the window stays.
  if (FBusy) {
    // Only requests the stop. The window does not close by itself once the job ends, so closing
    // has to be asked for again.
    Cancel();
    event->ignore();
    return;
  }
  // Emitted before the base class handles the event, so listeners are called while the window is
  // still open.
  emit Closing();
  QMainWindow::closeEvent(event);
}

}  // namespace zarvel
