#pragma once

#include <QByteArray>
#include <QHash>

#include <vector>

namespace zarvel::xls {

// Pictures of an Excel 97 workbook: the drawing records of each sheet (one picture shape anchored
// to a cell range per picture, each followed by its object record) and the drawing group of the
// workbook globals, which stores every distinct picture once.
class WorkbookPictures {
public:
  // Where a picture lies: from the top left corner of cell (firstRow, firstCol) to the top left
  // corner of cell (endRow, endCol), so it covers exactly the cells in between.
  struct Anchor {
    int firstRow = 0;
    int firstCol = 0;
    int endRow = 1;
    int endCol = 1;
    int picture = 0;  // as Add returned it
  };

  // The store index (from 1) of a PNG picture; the same bytes give the same index.
  int Add(const QByteArray& png);
  // The complete drawing and object records of one sheet for its pictures (none: nothing). Each
  // call makes the next sheet drawing of the workbook.
  QByteArray SheetRecords(const std::vector<Anchor>& pictures);
  // The drawing group records for the workbook globals, split into continue records where long;
  // empty when no sheet has a picture.
  QByteArray GroupRecords() const;

private:
  struct Drawing {
    int shapes;  // pictures, without the group shape
  };
  std::vector<QByteArray> FPictures;
  std::vector<int> FUses;
  QHash<QByteArray, int> FIndex;
  std::vector<Drawing> FDrawings;
};

}  // namespace zarvel::xls
