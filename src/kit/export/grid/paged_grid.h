#pragma once

#include "kit/export/grid/grid_layout.h"
#include "kit/export/grid/grid_object.h"

#include <QTemporaryFile>

#include <memory>
#include <span>
#include <vector>

namespace zarvel::grid {

// One placed object as a writer receives it: cell position on its sheet and the object.
struct GridCell {
  int row = 0;
  int col = 0;
  int rowSpan = 1;
  int colSpan = 1;
  const GridObject* object = nullptr;
};

// Receives the laid-out sheets, row by row in increasing order.
class GridSink {
public:
  virtual ~GridSink() = default;
  // A new sheet with its column widths in pixels (index from 0).
  virtual void BeginSheet(int sheet, std::span<const double> columnWidths) = 0;
  // The rows of report page `page` start at `firstRow` of the current sheet.
  virtual void BeginPage(int page, int firstRow) {
    (void)page;
    (void)firstRow;
  }
  // Row `row` of the current sheet (height in pixels) with the cells that start in it; merged
  // cells are given once, at their top left cell.
  virtual void Row(int row, double height, std::span<const GridCell> cells) = 0;
  virtual void EndSheet() {}
};

// How pages are spread over sheets.
struct SheetRules {
  int pagesPerSheet = 0;  // at most this many pages per sheet; <= 0 = no limit
  int maxRows = 1048576;  // rows of one sheet; a cut falls on the last page boundary inside it
};

// The grid of a whole report: pages arrive one at a time and go to a temporary file, so memory
// does not grow with the report; each sheet's columns are the union of its pages' columns, and
// Finish lays the pages out on them and hands the rows to a sink. Closed sheets go to a second
// temporary file, so not even an index of pages or sheets is held.
class PagedGrid {
public:
  PagedGrid(const GridOptions& options, const SheetRules& rules);
  ~PagedGrid();
  PagedGrid(const PagedGrid&) = delete;
  PagedGrid& operator=(const PagedGrid&) = delete;

  // Adds report page `page`'s objects (rectangles relative to the page). Raises Exception when
  // the temporary file cannot be written.
  void AddPage(int page, const std::vector<GridObject>& objects);
  // Lays out every sheet and streams its rows to `sink`. No page may be added afterwards; calling
  // it again streams the same rows again (for formats that need a counting pass first).
  void Finish(GridSink& sink);
  int PageCount() const { return FPageCount; }

private:
  void CloseSheet();

  GridOptions FOptions;
  SheetRules FRules;
  // Pages in order: the report page's number and its objects.
  std::unique_ptr<QTemporaryFile> FSpool;
  // Sheets in order: how many of the spooled pages they take and their column edges.
  std::unique_ptr<QTemporaryFile> FSheetSpool;
  int FPageCount = 0;
  int FSheetCount = 0;
  int FOpenPages = 0;  // of the sheet being filled
  int FOpenRows = 0;
  QByteArray FRecord;  // the spool record being written or read, kept for its capacity
  EdgeSet FOpenEdges;
};

}  // namespace zarvel::grid
