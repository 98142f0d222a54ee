#pragma once

#include "kit/export/xls_records.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <vector>

namespace zarvel::xls {

// Pictures of an Excel 97 workbook: the drawing records of each sheet (one picture shape anchored
// to a cell range per picture, each followed by its object record) and the drawing group of the
// workbook globals, which stores every distinct picture once. The pictures wait for the drawing
// group in a spill file, so memory does not grow with them.
class WorkbookPictures {
public:
  // Raises Exception when `spillFile` cannot be created.
  explicit WorkbookPictures(const QString& spillFile);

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
  // The size in bytes of the drawing group records; 0 when no sheet has a picture.
  qint64 GroupSize() const;
  // Writes the drawing group records for the workbook globals, split into continue records where
  // long; nothing when no sheet has a picture. No picture may be added afterwards.
  bool WriteGroup(const ChunkWriter& write);

private:
  struct Drawing {
    int shapes;        // pictures, without the group shape
    int firstCluster;  // of the blocks of shape ids the drawing takes, one after another
  };
  struct Stored {
    QByteArray uid;
    quint32 blipSize;  // of its picture record in the spill file
    quint32 uses;
  };
  QByteArray GroupHead() const;

  QFile FFile;
  std::vector<Stored> FPictures;
  QHash<QByteArray, int> FIndex;  // by the picture's SHA-256
  qint64 FStoreSize = 0;          // of the picture store's records
  std::vector<Drawing> FDrawings;
  int FNextCluster = 1;  // ids below the first block are never a shape's
};

}  // namespace zarvel::xls
