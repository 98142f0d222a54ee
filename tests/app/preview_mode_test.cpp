// Preview mode on the report host, with the real preview window on the offscreen platform: the
// current file, the Open and Save hooks with chosen files, the key table and the window position
// kept across restarts in a temporary settings folder.

#include "../kit/export/export_sample.h"
#include "app/report_host.h"
#include "fp3/export_filter.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "kit/ui/preview/preview_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace zarvel {
namespace {

// Writes a prepared report of `pageCount` pages; `reportName` is the name it stores.
void WriteReport(const QString& fileName, int pageCount, const QString& reportName = QString()) {
  test::ExportSample sample(pageCount);
  sample.Report->ReportOptions().Name = reportName;
  sample.Pages->SaveToFile(fileName);
}

// What the injected desktop was asked.
struct DesktopLog {
  QList<FileChoice> choices;
  QStringList answers;  // returned by the file chooser in turn; empty = cancelled
  QList<QUrl> opened;
  QStringList errors;
};

PreviewDesktop RecordingDesktop(DesktopLog& log) {
  PreviewDesktop desktop;
  desktop.ChooseFile = [&log](QWidget*, const FileChoice& choice) {
    log.choices.append(choice);
    return log.answers.isEmpty() ? QString() : log.answers.takeFirst();
  };
  desktop.OpenUrl = [&log](const QUrl& url) {
    log.opened.append(url);
    return true;
  };
  desktop.ShowError = [&log](QWidget*, const QString& message) { log.errors.append(message); };
  return desktop;
}

class AppPreviewMode : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(config_.isValid());
    // The settings store lives in the user's configuration folder; point it at a fresh one.
    oldCurrent_ = QDir::currentPath();
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    ASSERT_TRUE(QDir(work_.path()).mkpath("first"));
    ASSERT_TRUE(QDir(work_.path()).mkpath("second"));
    first_ = work_.filePath("first/a.fp3");
    second_ = work_.filePath("second/b.fp3");
    WriteReport(first_, 2);
    WriteReport(second_, 3);
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    QDir::setCurrent(oldCurrent_);
  }

  // A host whose preview shows `fileName`, with the recording desktop.
  std::unique_ptr<TFRImportDataModule> OpenHost(const QString& fileName) {
    auto host = std::make_unique<TFRImportDataModule>();
    host->SetDesktop(RecordingDesktop(log_));
    EXPECT_TRUE(host->OpenPreview(fileName)) << fileName.toStdString();
    return host;
  }

  // Caption, report file name and every filter's folder and file name name `fileName`; an export
  // from the window proposes that folder.
  static void ExpectCurrentFile(TFRImportDataModule& host, const QString& fileName) {
    EXPECT_EQ(host.HookedPreviewForm()->windowTitle(), fileName);
    EXPECT_EQ(host.ReportFileName(), fileName);
    const QString folder = QFileInfo(fileName).absolutePath() + u'/';
    for (int index = 0; index < 17; ++index) {
      const TfrxCustomExportFilter* filter = host.ExportFilter(index);
      if (!filter) continue;
      EXPECT_EQ(filter->DefaultPath(), folder) << index;
      EXPECT_EQ(filter->FileName(), "") << index;
    }
    QString proposed;
    PreviewWindow& window = *host.HookedPreviewForm();
    window.SetExportChooser([&proposed](TfrxCustomExportFilter&, ExportChoice& choice) {
      proposed = choice.FileName;
      return false;
    });
    window.ExportWith(*host.ExportFilter(3));
    EXPECT_EQ(QFileInfo(proposed).absolutePath() + u'/', folder) << proposed.toStdString();
  }

  QString oldCurrent_;
  QByteArray oldConfig_;
  QTemporaryDir work_;
  QTemporaryDir config_;
  QString first_;
  QString second_;
  DesktopLog log_;
};

// The window shows the file, named by its full path; every filter proposes its folder and has
// forgotten the file name of an earlier export. A report that stores a name shows that instead.
TEST_F(AppPreviewMode, StartsWithTheFileAsCurrent) {
  TFRImportDataModule host;
  for (int index = 0; index < 17; ++index)
    if (TfrxCustomExportFilter* filter = host.ExportFilter(index)) filter->SetFileName("stale.pdf");
  ASSERT_TRUE(QDir::setCurrent(work_.filePath("first")));
  ASSERT_TRUE(host.OpenPreview("a.fp3"));  // relative, as typed on a command line
  PreviewWindow& window = *host.HookedPreviewForm();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.objectName(), "TfrxPreviewForm");
  EXPECT_EQ(window.PageCount(), 2);
  ExpectCurrentFile(host, first_);

  const QString named = work_.filePath("named.fp3");
  WriteReport(named, 1, "Продажи");
  TFRImportDataModule namedHost;
  ASSERT_TRUE(namedHost.OpenPreview(named));
  EXPECT_EQ(namedHost.HookedPreviewForm()->windowTitle(), "Продажи");
  EXPECT_EQ(namedHost.ReportFileName(), named);
}

// Without a file the information report shows, named after the executable with ".fp3".
TEST_F(AppPreviewMode, InformationReportIsNamedAfterTheExecutable) {
  std::unique_ptr<TFRImportDataModule> host = OpenHost(QString());
  EXPECT_EQ(host->HookedPreviewForm()->PageCount(), 1);
  ExpectCurrentFile(*host, QCoreApplication::applicationFilePath() + ".fp3");
}

// A file that does not exist opens no window.
TEST_F(AppPreviewMode, MissingFileOpensNothing) {
  TFRImportDataModule host;
  EXPECT_FALSE(host.OpenPreview(work_.filePath("missing.fp3")));
  EXPECT_EQ(host.HookedPreviewForm(), nullptr);
}

TEST_F(AppPreviewMode, FindToolBarButtonSearchesOnlyTheFirstToolBar) {
  QMainWindow form;
  QToolBar* first = form.addToolBar("first");
  QToolBar* second = form.addToolBar("second");
  first->addAction("Open")->setObjectName("OpenAction");
  qobject_cast<QToolButton*>(first->widgetForAction(first->actions().constLast()))
      ->setObjectName("OpenB");
  second->addAction("Save");
  qobject_cast<QToolButton*>(second->widgetForAction(second->actions().constLast()))
      ->setObjectName("SaveB");
  EXPECT_NE(FindToolBarButton(form, "OpenB"), nullptr);
  EXPECT_EQ(FindToolBarButton(form, "openb"), nullptr);
  EXPECT_EQ(FindToolBarButton(form, "SaveB"), nullptr);
  QWidget bare;
  EXPECT_EQ(FindToolBarButton(bare, "OpenB"), nullptr);
}

// Open asks for a prepared report in the current file's folder; the chosen file is shown and
// becomes the current one. The tool-bar button and the context menu reach the same handler.
TEST_F(AppPreviewMode, OpenMakesTheChosenFileCurrent) {
  std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
  PreviewWindow& window = *host->HookedPreviewForm();
  QToolButton* openButton = FindToolBarButton(window, "OpenB");
  ASSERT_NE(openButton, nullptr);

  log_.answers = {second_};
  openButton->click();
  ASSERT_EQ(log_.choices.size(), 1);
  const FileChoice& choice = log_.choices[0];
  EXPECT_EQ(choice.kind, FileChoice::Kind::Open);
  EXPECT_EQ(choice.filter, "Подготовленный отчёт (*.fp3)");
  EXPECT_EQ(choice.defaultSuffix, "fp3");
  EXPECT_EQ(choice.folder, work_.filePath("first") + u'/');
  EXPECT_EQ(window.PageCount(), 3);
  ExpectCurrentFile(*host, second_);

  // A cancelled choice changes nothing; the context menu's Open is the same action.
  openButton->defaultAction()->trigger();
  ASSERT_EQ(log_.choices.size(), 2);
  EXPECT_EQ(log_.choices[1].folder, work_.filePath("second") + u'/');
  EXPECT_EQ(window.PageCount(), 3);
  ExpectCurrentFile(*host, second_);
}

// Save proposes the current file's name and folder and writes the pages to the chosen file,
// which does not become the current one.
TEST_F(AppPreviewMode, SaveKeepsTheCurrentFile) {
  std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
  PreviewWindow& window = *host->HookedPreviewForm();
  const QString copy = work_.filePath("second/copy.fp3");
  log_.answers = {copy};
  FindToolBarButton(window, "SaveB")->click();
  ASSERT_EQ(log_.choices.size(), 1);
  EXPECT_EQ(log_.choices[0].kind, FileChoice::Kind::Save);
  EXPECT_EQ(log_.choices[0].filter, "Подготовленный отчёт (*.fp3)");
  EXPECT_EQ(log_.choices[0].defaultSuffix, "fp3");
  EXPECT_EQ(log_.choices[0].folder, work_.filePath("first") + u'/');
  EXPECT_EQ(log_.choices[0].fileName, "a.fp3");
  ExpectCurrentFile(*host, first_);

  TfrxReport report;
  TfrxPreviewPages saved(report);
  ASSERT_TRUE(saved.LoadFromFile(copy, false));
  EXPECT_EQ(saved.Count(), 2);
}

// Every key of the window's key table, pressed on the page view as a person would, and keys that
// look alike but must do nothing.
TEST_F(AppPreviewMode, KeyTable) {
  struct Case {
    const char* label;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;  // "export", "mail", "open", "save", "close", "help", "full", ""
  };
  const Case cases[] = {
      {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, "export"},
      {"Ctrl+Shift+E", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, "export"},
      {"Ctrl+M", Qt::Key_M, Qt::ControlModifier, "mail"},
      {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "open"},
      {"Ctrl+Alt+O", Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, "open"},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "save"},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, "close"},
      {"Shift+Esc", Qt::Key_Escape, Qt::ShiftModifier, "close"},
      {"F1", Qt::Key_F1, Qt::NoModifier, "help"},
      {"F11", Qt::Key_F11, Qt::NoModifier, "full"},
      {"Ctrl+Esc", Qt::Key_Escape, Qt::ControlModifier, ""},
      {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, ""},
      {"Ctrl+F11", Qt::Key_F11, Qt::ControlModifier, ""},
      {"E", Qt::Key_E, Qt::NoModifier, ""},
      {"Alt+O", Qt::Key_O, Qt::AltModifier, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log_ = DesktopLog();
    std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
    PreviewWindow& window = *host->HookedPreviewForm();
    QAction* exportAction = FindToolBarButton(window, "ExportB")->defaultAction();
    QAction* mailAction = FindToolBarButton(window, "EmailB")->defaultAction();
    ASSERT_NE(exportAction, nullptr);
    ASSERT_NE(mailAction, nullptr);
    // The mail button stays disabled in this build; enabled here to see it clicked.
    mailAction->setEnabled(true);
    window.SetExportChooser([](TfrxCustomExportFilter&, ExportChoice&) { return false; });
    QSignalSpy exported(exportAction, &QAction::triggered);
    QSignalSpy mailed(mailAction, &QAction::triggered);

    QTest::keyClick(window.PageViewport(), c.key, c.modifiers);
    const QString expected = QString::fromLatin1(c.expected);
    EXPECT_EQ(exported.count(), expected == "export" ? 1 : 0);
    EXPECT_EQ(mailed.count(), expected == "mail" ? 1 : 0);
    const bool chose = expected == "open" || expected == "save";
    ASSERT_EQ(log_.choices.size(), chose ? 1 : 0);
    if (chose) {
      EXPECT_EQ(log_.choices[0].kind,
                expected == "open" ? FileChoice::Kind::Open : FileChoice::Kind::Save);
    }
    EXPECT_EQ(window.isVisible(), expected != "close");
    EXPECT_EQ(log_.errors.size(), expected == "help" ? 1 : 0);
    EXPECT_EQ(window.IsFullScreenMode(), expected == "full");
  }
}

// F1 opens the help file at the utility's topic with the desktop when it exists in the current
// folder, and otherwise says which file is missing.
TEST_F(AppPreviewMode, HelpKey) {
  ASSERT_TRUE(QDir::setCurrent(work_.path()));
  std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
  PreviewWindow& window = *host->HookedPreviewForm();
  QTest::keyClick(window.PageViewport(), Qt::Key_F1);
  ASSERT_EQ(log_.errors.size(), 1);
  EXPECT_EQ(log_.errors[0], "Файл справки не найден: \n" + work_.filePath("Help/ZarvelHelp.html"));
  EXPECT_TRUE(log_.opened.isEmpty());

  ASSERT_TRUE(QDir(work_.path()).mkpath("Help"));
  QFile help(work_.filePath("Help/ZarvelHelp.html"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  QTest::keyClick(window.PageViewport(), Qt::Key_F1);
  EXPECT_EQ(log_.errors.size(), 1);
  ASSERT_EQ(log_.opened.size(), 1);
  EXPECT_EQ(log_.opened[0].toLocalFile(), work_.filePath("Help/ZarvelHelp.html"));
  EXPECT_EQ(log_.opened[0].fragment(), "ZarvelHelp_Utility");
}

// F11 switches full screen on and off again.
TEST_F(AppPreviewMode, FullScreenKeyToggles) {
  std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
  PreviewWindow& window = *host->HookedPreviewForm();
  QTest::keyClick(window.PageViewport(), Qt::Key_F11);
  EXPECT_TRUE(window.IsFullScreenMode());
  QTest::keyClick(window.PageViewport(), Qt::Key_F11);
  EXPECT_FALSE(window.IsFullScreenMode());
}

// The position of the window closed last comes back at the next start, maximized too.
TEST_F(AppPreviewMode, WindowPositionSurvivesARestart) {
  {
    std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
    PreviewWindow& window = *host->HookedPreviewForm();
    window.move(40, 50);
    window.resize(520, 410);
    QTest::keyClick(window.PageViewport(), Qt::Key_Escape);
    ASSERT_FALSE(window.isVisible());
  }
  QFile store(config_.filePath("Zarvel Report Utility.ini"));
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  const QByteArray text = store.readAll();
  EXPECT_TRUE(text.contains("[Form4.TfrxPreviewForm]")) << text.toStdString();
  EXPECT_TRUE(text.contains("Maximized=0")) << text.toStdString();
  EXPECT_TRUE(text.contains("Visible=1")) << text.toStdString();
  {
    std::unique_ptr<TFRImportDataModule> host = OpenHost(first_);
    PreviewWindow& window = *host->HookedPreviewForm();
    EXPECT_EQ(window.pos(), QPoint(40, 50));
    EXPECT_EQ(window.size(), QSize(520, 410));
    EXPECT_FALSE(window.isMaximized());
    window.showMaximized();
    window.close();
  }
  {
    std::unique_ptr<TFRImportDataModule> host = OpenHost(second_);
    EXPECT_TRUE(host->HookedPreviewForm()->isMaximized());
  }
}

// A filter that presses Esc on the window while the export runs, as a person waiting would.
class EscapePressingFilter : public TfrxCustomExportFilter {
public:
  explicit EscapePressingFilter(QWidget& target) : FTarget(target) {}
  QString ClassName() const override { return "TEscapePressingFilter"; }
  QString DefaultExt() const override { return ".txt"; }
  QString Description() const override { return "Esc"; }
  bool Start() override { return true; }
  void StartPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::StartPage(page, index);
    ++Pages;
    if (index == 0) QTest::keyClick(&FTarget, Qt::Key_Escape);
  }
  void ExportObject(TfrxComponent&) override {}
  int Pages = 0;

private:
  QWidget& FTarget;
};

// Esc while the window is busy stops the work instead of closing the window.
TEST_F(AppPreviewMode, EscWhileBusyCancels) {
  const QString many = work_.filePath("many.fp3");
  WriteReport(many, 6);
  std::unique_ptr<TFRImportDataModule> host = OpenHost(many);
  PreviewWindow& window = *host->HookedPreviewForm();
  EscapePressingFilter filter(*window.PageViewport());
  window.SetExportChooser([&](TfrxCustomExportFilter&, ExportChoice& choice) {
    choice.FileName = work_.filePath("out.txt");
    return true;
  });
  window.ExportWith(filter);
  EXPECT_TRUE(window.isVisible());
  EXPECT_GE(filter.Pages, 1);
  EXPECT_LT(filter.Pages, 6);
  EXPECT_FALSE(window.IsBusy());
  QTest::keyClick(window.PageViewport(), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace zarvel
