#include "kit/export/grid/paged_grid.h"

#include "base/exception.h"
#include "kit/export/grid/object_spool.h"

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

// A record of a spool: this header, then `size` bytes: a page's rows and objects in their
// spooled form (`number` the report page's own), or a closed sheet's column edges (`number` how
// many of the spooled pages it takes).
struct RecordHeader {
  qint32 number;
  qint32 size;
};

// Writes `bytes` as one record: its first sizeof(RecordHeader) bytes are kept for the header.
// One write a record, as the spool's device pays per call, not per byte.
void WriteRecord(QIODevice& spool, QByteArray& bytes, int number) {
  const RecordHeader header{number, static_cast<qint32>(bytes.size() - sizeof(RecordHeader))};
  std::memcpy(bytes.data(), &header, sizeof header);
  if (spool.write(bytes) != bytes.size())
    throw Exception(QStringLiteral("Cannot write the export's temporary file: ") +
                    spool.errorString());
}

// Reads the next record's bytes into `bytes` and returns its number.
int ReadRecord(QIODevice& spool, QByteArray& bytes) {
  RecordHeader header{};
  const auto readExactly = [&spool](char* data, qint64 size) {
    if (size < 0 || spool.read(data, size) != size) CannotReadBack();
  };
  readExactly(reinterpret_cast<char*>(&header), sizeof header);
  bytes.resize(header.size < 0 ? 0 : header.size);
  readExactly(bytes.data(), header.size);
  return header.number;
}

}  // namespace

PagedGrid::PagedGrid(const GridOptions& options, const SheetRules& rules)
    : FOptions(options), FRules(rules), FOpenEdges(options.inaccuracy) {
  // With a limit of 0, Finish would open a new sheet before each row and cut row spans to 0.
  if (FRules.maxRows < 1) FRules.maxRows = 1;
}

PagedGrid::~PagedGrid() = default;

void PagedGrid::AddPage(int page, const std::vector<GridObject>& objects) {
  if (!FSpool) {
    FSpool = NewSpool();
    FSheetSpool = NewSpool();
  }
  const RowLayout layout = LayoutRows(objects, FOptions);
  const int rows = static_cast<int>(layout.tops.size());
  // A new sheet when this page would pass the page or row limit of the open one.
  bool full = FOpenPages > 0 && ((FRules.pagesPerSheet > 0 && FOpenPages >= FRules.pagesPerSheet) ||
                                 FOpenRows + rows > FRules.maxRows);
  if (full) CloseSheet();

  FRecord.resize(sizeof(RecordHeader));
  AppendRows(layout, FRecord);
  AppendObjects(objects, FRecord);
  WriteRecord(*FSpool, FRecord, page);
  for (double x : PageColumnEdges(objects, FOptions.inaccuracy)) FOpenEdges.Add(x);
  ++FPageCount;
  ++FOpenPages;
  FOpenRows += rows;
}

void PagedGrid::CloseSheet() {
  if (FOpenPages == 0) return;
  const std::vector<double> edges = FOpenEdges.Edges();
  const qsizetype edgeBytes = static_cast<qsizetype>(edges.size() * sizeof(double));
  FRecord.resize(sizeof(RecordHeader) + edgeBytes);
  if (!edges.empty())
    std::memcpy(FRecord.data() + sizeof(RecordHeader), edges.data(), std::size_t(edgeBytes));
  WriteRecord(*FSheetSpool, FRecord, FOpenPages);
  ++FSheetCount;
  FOpenPages = 0;
  FOpenRows = 0;
  FOpenEdges.Clear();
}

void PagedGrid::Finish(GridSink& sink) {
  CloseSheet();
  if (!FSpool) return;
  if (!FSpool->flush() || !FSheetSpool->flush() || !FSpool->seek(0) || !FSheetSpool->seek(0))
    CannotReadBack();
  int sheetIndex = 0;
  std::vector<GridCell> rowCells;
  for (int s = 0; s < FSheetCount; ++s) {
    const int pageCount = ReadRecord(*FSheetSpool, FRecord);
    std::vector<double> edges(std::size_t(FRecord.size()) / sizeof(double));
    if (!edges.empty())
      std::memcpy(edges.data(), FRecord.constData(), edges.size() * sizeof(double));
    std::vector<double> widths;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) widths.push_back(edges[i + 1] - edges[i]);
    // A page taller than the row limit continues on further sheets with the same columns.
    int row = 0;
    sink.BeginSheet(sheetIndex++, widths);
    for (int p = 0; p < pageCount; ++p) {
      const int page = ReadRecord(*FSpool, FRecord);
      QByteArrayView bytes(FRecord);
      const RowLayout rows = TakeRows(bytes);
      const std::vector<GridObject> objects = ReadObjects(bytes);
      PageGrid grid = LayoutPage(objects, rows, edges);
      sink.BeginPage(page, row);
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
