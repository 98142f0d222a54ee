/*
 * Builds the export dialog and turns its fields into an ExportChoice. The typed file name and the
 * chosen page range stay in the widgets until Choice reads them, so it can be called at any time
 * and reflects what is shown then. Browse only fills the file name field. OK runs accept, which
 * checks the same Choice the caller will read afterwards and closes the dialog only when it
 * passes; Cancel rejects without a check.
 */
#include "kit/ui/preview/export_dialog.h"

#include "base/exception.h"
#include "fp3/export_walk.h"
#include "kit/ui/ui_texts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zarvel {

ExportDialog::ExportDialog(const QString& description, const QString& extension,
                           const QString& proposed, int pageCount, int currentPage, QWidget* parent)
    : QDialog(parent),
      FExtension(extension),
      FDescription(description),
      FPageCount(pageCount),
      FCurrentPage(currentPage),
      FFile(new QLineEdit(proposed, this)),
      FAll(new QRadioButton(UiText(u"clAllPages"), this)),
      FCurrent(new QRadioButton(UiText(u"clCurrentPage"), this)),
      FList(new QRadioButton(UiText(u"clPageNumbers"), this)),
      FPages(new QLineEdit(this)) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(UiText(u"clExportTo").arg(description));
  FFile->setObjectName(QStringLiteral("ExportFileName"));
  FPages->setObjectName(QStringLiteral("ExportPageNumbers"));
  FPages->setToolTip(UiText(u"clPageNumbersHint"));
  FAll->setChecked(true);

  auto* browse = new QPushButton(UiText(u"clBrowse"), this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(UiText(u"clFileName"), this));
  fileRow->addWidget(FFile, 1);
  fileRow->addWidget(browse);

  auto* range = new QGroupBox(UiText(u"clPageRange"), this);
  auto* rangeLayout = new QGridLayout(range);
  // The layout moves the three radio buttons into the group box, and sharing that parent is what
  // makes them exclude one another.
  rangeLayout->addWidget(FAll, 0, 0);
  rangeLayout->addWidget(FCurrent, 1, 0);
  rangeLayout->addWidget(FList, 2, 0);
  rangeLayout->addWidget(FPages, 2, 1);
  rangeLayout->addWidget(new QLabel(UiText(u"clPageNumbersHint"), range), 3, 0, 1, 2);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(UiText(u"clOk"), QDialogButtonBox::AcceptRole);
  buttons->addButton(UiText(u"clCancel"), QDialogButtonBox::RejectRole);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addWidget(range);
  layout->addWidget(buttons);

  connect(browse, &QPushButton::clicked, this, &ExportDialog::Browse);
  connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
  // Typing page numbers selects the list option, so the typed text is not ignored. textEdited
  // fires for user input only, not for setText.
  connect(FPages, &QLineEdit::textEdited, this, [this] { FList->setChecked(true); });
}

void ExportDialog::Browse() {
  // The extension carries its own dot: "PDF file" and ".pdf" give the filter "PDF file (*.pdf)".
  const QString filter = FExtension.isEmpty()
                             ? UiText(u"clAllFiles") + QStringLiteral(" (*)")
                             : QStringLiteral("%1 (*%2)").arg(FDescription, FExtension);
  QString name = QFileDialog::getSaveFileName(this, windowTitle(), FFile->text(), filter);
  if (name.isEmpty()) return;
  if (!FExtension.isEmpty() && !name.endsWith(FExtension, Qt::CaseInsensitive)) name += FExtension;
  FFile->setText(name);
}

// PageNumbers is left as constructed for all pages, holds one number such as "3" for the current
// page, and otherwise the trimmed list text.
ExportChoice ExportDialog::Choice() const {
  ExportChoice choice;
  choice.FileName = FFile->text().trimmed();
  if (FCurrent->isChecked())
    choice.PageNumbers = QString::number(FCurrentPage);
  else if (FList->isChecked())
    choice.PageNumbers = FPages->text().trimmed();
  return choice;
}

void ExportDialog::accept() {
  const ExportChoice choice = Choice();
  if (choice.FileName.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), UiText(u"clNoFileName"));
    return;
  }
  // Parse is called only for its exception: the result is dropped, and on failure its message is
  // shown and the dialog stays open with the input kept.
  try {
    TfrxPageSelection::Parse(choice.PageNumbers, FPageCount);
  } catch (const Exception& error) {
    QMessageBox::warning(this, windowTitle(), error.Message());
    return;
  }
  QDialog::accept();
}

}  // namespace zarvel
