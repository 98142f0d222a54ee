#include "kit/ui/preview/preview_window.h"

#include "fp3/export_filter.h"
#include "fp3/preview_pages.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace zarvel {

// First cut: the interface only; the window's parts follow.
PreviewWindow::PreviewWindow(TfrxReport& report, TfrxPreviewPages& pages, QWidget* parent)
    : QMainWindow(parent), FReport(report), FPages(pages) {
  setObjectName(QStringLiteral("TfrxPreviewForm"));
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::Init() {}
bool PreviewWindow::LoadFromFile(const QString&) { return false; }
bool PreviewWindow::SaveToFile(const QString&) { return false; }
void PreviewWindow::Cancel() {
  if (FBusy) FTerminated = true;
}
void PreviewWindow::CloseOrCancel() {
  if (FBusy)
    Cancel();
  else
    close();
}
void PreviewWindow::ToggleFullScreen() {}
void PreviewWindow::SetKeyPreview(std::function<void(QKeyEvent&)> handler) {
  FKeyPreview = std::move(handler);
}
int PreviewWindow::CurrentPage() const { return 0; }
int PreviewWindow::PageCount() const { return 0; }
void PreviewWindow::GoToPage(int, double) {}
void PreviewWindow::First() {}
void PreviewWindow::Prior() {}
void PreviewWindow::Next() {}
void PreviewWindow::Last() {}
double PreviewWindow::Zoom() const { return 1; }
void PreviewWindow::SetZoom(double) {}
void PreviewWindow::ZoomIn() {}
void PreviewWindow::ZoomOut() {}
void PreviewWindow::ZoomToPageWidth() {}
void PreviewWindow::ZoomToWholePage() {}
bool PreviewWindow::FindText(const QString&, bool, bool, bool) { return false; }
bool PreviewWindow::Print() { return false; }
bool PreviewWindow::PrintTo(QPrinter&) { return false; }
bool PreviewWindow::ExportWith(TfrxCustomExportFilter&) { return false; }
QList<TfrxCustomExportFilter*> PreviewWindow::ExportMenuFilters() const { return FExportFilters; }
void PreviewWindow::SetExportChooser(ExportChooser chooser) { FExportChooser = std::move(chooser); }
void PreviewWindow::SetDesktopOpener(std::function<void(const QUrl&)> opener) {
  FDesktopOpener = std::move(opener);
}
void PreviewWindow::SetRePrepare(std::function<bool()> rePrepare) {
  FRePrepare = std::move(rePrepare);
}
QPoint PreviewWindow::PagePointToView(int, QPointF) const { return {}; }
QWidget* PreviewWindow::PageViewport() const { return nullptr; }
QString PreviewWindow::PageStatusText() const { return {}; }
QString PreviewWindow::HintStatusText() const { return {}; }

void PreviewWindow::closeEvent(QCloseEvent* event) {
  emit Closing();
  QMainWindow::closeEvent(event);
}
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  return QMainWindow::eventFilter(watched, event);
}
void PreviewWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMainWindow::contextMenuEvent(event);
}

}  // namespace zarvel
