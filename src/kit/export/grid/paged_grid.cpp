#include "kit/export/grid/paged_grid.h"

#include "base/exception.h"
#include "kit/export/grid/object_spool.h"

namespace zarvel::grid {

PagedGrid::PagedGrid(const GridOptions& options, const SheetRules& rules)
    : FOptions(options), FRules(rules), FOpenEdges(options.inaccuracy) {
  if (FRules.maxRows < 1) FRules.maxRows = 1;
}

PagedGrid::~PagedGrid() = default;

void PagedGrid::AddPage(int page, std::vector<GridObject> objects) {
  if (!FSpool) {
    FSpool = std::make_unique<QTemporaryFile>();
    if (!FSpool->open())
      throw Exception(QStringLiteral("Cannot create a temporary file for the export"));
  }
  const int rows = static_cast<int>(LayoutRows(objects, FOptions).tops.size());
  // A new sheet when this page would pass the page or row limit of the open one.
  bool full =
      FOpen.pageCount > 0 &&
      ((FRules.pagesPerSheet > 0 && static_cast<int>(FOpen.pageCount) >= FRules.pagesPerSheet) ||
       FOpen.rows + rows > FRules.maxRows);
  if (full) CloseSheet();

  // One write per page: the spool's device pays per call, not per byte.
  FPageBytes.clear();
  AppendObjects(objects, FPageBytes);
  PageEntry entry{page, FSpool->pos(), FPageBytes.size(), rows};
  if (FSpool->write(FPageBytes) != FPageBytes.size())
    throw Exception(QStringLiteral("Cannot write the export's temporary file: ") +
                    FSpool->errorString());
  for (double x : PageColumnEdges(objects, FOptions.inaccuracy)) FOpenEdges.Add(x);
  if (FOpen.pageCount == 0) FOpen.firstPage = FPages.size();
  FPages.push_back(entry);
  ++FOpen.pageCount;
  FOpen.rows += rows;
}

void PagedGrid::CloseSheet() {
  if (FOpen.pageCount == 0) return;
  FOpen.edges = FOpenEdges.Edges();
  FSheets.push_back(std::move(FOpen));
  FOpen = Sheet{FPages.size(), 0, 0, {}};
  FOpenEdges.Clear();
}

std::vector<GridObject> PagedGrid::ReadPage(const PageEntry& entry) {
  FPageBytes.resize(entry.size);
  if (!FSpool->seek(entry.offset) || FSpool->read(FPageBytes.data(), entry.size) != entry.size)
    throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
  return ReadObjects(FPageBytes);
}

void PagedGrid::Finish(GridSink& sink) {
  CloseSheet();
  if (FSpool) FSpool->flush();
  int sheetIndex = 0;
  std::vector<GridCell> rowCells;
  for (const Sheet& sheet : FSheets) {
    std::vector<double> widths;
    for (std::size_t i = 0; i + 1 < sheet.edges.size(); ++i)
      widths.push_back(sheet.edges[i + 1] - sheet.edges[i]);
    // A page taller than the row limit continues on further sheets with the same columns.
    int row = 0;
    sink.BeginSheet(sheetIndex++, widths);
    for (std::size_t p = sheet.firstPage; p < sheet.firstPage + sheet.pageCount; ++p) {
      const PageEntry& entry = FPages[p];
      std::vector<GridObject> objects = ReadPage(entry);
      PageGrid grid = LayoutPage(objects, sheet.edges, FOptions);
      sink.BeginPage(entry.page, row);
      std::size_t next = 0;
      for (int r = 0; r < static_cast<int>(grid.rowHeights.size()); ++r) {
        if (row >= FRules.maxRows) {
          sink.EndSheet();
          sink.BeginSheet(sheetIndex++, widths);
          row = 0;
        }
        rowCells.clear();
        for (; next < grid.cells.size() && grid.cells[next].row == r; ++next) {
          const PlacedCell& c = grid.cells[next];
          int span = std::min(c.rowSpan, FRules.maxRows - row);
          rowCells.push_back({row, c.col, span, c.colSpan, &grid.ObjectOf(c, objects)});
        }
        sink.Row(row, grid.rowHeights[r], rowCells);
        ++row;
      }
    }
    sink.EndSheet();
  }
}

}  // namespace zarvel::grid
