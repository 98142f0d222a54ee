// Preview mode of the report host: the preview window with the host's hooks (Open, Save, keys,
// current file, window position).

#include "app/info/info_report.h"
#include "app/report_host.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "kit/platform/settings_store.h"
#include "kit/ui/preview/preview_window.h"
#include "kit/ui/ui_texts.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <cstdio>

namespace zarvel {

namespace {

// The folder part of a path, up to and including its last "/"; empty when it has none.
QString FolderPart(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

// The name part of a path, after its last "/".
QString NamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The running executable's path with its extension replaced by ".fp3" (appended when it has none).
QString ExecutableReportName() {
  const QString path = QCoreApplication::applicationFilePath();
  return path.left(path.size() - FileExtension(path).size()) + QStringLiteral(".fp3");
}

FileChoice Fp3Choice(FileChoice::Kind kind) {
  FileChoice choice;
  choice.kind = kind;
  choice.filter = UiText(u"clFP3files") + QStringLiteral(" (*.fp3)");
  choice.defaultSuffix = QStringLiteral("fp3");
  return choice;
}

// Hands the button's action to `handler`: the window's own handler of it no longer runs. The
// context menu holds the same action, so it reaches `handler` too.
void HookButton(QWidget& window, const QString& buttonName, std::function<void()> handler) {
  QToolButton* button = FindToolBarButton(window, buttonName);
  QAction* action = button ? button->defaultAction() : nullptr;
  if (!action) return;
  QObject::disconnect(action, &QAction::triggered, &window, nullptr);
  QObject::connect(action, &QAction::triggered, &window,
                   [handler = std::move(handler)] { handler(); });
}

// ZARVEL_SHOW_AND_CLOSE: once the window is on the screen, the program writes two lines to
// standard output, "caption: " with the window caption and "pages: " with the number of pages
// shown, saves what the screen shows of the window as a PNG when the variable names a file, and
// closes the window through its ordinary close (so its position is stored). For runs of the real
// program by tests and scripts.
void ScheduleShowAndClose(PreviewWindow& window) {
  if (!qEnvironmentVariableIsSet("ZARVEL_SHOW_AND_CLOSE")) return;
  const QString pngFile = qEnvironmentVariable("ZARVEL_SHOW_AND_CLOSE");
  QTimer::singleShot(0, &window, [&window, pngFile] {
    QWindow* handle = window.windowHandle();
    QDeadlineTimer deadline(5000);
    while (handle && !handle->isExposed() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    if (!pngFile.isEmpty() && handle && handle->screen())
      handle->screen()->grabWindow(window.winId()).save(pngFile, "PNG");
    std::printf("caption: %s\npages: %d\n", window.windowTitle().toUtf8().constData(),
                window.PageCount());
    std::fflush(stdout);
    window.close();
  });
}

const QString kMaximized = QStringLiteral("Maximized");

}  // namespace

QToolButton* FindToolBarButton(QWidget& form, const QString& buttonName) {
  const QList<QToolBar*> toolBars = form.findChildren<QToolBar*>();
  if (toolBars.isEmpty()) return nullptr;
  for (QToolButton* button : toolBars.constFirst()->findChildren<QToolButton*>())
    if (button->objectName() == buttonName) return button;
  return nullptr;
}

QString WindowPositionSection(const QString& className) {
  return QStringLiteral("Form4.") + className;
}

void TFRImportDataModule::StartPreview(const QString& FileFP3) {
  if (!OpenPreview(FileFP3)) return;
  ScheduleShowAndClose(*FPreviewForm);
  QApplication::exec();
}

bool TFRImportDataModule::OpenPreview(const QString& FileFP3) {
  QString fileName = FileFP3;
  bool loaded = false;
  if (!fileName.isEmpty()) {
    fileName = QFileInfo(fileName).absoluteFilePath();
    loaded = FPreviewPages->LoadFromFile(fileName, false);
  } else {
    loaded = BuildInfoPages(*FPreviewPages);
    fileName = ExecutableReportName();
  }
  if (!loaded) return false;

  // Qt sends no help requests through the application object, so there is no help hook to set:
  // the only help of this mode is F1 in the key handler.
  FPreviewForm = std::make_unique<PreviewWindow>(*FReport, *FPreviewPages);
  PreviewWindow& window = *FPreviewForm;
  HookButton(window, QStringLiteral("OpenB"), [this] { rEzozirPreviewFormOnOpenB(); });
  HookButton(window, QStringLiteral("SaveB"), [this] { rEzozirPreviewFormOnSaveB(); });
  window.SetKeyPreview([this](QKeyEvent& key) { rEzozirFormKeyDown(key); });
  QObject::connect(&window, &PreviewWindow::Closing, &window,
                   [this, &window] { rEzozirClosePreview(&window); });
  SetReportFileNameAndExportDefaulPath(fileName);
  window.Init();
  // A top-level Qt window always has its own task-bar entry.
  RestorePreviewPosition(window);
  return true;
}

void TFRImportDataModule::SetReportFileNameAndExportDefaulPath(const QString& AFileName) {
  if (AFileName.isEmpty()) return;
  if (FPreviewForm) FPreviewForm->setWindowTitle(AFileName);
  FReportFileName = AFileName;
  for (const auto& filter : frxExports) {
    if (!filter) continue;
    filter->SetDefaultPath(FolderPart(AFileName));
    filter->SetFileName(QString());
  }
}

void TFRImportDataModule::rEzozirPreviewFormOnOpenB() {
  // A busy window loads nothing, so the file would become current without being shown.
  if (!FPreviewForm || FPreviewForm->IsBusy()) return;
  FileChoice choice = Fp3Choice(FileChoice::Kind::Open);
  choice.folder = FolderPart(FReportFileName);
  const QString chosen = FDesktop.ChooseFile(FPreviewForm.get(), choice);
  if (chosen.isEmpty()) return;
  // The chosen file becomes the current one even when it cannot be loaded: the window has shown
  // why, and the caption names the file the user asked for.
  FPreviewForm->LoadFromFile(chosen);
  SetReportFileNameAndExportDefaulPath(chosen);
}

void TFRImportDataModule::rEzozirPreviewFormOnSaveB() {
  if (!FPreviewForm || FPreviewForm->IsBusy()) return;
  FileChoice choice = Fp3Choice(FileChoice::Kind::Save);
  choice.folder = FolderPart(FReportFileName);
  choice.fileName = NamePart(FReportFileName);
  const QString chosen = FDesktop.ChooseFile(FPreviewForm.get(), choice);
  if (!chosen.isEmpty()) FPreviewForm->SaveToFile(chosen);
}

void TFRImportDataModule::rEzozirFormKeyDown(QKeyEvent& Key) {
  if (!FPreviewForm) return;
  if (Key.modifiers().testFlag(Qt::ControlModifier)) {
    switch (Key.key()) {
      case Qt::Key_E: ClickToolBarButton(QStringLiteral("ExportB")); break;
      case Qt::Key_M: ClickToolBarButton(QStringLiteral("EmailB")); break;
      case Qt::Key_O: rEzozirPreviewFormOnOpenB(); break;
      case Qt::Key_S: rEzozirPreviewFormOnSaveB(); break;
      default: break;
    }
    return;
  }
  switch (Key.key()) {
    case Qt::Key_Escape: FPreviewForm->CloseOrCancel(); break;
    case Qt::Key_F1: ShowPreviewHelp(); break;
    case Qt::Key_F11: FPreviewForm->ToggleFullScreen(); break;
    default: break;
  }
}

void TFRImportDataModule::ClickToolBarButton(const QString& buttonName) {
  if (QToolButton* button = FindToolBarButton(*FPreviewForm, buttonName)) button->click();
}

void TFRImportDataModule::ShowPreviewHelp() {
  const QFileInfo help(HelpFileName());
  if (!help.isFile()) {
    FDesktop.ShowError(FPreviewForm.get(), UiText(u"clHelpNotFound").arg(help.absoluteFilePath()));
    return;
  }
  QUrl topic = QUrl::fromLocalFile(help.absoluteFilePath());
  topic.setFragment(QStringLiteral("ZarvelHelp_Utility"));
  FDesktop.OpenUrl(topic);
}

void TFRImportDataModule::rEzozirClosePreview(QObject* Sender) {
  const auto* window = qobject_cast<QWidget*>(Sender);
  if (!window || !window->isWindow()) return;
  SettingsStore store(FReport->IniFile());
  const QString section = WindowPositionSection(window->objectName());
  store.WriteInteger(section, QStringLiteral("Left"), window->x());
  store.WriteInteger(section, QStringLiteral("Top"), window->y());
  store.WriteInteger(section, QStringLiteral("Width"), window->width());
  store.WriteInteger(section, QStringLiteral("Height"), window->height());
  store.WriteBool(section, kMaximized, window->isMaximized());
  store.WriteBool(section, QStringLiteral("Visible"), window->isVisible());
  // Qt windows are never docked into another window.
  store.WriteString(section, QStringLiteral("Dock4"), QString());
  store.Sync();
}

void TFRImportDataModule::RestorePreviewPosition(QWidget& window) {
  const SettingsStore store(FReport->IniFile());
  const QString section = WindowPositionSection(window.objectName());
  if (store.ReadBool(section, kMaximized, false)) {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  } else {
    window.move(store.ReadInteger(section, QStringLiteral("Left"), window.x()),
                store.ReadInteger(section, QStringLiteral("Top"), window.y()));
    window.resize(store.ReadInteger(section, QStringLiteral("Width"), window.width()),
                  store.ReadInteger(section, QStringLiteral("Height"), window.height()));
  }
  // The main window is shown whatever "Visible" says, as the application's message loop shows
  // its main window: a hidden one would leave the program running with nothing to close.
  window.show();
}

}  // namespace zarvel
