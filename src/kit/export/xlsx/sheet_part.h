#pragma once

#include "kit/export/xlsx/drawing_part.h"
#include "kit/export/xlsx/spool.h"

#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace zarvel::xlsx {

// One worksheet (xl/worksheets/sheetN.xml) written as its rows come: the cells go to the sheet's
// temporary file at once, merged ranges, links and pictures to temporary files of their own, and
// Finish puts them after the cells in the order the format wants, each list headed by its exact
// count. Memory does not grow with the sheet.
class SheetPart {
public:
  // Files are made in `folder`, named after the sheet's number (from 1). `columnWidths` in
  // pixels; the first sheet is the one selected when the workbook opens.
  SheetPart(const QString& folder, int number, std::span<const double> columnWidths,
            bool gridLines);

  // Starts row `row` (from 0, increasing), `height` pixels high. Cells then go into it in
  // increasing column order.
  void BeginRow(int row, double height);
  // Cells of the current row; `format` as the workbook's style table gave it. A number that is
  // not finite becomes a blank; a text keeps the first 32,767 characters a cell can hold.
  void Number(int col, int format, double value);
  void Text(int col, int format, QStringView text);
  void Blank(int col, int format);
  // Merges the cells of rows first..last and columns first..last (inclusive).
  void Merge(int firstRow, int firstCol, int lastRow, int lastCol);
  // Makes cell (row, col) lead to an address outside the workbook; false, and nothing done, once
  // the sheet has as many links as a sheet may hold.
  bool Link(int row, int col, QStringView url);
  // Shows picture `media` of the workbook at the top left corner of cell (row, col).
  void Picture(int row, int col, QSizeF size, int media);
  // A page break above row `row`; a sheet keeps the first 1,023.
  void Break(int row);

  struct Files {
    QString sheet, sheetRelations;      // relations empty: the sheet has no links or pictures
    QString drawing, drawingRelations;  // empty: no pictures
  };
  // Completes the sheet's parts.
  Files Finish();

private:
  void Cell(int col, int format);
  Spool& Relations();  // made at the first link or at the drawing

  QString FFolder;
  int FNumber;
  Spool FSheet;
  std::optional<Spool> FMerges, FLinks, FRelations;
  std::optional<DrawingPart> FDrawing;
  qint64 FMergeCount = 0;
  int FLinkCount = 0;
  std::vector<int> FBreaks;
  QByteArray FRowRef;  // the current row's number as cell references end with it
  bool FRowOpen = false;
};

}  // namespace zarvel::xlsx
