#pragma once

#include "kit/ui/preview/preview_window.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace zarvel {

// Asks for an export's file and pages: a file name with a browse button (a save dialog filtered
// to the format's extension, asking before overwriting) and all pages, the current page or a page
// list. OK is refused while the file name is empty or the page list is no list.
class ExportDialog : public QDialog {
  Q_OBJECT

public:
  // `proposed`: the file name shown first; `pageCount` and `currentPage` (1-based) for the list.
  ExportDialog(const QString& description, const QString& extension, const QString& proposed,
               int pageCount, int currentPage, QWidget* parent = nullptr);
  ExportChoice Choice() const;

  void accept() override;

private:
  void Browse();

  QString FExtension;
  QString FDescription;
  int FPageCount;
  int FCurrentPage;
  QLineEdit* FFile;
  QRadioButton* FAll;
  QRadioButton* FCurrent;
  QRadioButton* FList;
  QLineEdit* FPages;
};

}  // namespace zarvel
