#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace zarvel {

// A file the preview's Open or Save asks the user for.
struct FileChoice {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  QString filter;         // in Qt's form, "Text (*.fp3)"
  QString defaultSuffix;  // added to a typed name without extension, without its dot
  QString folder;         // initial folder; empty leaves the dialog's own
  QString fileName;       // proposed name (Save only), without folder
};

// What preview mode asks of the desktop. The real ones show dialogs and start programs; tests
// put in their own.
struct PreviewDesktop {
  // The chosen file (an absolute path), or empty when the user cancelled. Open asks for an
  // existing file; Save asks before overwriting one.
  std::function<QString(QWidget* parent, const FileChoice& choice)> ChooseFile;
  // Opens a document with the desktop's program for it; false when none could be started.
  std::function<bool(const QUrl& url)> OpenUrl;
  // An error box with the kit's error caption.
  std::function<void(QWidget* parent, const QString& message)> ShowError;
};

// The desktop of a running session: QFileDialog, QDesktopServices and QMessageBox.
PreviewDesktop SessionDesktop();

}  // namespace zarvel
