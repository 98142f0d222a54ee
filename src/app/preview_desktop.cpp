/*
 * Fills the hooks of PreviewDesktop with real Qt dialogs and the desktop's document opener. One
 * function serves both Open and Save, and blocks until the user has finished with the dialog.
 */
#include "app/preview_desktop.h"

#include "kit/ui/ui_texts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace zarvel {

namespace {

QString ChooseWithDialog(QWidget* parent, const FileChoice& choice) {
  QFileDialog dialog(parent);
  dialog.setNameFilter(choice.filter);
  dialog.setDefaultSuffix(choice.defaultSuffix);
  if (!choice.folder.isEmpty()) dialog.setDirectory(choice.folder);
  if (choice.kind == FileChoice::Kind::Open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    // Qt's save dialog asks before overwriting unless told not to.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet, which ExistingFile would refuse.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!choice.fileName.isEmpty()) dialog.selectFile(choice.fileName);
  }
  // Cancelling and an accepted dialog without a selection both give an empty string, so callers
  // need one test.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace

PreviewDesktop SessionDesktop() {
  PreviewDesktop desktop;
  desktop.ChooseFile = ChooseWithDialog;
  desktop.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  desktop.ShowError = [](QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, UiText(u"clError"), message);
  };
  return desktop;
}

}  // namespace zarvel
