#include "kit/export/grid/paged_grid.h"

#include "base/exception.h"
#include "kit/export/grid/object_spool.h"

#include <QDataStream>

#include <cstring>

#include <utility>

namespace zarvel::grid {

namespace {

std::unique_ptr<QTemporaryFile> NewSpool() {
  auto spool = std::make_unique<QTemporaryFile>();
  if (!spool->open())
    throw Exception(QStringLiteral("Cannot create a temporary file for the export"));
  return spool;
}

void CheckWritten(const QDataStream& s, const QTemporaryFile& file) {
  if (s.status() != QDataStream::Ok)
    throw Exception(QStringLiteral("Cannot write the export's temporary file: ") +
                    file.errorString());
}

void CheckRead(const QDataStream& s) {
  if (s.status() != QDataStream::Ok)
    throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
}

// A closed sheet in its spool: how many of the spooled pages it takes, then its column edges.
void WriteSheet(QDataStream& out, int pageCount, const std::vector<double>& edges) {
  out << qint32(pageCount) << quint32(edges.size());
  for (const double x : edges) out << x;
}

std::pair<int, std::vector<double>> ReadSheet(QDataStream& in) {
  qint32 pageCount = 0;
  quint32 count = 0;
  in >> pageCount >> count;
  CheckRead(in);
  std::vector<double> edges(count);
  for (double& x : edges) in >> x;
  CheckRead(in);
  return {pageCount, std::move(edges)};
}

// A page in its spool: this header, then the page's objects in their spooled form.
struct PageHeader {
  qint32 page;
  qint32 size;  // bytes of the objects
};

void ReadExactly(QIODevice& device, char* data, qint64 size) {
  if (device.read(data, size) != size)
    throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
}

}  // namespace

PagedGrid::PagedGrid(const GridOptions& options, const SheetRules& rules)
    : FOptions(options), FRules(rules), FOpenEdges(options.inaccuracy) {
  if (FRules.maxRows < 1) FRules.maxRows = 1;
}

PagedGrid::~PagedGrid() = default;

void PagedGrid::AddPage(int page, std::vector<GridObject> objects) {
  if (!FSpool) {
    FSpool = NewSpool();
    FSheetSpool = NewSpool();
  }
  const int rows = static_cast<int>(LayoutRows(objects, FOptions).tops.size());
  // A new sheet when this page would pass the page or row limit of the open one.
  bool full = FOpenPages > 0 && ((FRules.pagesPerSheet > 0 && FOpenPages >= FRules.pagesPerSheet) ||
                                 FOpenRows + rows > FRules.maxRows);
  if (full) CloseSheet();

  // One write per page: the spool's device pays per call, not per byte.
  FPageBytes.resize(sizeof(PageHeader));
  AppendObjects(objects, FPageBytes);
  const PageHeader header{page, static_cast<qint32>(FPageBytes.size() - sizeof(PageHeader))};
  std::memcpy(FPageBytes.data(), &header, sizeof header);
  if (FSpool->write(FPageBytes) != FPageBytes.size())
    throw Exception(QStringLiteral("Cannot write the export's temporary file: ") +
                    FSpool->errorString());
  for (double x : PageColumnEdges(objects, FOptions.inaccuracy)) FOpenEdges.Add(x);
  ++FPageCount;
  ++FOpenPages;
  FOpenRows += rows;
}

void PagedGrid::CloseSheet() {
  if (FOpenPages == 0) return;
  QDataStream out(FSheetSpool.get());
  WriteSheet(out, FOpenPages, FOpenEdges.Edges());
  CheckWritten(out, *FSheetSpool);
  ++FSheetCount;
  FOpenPages = 0;
  FOpenRows = 0;
  FOpenEdges.Clear();
}

void PagedGrid::Finish(GridSink& sink) {
  CloseSheet();
  if (!FSpool) return;
  if (!FSpool->flush() || !FSheetSpool->flush() || !FSpool->seek(0) || !FSheetSpool->seek(0))
    throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
  QDataStream sheets(FSheetSpool.get());
  int sheetIndex = 0;
  std::vector<GridCell> rowCells;
  for (int s = 0; s < FSheetCount; ++s) {
    const auto [pageCount, edges] = ReadSheet(sheets);
    std::vector<double> widths;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) widths.push_back(edges[i + 1] - edges[i]);
    // A page taller than the row limit continues on further sheets with the same columns.
    int row = 0;
    sink.BeginSheet(sheetIndex++, widths);
    for (int p = 0; p < pageCount; ++p) {
      PageHeader header{};
      ReadExactly(*FSpool, reinterpret_cast<char*>(&header), sizeof header);
      FPageBytes.resize(header.size);
      ReadExactly(*FSpool, FPageBytes.data(), header.size);
      const std::vector<GridObject> objects = ReadObjects(FPageBytes);
      PageGrid grid = LayoutPage(objects, edges, FOptions);
      sink.BeginPage(header.page, row);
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
