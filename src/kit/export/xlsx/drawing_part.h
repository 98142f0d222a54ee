#pragma once

#include "kit/export/xlsx/spool.h"

#include <QSizeF>
#include <QString>

namespace zarvel::xlsx {

// The pictures of one sheet (xl/drawings/drawingN.xml and its relationships): an anchor per
// picture shown, at the top left corner of its cell and sized in pixels, written to its
// temporary files as it comes, so memory does not grow with the pictures.
class DrawingPart {
public:
  // The part's files are made in `folder`, named after sheet `sheet` (from 1).
  DrawingPart(const QString& folder, int sheet);

  // Shows picture `media` of the workbook at cell (row, col), `size` pixels large.
  void Add(int row, int col, QSizeF size, int media);
  // Completes both files. The drawing's path, then its relationships'.
  std::pair<QString, QString> Finish();

private:
  Spool FAnchors;
  Spool FRelations;
  int FPictures = 0;
};

}  // namespace zarvel::xlsx
