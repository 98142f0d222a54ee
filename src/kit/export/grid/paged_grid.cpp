/*
 * Spreads report pages over sheets while the pages' objects wait in a temporary file. AddPage lays
 * a page out to count its rows, closes the open sheet when a limit would be passed, then spools
 * the objects and adds their column edges to the open sheet's. A sheet's columns are final only
 * once its last page has arrived, so Finish reads the pages back and lays them out again on the
 * complete edges. The Write and Read functions define the file's record layout between them and
 * must change together, field by field.
 */
#include "kit/export/grid/paged_grid.h"

#include "base/exception.h"

#include <QDataStream>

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
  // Bit 32 records whether a fill is set; the fill value is written in either case, as 0 when
  // there is none, so the record keeps the same fields.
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

}  // namespace

PagedGrid::PagedGrid(const GridOptions& options, const SheetRules& rules)
    : FOptions(options), FRules(rules), FOpenEdges(options.inaccuracy) {
  // With a limit of 0, Finish would open a new sheet before each row and cut row spans to 0.
  if (FRules.maxRows < 1) FRules.maxRows = 1;
}

PagedGrid::~PagedGrid() = default;

void PagedGrid::AddPage(int page, std::vector<GridObject> objects) {
  // Created with the first page, so a report without pages makes no file.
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
  // With a limit of 100 rows and 80 on the open sheet, a page of 30 closes it. A page of 150 is
  // still taken by an empty sheet, and Finish cuts it later.
  if (full) CloseSheet();

  // The position is taken before writing, so it points at the page's object count, where ReadPage
  // starts.
  PageEntry entry{page, FSpool->pos(), rows};
  QDataStream out(FSpool.get());
  out << quint32(objects.size());
  for (const GridObject& o : objects) Write(out, o);
  if (out.status() != QDataStream::Ok)
    throw Exception(QStringLiteral("Cannot write the export's temporary file: ") +
                    FSpool->errorString());
  // Comes after the possible CloseSheet, which clears the edges; added earlier, they would widen
  // the previous sheet.
  for (double x : PageColumnEdges(objects, FOptions.inaccuracy)) FOpenEdges.Add(x);
  // Set before the push_back, while the size is still this page's index.
  if (FOpen.pageCount == 0) FOpen.firstPage = FPages.size();
  FPages.push_back(entry);
  ++FOpen.pageCount;
  FOpen.rows += rows;
}

void PagedGrid::CloseSheet() {
  // An empty open sheet adds nothing, which lets Finish run a second time over the same sheets.
  if (FOpen.pageCount == 0) return;
  FOpen.edges = FOpenEdges.Edges();
  FSheets.push_back(std::move(FOpen));
  FOpen = Sheet{FPages.size(), 0, 0, {}};
  FOpenEdges.Clear();
}

std::vector<GridObject> PagedGrid::ReadPage(const PageEntry& entry) {
  FSpool->seek(entry.offset);
  QDataStream in(FSpool.get());
  quint32 count = 0;
  in >> count;
  std::vector<GridObject> objects(count);
  for (GridObject& o : objects) Read(in, o);
  // One check at the end is enough, since QDataStream keeps its first error status.
  if (in.status() != QDataStream::Ok)
    throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
  return objects;
}

void PagedGrid::Finish(GridSink& sink) {
  CloseSheet();
  if (FSpool) FSpool->flush();
  int sheetIndex = 0;
  std::vector<GridCell> rowCells;
  for (const Sheet& sheet : FSheets) {
    std::vector<double> widths;
    // n edges give n - 1 widths; comparing i + 1 avoids unsigned wrap-around when there are no
    // edges.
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
      // Runs through the page's cells once, so the cells must be ordered by row.
      std::size_t next = 0;
      for (int r = 0; r < static_cast<int>(grid.rowHeights.size()); ++r) {
        // With a limit of 100, rows 100 to 149 of a 150-row page become rows 0 to 49 of the next
        // sheet.
        if (row >= FRules.maxRows) {
          sink.EndSheet();
          sink.BeginSheet(sheetIndex++, widths);
          row = 0;
        }
        rowCells.clear();
        for (; next < grid.cells.size() && grid.cells[next].row == r; ++next) {
          const PlacedCell& c = grid.cells[next];
          // A cell of 5 rows starting at row 98 of a 100-row sheet gets a span of 2; its remainder
          // is not repeated on the next sheet.
          int span = std::min(c.rowSpan, FRules.maxRows - row);
          // The object pointer refers to this page's `objects` and dies with them, so a sink must
          // use it before the next page.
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
