// The preview window as a user drives it: paging and zooming, the tool bar the host hooks, find,
// the outline, links and drill-downs, the busy state, exports and printing.

#include "preview_sample.h"

#include "../export/export_tool.h"
#include "fp3/export_filter.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "kit/export/export_formats.h"
#include "kit/ui/preview/page_view.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace zarvel::test {
namespace {

constexpr const char* kButtons[] = {
    "OpenB",  "SaveB",  "PrintB", "ExportB", "EmailB",   "FindB",  "ZoomInB",     "ZoomOutB",
    "FirstB", "PriorB", "NextB",  "LastB",   "OutlineB", "ThumbB", "FullScreenB", "CloseB"};

// The first tool bar's button of that name, as the host finds it.
QToolButton* Button(PreviewWindow& window, const char* name) {
  const QList<QToolBar*> bars = window.findChildren<QToolBar*>();
  if (bars.isEmpty()) return nullptr;
  return bars.first()->findChild<QToolButton*>(QString::fromLatin1(name));
}

void Click(PreviewWindow& window, int page, QPointF onPaper) {
  QTest::mouseClick(window.PageViewport(), Qt::LeftButton, {},
                    window.PagePointToView(page, onPaper));
  QCoreApplication::processEvents();
}

// The viewport point of a page point must lie inside the viewport (it is in sight).
bool InSight(PreviewWindow& window, int page, QPointF onPaper) {
  return window.PageViewport()->rect().contains(window.PagePointToView(page, onPaper));
}

TEST(PreviewWindow, PagesAndZoom) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  EXPECT_EQ(w.PageCount(), 6);
  EXPECT_EQ(w.CurrentPage(), 0);
  EXPECT_EQ(w.PageStatusText(), QStringLiteral("Страница 1 из 6"));

  // Tool bar buttons, the page box and the keyboard move between pages.
  Button(w, "NextB")->click();
  Button(w, "NextB")->click();
  EXPECT_EQ(w.CurrentPage(), 2);
  EXPECT_EQ(w.PageStatusText(), QStringLiteral("Страница 3 из 6"));
  Button(w, "PriorB")->click();
  EXPECT_EQ(w.CurrentPage(), 1);
  Button(w, "LastB")->click();
  EXPECT_EQ(w.CurrentPage(), 5);
  Button(w, "NextB")->click();
  EXPECT_EQ(w.CurrentPage(), 5);
  Button(w, "FirstB")->click();
  EXPECT_EQ(w.CurrentPage(), 0);
  auto* pageBox = w.findChild<QLineEdit*>(QStringLiteral("PageE"));
  pageBox->setFocus();
  pageBox->setText(QStringLiteral("4"));
  QTest::keyClick(pageBox, Qt::Key_Return);
  EXPECT_EQ(w.CurrentPage(), 3);
  w.GoToPage(99);
  EXPECT_EQ(w.CurrentPage(), 5);
  w.GoToPage(-3);
  EXPECT_EQ(w.CurrentPage(), 0);

  // Scrolling by hand: the page at the top of the view is the current one.
  auto* bar = w.View().verticalScrollBar();
  bar->setValue(int(w.View().PagePointToViewport(2, {0, 0}).y() + bar->value() + 5));
  EXPECT_EQ(w.CurrentPage(), 2);
  EXPECT_EQ(pageBox->text(), QStringLiteral("3"));

  // Zoom: buttons, the box (typed and chosen), limits; the current page stays.
  w.SetZoom(1);
  Button(w, "ZoomInB")->click();
  EXPECT_DOUBLE_EQ(w.Zoom(), 1.25);
  Button(w, "ZoomOutB")->click();
  EXPECT_DOUBLE_EQ(w.Zoom(), 1);
  EXPECT_EQ(w.CurrentPage(), 2);
  auto* zoomBox = w.findChild<QComboBox*>(QStringLiteral("ZoomCB"));
  zoomBox->lineEdit()->setText(QStringLiteral("200%"));
  QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(w.Zoom(), 2);
  EXPECT_EQ(w.ZoomStatusText(), QStringLiteral("200%"));
  EXPECT_EQ(w.CurrentPage(), 2);
  w.SetZoom(100);
  EXPECT_DOUBLE_EQ(w.Zoom(), PageView::kMaxZoom);
  w.SetZoom(0.01);
  EXPECT_DOUBLE_EQ(w.Zoom(), PageView::kMinZoom);

  // Page width fills the view's width with the paper (the gaps aside); whole page shows it all.
  const double paperWidth = 100 * 3.77953, paperHeight = 150 * 3.77953;
  w.ZoomToPageWidth();
  const int viewWidth = w.PageViewport()->width();
  EXPECT_NEAR(paperWidth * w.Zoom(), viewWidth - 2 * PageLayout::kGap, 1);
  w.resize(1000, 700);
  QCoreApplication::processEvents();
  EXPECT_NEAR(paperWidth * w.Zoom(), w.PageViewport()->width() - 2 * PageLayout::kGap, 1)
      << "page width follows the window's size";
  w.ZoomToWholePage();
  EXPECT_LE(paperHeight * w.Zoom(), w.PageViewport()->height());
  EXPECT_TRUE(InSight(w, w.CurrentPage(), {0, 0}));
  EXPECT_TRUE(InSight(w, w.CurrentPage(), {paperWidth - 1, paperHeight - 1}));

  // Ctrl+wheel zooms around the mouse: the paper point under it stays there.
  w.SetZoom(1);
  w.GoToPage(1);
  const QPointF paperPoint = OnPaper(0, 0, 300, 24);
  const QPoint mouse = w.PagePointToView(1, paperPoint);
  QWheelEvent wheel(mouse, w.PageViewport()->mapToGlobal(mouse), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w.PageViewport(), &wheel);
  EXPECT_NEAR(w.Zoom(), 1.1, 1e-9);
  // (Horizontally the narrow page stays centred in the wider view.)
  EXPECT_NEAR(w.PagePointToView(1, paperPoint).y(), mouse.y(), 1);
}

TEST(PreviewWindow, ToolBarAndContextMenuShareActions) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  EXPECT_EQ(w.objectName(), QStringLiteral("TfrxPreviewForm"));
  auto* contextMenu = w.findChild<QMenu*>(QStringLiteral("ContextMenu"));
  ASSERT_NE(contextMenu, nullptr);
  for (const char* name : kButtons) {
    SCOPED_TRACE(name);
    QToolButton* button = Button(w, name);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->defaultAction(), nullptr);
    EXPECT_TRUE(contextMenu->actions().contains(button->defaultAction()));
  }
  EXPECT_NE(w.findChild<QComboBox*>(QStringLiteral("ZoomCB")), nullptr);
  EXPECT_NE(w.findChild<QLineEdit*>(QStringLiteral("PageE")), nullptr);
  EXPECT_FALSE(Button(w, "EmailB")->isEnabled());

  // A host that replaces the Open handler reaches it from the button and from the context menu.
  QAction* open = Button(w, "OpenB")->defaultAction();
  QObject::disconnect(open, &QAction::triggered, nullptr, nullptr);
  int opened = 0;
  QObject::connect(open, &QAction::triggered, [&] { ++opened; });
  Button(w, "OpenB")->click();
  contextMenu->actions()[contextMenu->actions().indexOf(open)]->trigger();
  EXPECT_EQ(opened, 2);
}

TEST(PreviewWindow, FindText) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  struct Step {
    const char* Text;
    bool CaseSensitive, WholeWords, Backwards;
    int Page;  // -1: not found
  };
  // One search session per row group: each row continues from the one before it.
  const std::vector<std::vector<Step>> sessions = {
      // Ignoring case every "needle" counts, round the end back to the start.
      {{"NEEDLE", false, false, false, 2},
       {"NEEDLE", false, false, false, 4},
       {"NEEDLE", false, false, false, 4},
       {"NEEDLE", false, false, false, 2},
       {"NEEDLE", false, false, true, 4}},
      // Whole words leave out "needles"; case leaves out "needle".
      {{"needle", false, true, false, 2}, {"needle", false, true, false, 4}},
      {{"Needle", true, false, false, 4}, {"Needle", true, false, false, 4}},
      {{"haystacks", false, false, false, -1}},
  };
  for (const auto& session : sessions) {
    w.GoToPage(0);
    w.FindText(QStringLiteral("reset"), false, false, false);  // a fresh session
    for (const Step& step : session) {
      SCOPED_TRACE(std::string(step.Text) + (step.Backwards ? " backwards" : ""));
      const int before = w.CurrentPage();
      const bool found = w.FindText(QString::fromUtf8(step.Text), step.CaseSensitive,
                                    step.WholeWords, step.Backwards);
      EXPECT_EQ(found, step.Page >= 0);
      EXPECT_EQ(w.CurrentPage(), step.Page >= 0 ? step.Page : before);
    }
  }
  // The found object is in sight, on the page found.
  w.GoToPage(0);
  ASSERT_TRUE(w.FindText(QStringLiteral("haystack"), false, false, false));
  EXPECT_TRUE(InSight(w, 2, OnPaper(50, 300, 200, 20)));
  w.GoToPage(0);
  ASSERT_TRUE(w.FindText(QStringLiteral("Needle"), true, true, false));
  EXPECT_TRUE(InSight(w, 4, OnPaper(50, 400, 200, 20)));
}

TEST(PreviewWindow, OutlineClickGoesToPageAndPosition) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  Button(w, "OutlineB")->click();
  auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("OutlineTree"));
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->isVisible());
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* section = tree->topLevelItem(0)->child(0);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->text(0), QStringLiteral("Section"));
  tree->scrollToItem(section);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(section).center());
  EXPECT_EQ(w.CurrentPage(), 2);
  // Top 250 of page 3 is at the top of the view.
  EXPECT_NEAR(w.PagePointToView(2, {0, 250}).y(), 0, 1);
  QTreeWidgetItem* partB = tree->topLevelItem(1);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(partB).center());
  EXPECT_EQ(w.CurrentPage(), 4);
  EXPECT_NEAR(w.PagePointToView(4, {0, 380}).y(), 0, 1);
}

TEST(PreviewWindow, LinksUnderTheMouse) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  QList<QUrl> opened;
  w.SetDesktopOpener([&](const QUrl& url) { opened.append(url); });

  // Hovering shows the link in the status bar.
  QTest::mouseMove(w.PageViewport(), w.PagePointToView(0, OnPaper(0, 100, 150, 20)));
  QCoreApplication::processEvents();
  EXPECT_EQ(w.HintStatusText(), QStringLiteral("https://example.org/path"));

  Click(w, 0, OnPaper(0, 40, 150, 20));  // "@4"
  EXPECT_EQ(w.CurrentPage(), 3);
  w.GoToPage(0);
  Click(w, 0, OnPaper(0, 70, 150, 20));  // "#target": page 5, top 300 at the top of the view
  EXPECT_EQ(w.CurrentPage(), 4);
  EXPECT_NEAR(w.PagePointToView(4, {0, 300}).y(), 0, 1);
  EXPECT_TRUE(opened.isEmpty());
  w.GoToPage(0);
  Click(w, 0, OnPaper(0, 100, 150, 20));
  Click(w, 0, OnPaper(0, 130, 150, 20));  // a scheme no desktop handler should get
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/path"))});
  EXPECT_EQ(w.CurrentPage(), 0);

  // Dragging with the mouse moves the pages and follows no link.
  const QPoint start = w.PagePointToView(0, OnPaper(0, 40, 150, 20));
  const int scrolled = w.View().verticalScrollBar()->value();
  QTest::mousePress(w.PageViewport(), Qt::LeftButton, {}, start);
  QMouseEvent move(QEvent::MouseMove, start - QPoint(0, 100), w.PageViewport()->mapToGlobal(start),
                   Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w.PageViewport(), &move);
  QTest::mouseRelease(w.PageViewport(), Qt::LeftButton, {}, start - QPoint(0, 100));
  EXPECT_EQ(w.View().verticalScrollBar()->value(), scrolled + 100);
  EXPECT_EQ(w.CurrentPage(), 0);
}

TEST(PreviewWindow, DrillDownClickAsksForPreparingAgain) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  const QPointF header = OnPaper(200, 200, 100, 30);  // on the band, beside its text

  Click(w, 0, header);  // no re-prepare callback: drill-downs are off
  EXPECT_TRUE(w.DrillState().isEmpty());

  QStringList seen;
  w.SetRePrepare([&] {
    seen.append(w.DrillState().join(u','));
    EXPECT_TRUE(w.IsBusy());
    return true;
  });
  Click(w, 0, header);
  EXPECT_EQ(seen, QStringList{QStringLiteral("G1")});
  Click(w, 0, OnPaper(10, 205, 150, 20));  // on the header's own text object
  EXPECT_EQ(seen, (QStringList{QStringLiteral("G1"), QString()}));
  EXPECT_FALSE(w.IsBusy());
}

// A filter that counts what it is given and can act in the middle of an export.
class ProbeFilter : public TfrxCustomExportFilter {
public:
  QString ClassName() const override { return QStringLiteral("TProbeExport"); }
  QString DefaultExt() const override { return QStringLiteral(".probe"); }
  QString Description() const override { return QStringLiteral("Probe"); }
  bool Start() override { return true; }
  void StartPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::StartPage(page, index);
    Pages.append(index);
    if (OnPage) OnPage(index);
  }
  void ExportObject(TfrxComponent&) override {}
  QList<int> Pages;
  std::function<void(int)> OnPage;
};

TEST(PreviewWindow, EscWhileBusyCancelsAndOtherwiseCloses) {
  PreviewFixture f(PlainReport(8));
  PreviewWindow& w = *f.Window;
  QSignalSpy closing(&w, &PreviewWindow::Closing);
  ProbeFilter probe;
  w.SetExportChooser([](TfrxCustomExportFilter&, ExportChoice& choice) {
    choice.FileName = QStringLiteral("/dev/null");
    return true;
  });
  bool loadRefused = false;
  probe.OnPage = [&](int index) {
    if (index != 2) return;
    EXPECT_TRUE(w.IsBusy());
    loadRefused = !w.LoadFromFile(QStringLiteral("/nonexistent.fp3"));
    QTest::keyClick(w.PageViewport(), Qt::Key_Escape);
  };
  EXPECT_TRUE(w.ExportWith(probe));
  EXPECT_TRUE(loadRefused);
  EXPECT_EQ(probe.Pages, (QList<int>{0, 1, 2})) << "the export stopped after the page it was on";
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(closing.count(), 0);
  EXPECT_FALSE(w.IsBusy());

  QTest::keyClick(w.PageViewport(), Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(closing.count(), 1);
}

TEST(PreviewWindow, KeyPreviewSeesEveryKeyOnce) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  QList<int> keys;
  w.SetKeyPreview([&](QKeyEvent& key) { keys.append(key.key()); });
  auto* pageBox = w.findChild<QLineEdit*>(QStringLiteral("PageE"));
  // Keys a child passes on to its parents are still seen once; Esc goes to the handler only.
  QTest::keyClick(w.PageViewport(), Qt::Key_F11);
  QTest::keyClick(pageBox, Qt::Key_Escape);
  QTest::keyClick(pageBox, Qt::Key_Escape);
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  // (QTest presses Ctrl itself before the letter.)
  EXPECT_EQ(keys,
            (QList<int>{Qt::Key_F11, Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Control, Qt::Key_O}));
  EXPECT_TRUE(w.isVisible()) << "the handler replaces the window's own Esc";
  EXPECT_FALSE(w.IsFullScreenMode());

  w.ToggleFullScreen();
  EXPECT_TRUE(w.IsFullScreenMode());
  EXPECT_FALSE(w.findChildren<QToolBar*>().first()->isVisible());
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  w.ToggleFullScreen();
  EXPECT_TRUE(w.findChildren<QToolBar*>().first()->isVisible());
  EXPECT_FALSE(w.windowFlags() & Qt::FramelessWindowHint);
}

TEST(PreviewWindow, ExportMenuFollowsTheFilterListAndExportsTheChosenPages) {
  // Filters in the host's order, the dot-matrix one among them.
  std::vector<std::unique_ptr<TfrxCustomExportFilter>> filters;
  for (int index : {3, 16, 0, 7})
    if (auto filter = CreateExportFilter(index)) filters.push_back(std::move(filter));
  ASSERT_GE(filters.size(), 3u);
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  QList<TfrxCustomExportFilter*> expected;
  for (const auto& filter : filters)
    if (filter->ClassName() != QLatin1String("TfrxDotMatrixExport")) expected.append(filter.get());
  EXPECT_EQ(w.ExportMenuFilters(), expected);
  auto* menu = w.findChild<QMenu*>(QStringLiteral("ExportMenu"));
  ASSERT_EQ(menu->actions().size(), expected.size());
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(menu->actions()[i]->text(), expected[i]->Description() + QStringLiteral("..."));

  // The PDF filter through the menu: the chooser proposes the file, the walk writes pages 2-3.
  TfrxCustomExportFilter* pdf = nullptr;
  for (TfrxCustomExportFilter* filter : expected)
    if (filter->DefaultExt() == QLatin1String(".pdf")) pdf = filter;
  ASSERT_NE(pdf, nullptr);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("out.pdf"));
  // The proposal: the report's name cleaned for a file name, in the filter's default folder.
  f.Loaded.Report->ReportOptions().Name = QStringLiteral("Sales: March?");
  pdf->SetDefaultPath(dir.path());
  QString proposed;
  w.SetExportChooser([&](TfrxCustomExportFilter& filter, ExportChoice& choice) {
    EXPECT_EQ(&filter, pdf);
    proposed = choice.FileName;
    choice.FileName = file;
    choice.PageNumbers = QStringLiteral("2-3");
    return true;
  });
  menu->actions()[int(expected.indexOf(pdf))]->trigger();
  EXPECT_EQ(QFileInfo(proposed).path(), dir.path());
  EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(QStringLiteral("Sales")));
  EXPECT_TRUE(proposed.endsWith(QStringLiteral(".pdf")));
  EXPECT_FALSE(QFileInfo(proposed).fileName().contains(u'?'));
  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {file});
  ASSERT_EQ(info.ExitCode, 0) << info.Err.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
  const ToolRun text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Страница 2")));
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Страница 3")));
  EXPECT_FALSE(text.Out.contains(QStringLiteral("Страница 1")));

  // ExportB repeats the last export; a cancelled choice writes nothing.
  QFile::remove(file);
  TfrxCustomExportFilter* asked = nullptr;
  w.SetExportChooser([&](TfrxCustomExportFilter& filter, ExportChoice& choice) {
    asked = &filter;
    choice.FileName = file;
    return false;
  });
  Button(w, "ExportB")->defaultAction()->trigger();
  EXPECT_EQ(asked, pdf);
  EXPECT_FALSE(QFile::exists(file));
}

TEST(PreviewWindow, PrintsThePageRangeAndCopies) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("printed.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(2, 3);
  printer.setCopyCount(2);
  printer.setCollateCopies(true);
  ASSERT_TRUE(w.PrintTo(printer));
  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {file});
  ASSERT_EQ(info.ExitCode, 0) << info.Err.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))))
      << info.Out.toStdString();
  // Each sheet has the paper of its page: 100 by 150 mm is 283 by 425 points.
  EXPECT_TRUE(
      info.Out.contains(QRegularExpression(QStringLiteral("Page size:\\s+283(\\.\\d+)? x 425"))))
      << info.Out.toStdString();
  const ToolRun text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
  EXPECT_EQ(text.Out.count(QStringLiteral("Страница 2")), 2);
  EXPECT_EQ(text.Out.count(QStringLiteral("Страница 3")), 2);
  EXPECT_EQ(text.Out.count(QStringLiteral("Страница 1")), 0);
  // Collated: 2, 3, 2, 3.
  EXPECT_LT(text.Out.indexOf(QStringLiteral("Страница 3")),
            text.Out.lastIndexOf(QStringLiteral("Страница 2")));
}

TEST(PreviewWindow, LoadAndSave) {
  PreviewFixture f(SampleReport());
  PreviewWindow& w = *f.Window;
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("copy.fp3"));
  ASSERT_TRUE(w.SaveToFile(saved));

  PreviewFixture other(PlainReport(2));
  other.Window->GoToPage(1);
  EXPECT_FALSE(other.Window->LoadFromFile(dir.filePath(QStringLiteral("missing.fp3"))));
  EXPECT_EQ(other.Window->PageCount(), 2) << "a missing file leaves the pages";
  ASSERT_TRUE(other.Window->LoadFromFile(saved));
  EXPECT_EQ(other.Window->PageCount(), 6);
  EXPECT_EQ(other.Window->CurrentPage(), 0);
  EXPECT_TRUE(other.Window->FindText(QStringLiteral("haystack"), false, false, false));

  // A file that is no prepared report: an error box, and no pages shown from it.
  const QString broken = dir.filePath(QStringLiteral("broken.fp3"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a report");
  file.close();
  QStringList errors;
  other.Window->SetErrorSink([&](const QString& text) { errors.append(text); });
  EXPECT_FALSE(other.Window->LoadFromFile(broken));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("Invalid file format")));
  // Saving where no file can be: an error box, and false.
  errors.clear();
  w.SetErrorSink([&](const QString& text) { errors.append(text); });
  EXPECT_FALSE(w.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.fp3"))));
  EXPECT_EQ(errors.size(), 1);
}

TEST(PreviewWindow, DrawsOnlyThePagesInSight) {
  PreviewFixture f(PlainReport(300));
  PreviewWindow& w = *f.Window;
  w.SetZoom(1);
  QCoreApplication::processEvents();
  w.PageViewport()->repaint();
  const std::int64_t first = w.View().PagesDrawn();
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 3);
  // Jumping to the end draws the pages there, none between.
  w.Last();
  w.PageViewport()->repaint();
  EXPECT_LE(w.View().PagesDrawn() - first, 3);
  // Scrolling through draws each page passed once, and the store keeps its cache bounded.
  w.GoToPage(0);
  const std::int64_t before = w.View().PagesDrawn();
  auto* bar = w.View().verticalScrollBar();
  for (int y = 0; y < bar->maximum() / 10; y += bar->pageStep()) {
    bar->setValue(y);
    w.PageViewport()->repaint();
  }
  const int passed = w.CurrentPage() + 2;
  EXPECT_LE(w.View().PagesDrawn() - before, passed);
  EXPECT_LE(int(f.Loaded.Pages->CachedPages().size()),
            f.Loaded.Report->PreviewOptions().PagesInCache);
}

}  // namespace
}  // namespace zarvel::test
