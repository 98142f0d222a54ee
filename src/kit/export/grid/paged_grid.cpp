#include "kit/export/grid/paged_grid.h"

#include "base/exception.h"

#include <QDataStream>

#include <utility>

namespace zarvel::grid {

namespace {

void Write(QDataStream& s, const BorderLine& b) {
  s << quint8(b.style) << b.width << quint32(b.color);
}

void Read(QDataStream& s, BorderLine& b) {
  quint8 style;
  quint32 color;
  s >> style >> b.width >> color;
  b.style = LineStyle(style);
  b.color = color;
}

void Write(QDataStream& s, const GridObject& o) {
  const CellStyle& st = o.style;
  quint8 flags = (st.bold ? 1 : 0) | (st.italic ? 2 : 0) | (st.underline ? 4 : 0) |
                 (st.strikeOut ? 8 : 0) | (st.wrap ? 16 : 0) | (st.fill ? 32 : 0);
  s << o.rect << quint8(o.kind) << o.text << o.number << o.numberFormat << o.url << o.picture
    << st.fontName << st.fontSize << flags << quint32(st.fontColor) << quint32(st.fill.value_or(0))
    << quint8(st.hAlign) << quint8(st.vAlign) << qint32(st.rotation);
  Write(s, st.left);
  Write(s, st.top);
  Write(s, st.right);
  Write(s, st.bottom);
  s << quint8(o.line);
  Write(s, o.stroke);
}

void Read(QDataStream& s, GridObject& o) {
  CellStyle& st = o.style;
  quint8 kind, flags, h, v;
  quint32 fontColor, fill;
  qint32 rotation;
  s >> o.rect >> kind >> o.text >> o.number >> o.numberFormat >> o.url >> o.picture >>
      st.fontName >> st.fontSize >> flags >> fontColor >> fill >> h >> v >> rotation;
  o.kind = CellKind(kind);
  st.bold = flags & 1;
  st.italic = flags & 2;
  st.underline = flags & 4;
  st.strikeOut = flags & 8;
  st.wrap = flags & 16;
  st.fill = (flags & 32) ? std::optional<QRgb>(fill) : std::nullopt;
  st.fontColor = fontColor;
  st.hAlign = HAlign(h);
  st.vAlign = VAlign(v);
  st.rotation = rotation;
  Read(s, st.left);
  Read(s, st.top);
  Read(s, st.right);
  Read(s, st.bottom);
  quint8 line;
  s >> line;
  o.line = LineKind(line);
  Read(s, o.stroke);
}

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

void Write(QDataStream& s, double x) { s << x; }
void Read(QDataStream& s, double& x) { s >> x; }

// A record of a spool: a number (a page's own, or how many pages a sheet takes), then a list (the
// page's objects, or the sheet's column edges).
template <typename T>
void WriteRecord(QDataStream& out, int number, const std::vector<T>& items) {
  out << qint32(number) << quint32(items.size());
  for (const T& item : items) Write(out, item);
}

template <typename T>
std::pair<int, std::vector<T>> ReadRecord(QDataStream& in) {
  qint32 number = 0;
  quint32 count = 0;
  in >> number >> count;
  CheckRead(in);
  std::vector<T> items(count);
  for (T& item : items) Read(in, item);
  CheckRead(in);
  return {number, std::move(items)};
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

  QDataStream out(FSpool.get());
  WriteRecord(out, page, objects);
  CheckWritten(out, *FSpool);
  for (double x : PageColumnEdges(objects, FOptions.inaccuracy)) FOpenEdges.Add(x);
  ++FPageCount;
  ++FOpenPages;
  FOpenRows += rows;
}

void PagedGrid::CloseSheet() {
  if (FOpenPages == 0) return;
  QDataStream out(FSheetSpool.get());
  WriteRecord(out, FOpenPages, FOpenEdges.Edges());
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
  QDataStream pages(FSpool.get());
  QDataStream sheets(FSheetSpool.get());
  int sheetIndex = 0;
  std::vector<GridCell> rowCells;
  for (int s = 0; s < FSheetCount; ++s) {
    const auto [pageCount, edges] = ReadRecord<double>(sheets);
    std::vector<double> widths;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) widths.push_back(edges[i + 1] - edges[i]);
    // A page taller than the row limit continues on further sheets with the same columns.
    int row = 0;
    sink.BeginSheet(sheetIndex++, widths);
    for (int p = 0; p < pageCount; ++p) {
      const auto [page, objects] = ReadRecord<GridObject>(pages);
      PageGrid grid = LayoutPage(objects, edges, FOptions);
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
