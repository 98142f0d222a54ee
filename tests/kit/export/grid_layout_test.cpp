#include "kit/export/grid/grid_layout.h"
#include "kit/export/grid/paged_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zarvel::grid {
namespace {

GridObject Obj(double l, double t, double r, double b, QString text = QStringLiteral("x")) {
  GridObject o;
  o.rect = QRectF(QPointF(l, t), QPointF(r, b));
  o.text = std::move(text);
  return o;
}

const PlacedCell* CellOf(const PageGrid& g, int object) {
  for (const PlacedCell& c : g.cells)
    if (c.object == object) return &c;
  return nullptr;
}

// A typical invoice page: a title across the page, a four-column table whose edges jitter by a
// pixel between rows (as positions computed by the engine do), and a total whose label spans the
// first three columns. It must become a 4-column grid with the title and label merged, not the
// dozens of thin columns the jitter would give without the tolerance.
TEST(GridLayout, InvoicePageBecomesSmallGridWithMerges) {
  std::vector<GridObject> page = {
      Obj(0, 0, 700, 30, QStringLiteral("Счёт № 17")),  // 0 title
      Obj(0, 40, 50, 60),
      Obj(50, 40, 400, 60),
      Obj(400, 40, 500, 60),
      Obj(500, 40, 700, 60),  // 1-4
  };
  for (int row = 0; row < 3; ++row) {
    double t = 60 + row * 20, j = row % 2 ? 1.0 : -0.5;
    page.push_back(Obj(0 + j, t, 50 + j, t + 20));
    page.push_back(Obj(50 + j, t, 400 - j, t + 20));
    page.push_back(Obj(400 - j, t, 500 + j, t + 20));
    page.push_back(Obj(500 + j, t, 700, t + 20));
  }
  page.push_back(Obj(0, 150, 500, 170, QStringLiteral("Итого")));  // 17
  page.push_back(Obj(500, 150, 700, 170, QStringLiteral("42")));   // 18

  GridOptions options;
  std::vector<double> columns = PageColumnEdges(page, options.inaccuracy);
  ASSERT_EQ(columns.size(), 5u);
  for (std::size_t i = 0; i + 1 < columns.size(); ++i)
    EXPECT_GE(columns[i + 1] - columns[i], 50 - 2);

  PageGrid grid = LayoutPage(page, columns, options);
  EXPECT_EQ(grid.cells.size(), page.size()) << "no object may be lost";
  for (double h : grid.rowHeights) EXPECT_GT(h, options.inaccuracy);
  // Title row, a spacing row of 10 px, header, three rows, spacing of 10 px, total.
  EXPECT_EQ(grid.rowHeights.size(), 8u);

  const PlacedCell* title = CellOf(grid, 0);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->col, 0);
  EXPECT_EQ(title->colSpan, 4);
  const PlacedCell* label = CellOf(grid, 17);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->colSpan, 3);
  EXPECT_EQ(CellOf(grid, 18)->col, 3);
  // Every data cell sits in its header's column.
  for (int i = 5; i < 17; ++i)
    EXPECT_EQ(CellOf(grid, i)->col, CellOf(grid, 1 + (i - 5) % 4)->col) << i;
}

// Edges closer than the tolerance are one edge; farther ones make a column of their own.
TEST(GridLayout, ToleranceDecidesWhetherCloseEdgesMerge) {
  struct Case {
    double inaccuracy;
    std::size_t columns;
  } cases[] = {{2, 2}, {0.5, 3}};
  std::vector<GridObject> page = {Obj(0, 0, 101.5, 20), Obj(100, 20, 200, 40)};
  for (const Case& c : cases) {
    std::vector<double> edges = PageColumnEdges(page, c.inaccuracy);
    EXPECT_EQ(edges.size() - 1, c.columns) << "inaccuracy " << c.inaccuracy;
  }
}

// Gaps between objects and the left margin give no columns: a gap column joins its left
// neighbour, so texts keep their left edges.
TEST(GridLayout, EmptyGapsAndMarginsFold) {
  std::vector<GridObject> page = {Obj(38, 0, 100, 20), Obj(130, 0, 200, 20), Obj(38, 20, 100, 40),
                                  Obj(130, 20, 200, 40)};
  std::vector<double> edges = PageColumnEdges(page, 2);
  EXPECT_EQ(edges, (std::vector<double>{38, 130, 200}));
}

TEST(GridLayout, EmptyRowsKeptFoldedOrDeleted) {
  // Rows 0-20 and 50-70 with a 30 px gap; 70-73 a 3 px gap before the last row.
  std::vector<GridObject> page = {Obj(0, 0, 100, 20), Obj(0, 50, 100, 70), Obj(0, 73, 100, 90)};
  GridOptions keep;
  PageGrid g = LayoutPage(page, PageColumnEdges(page, 2), keep);
  EXPECT_EQ(g.rowHeights, (std::vector<double>{20, 30, 23, 17}));
  GridOptions drop;
  drop.deleteEmptyRows = true;
  g = LayoutPage(page, PageColumnEdges(page, 2), drop);
  EXPECT_EQ(g.rowHeights, (std::vector<double>{20, 20, 17}));
  EXPECT_EQ(CellOf(g, 2)->row, 2);
}

// An object lying over an earlier one must not produce overlapping merges, which spreadsheet
// programs refuse to open.
TEST(GridLayout, OverlappingObjectsNeverShareCells) {
  // The second starts above the first (its top left cell is free) and reaches into it.
  std::vector<GridObject> page = {Obj(0, 0, 200, 40), Obj(100, -20, 300, 20), Obj(0, 0, 200, 40)};
  PageGrid g = LayoutPage(page, PageColumnEdges(page, 2), GridOptions{});
  std::set<std::pair<int, int>> used;
  for (const PlacedCell& c : g.cells)
    for (int r = c.row; r < c.row + c.rowSpan; ++r)
      for (int k = c.col; k < c.col + c.colSpan; ++k) EXPECT_TRUE(used.insert({r, k}).second);
  EXPECT_EQ(CellOf(g, 2), nullptr) << "an exact duplicate has no free cell";
  ASSERT_TRUE(CellOf(g, 1));
  EXPECT_EQ(CellOf(g, 1)->rowSpan * CellOf(g, 1)->colSpan, 1);
}

// Collects what a writer would receive.
struct RecordingSink : GridSink {
  struct Sheet {
    std::vector<double> widths;
    std::vector<std::pair<int, int>> pageStarts;  // page, first row
    int rows = 0;
    std::vector<QString> texts;  // "row:col:text"
  };
  std::vector<Sheet> sheets;
  void BeginSheet(int, std::span<const double> widths) override {
    sheets.push_back({{widths.begin(), widths.end()}, {}, 0, {}});
  }
  void BeginPage(int page, int firstRow) override {
    sheets.back().pageStarts.push_back({page, firstRow});
  }
  void Row(int row, double, std::span<const GridCell> cells) override {
    EXPECT_EQ(row, sheets.back().rows) << "rows arrive in order";
    ++sheets.back().rows;
    for (const GridCell& c : cells)
      sheets.back().texts.push_back(
          QStringLiteral("%1:%2:%3").arg(c.row).arg(c.col).arg(c.object->text));
  }
};

// Pages with different column layouts stacked on one sheet share the union of their columns; the
// first page's wide cell then spans the second page's columns.
TEST(PagedGrid, PagesShareColumnsAndSplitIntoSheets) {
  PagedGrid grid(GridOptions{}, SheetRules{});
  grid.AddPage(0, {Obj(0, 0, 300, 20, QStringLiteral("a"))});
  grid.AddPage(
      1, {Obj(0, 0, 100, 20, QStringLiteral("b")), Obj(100, 0, 300, 20, QStringLiteral("c"))});
  RecordingSink sink;
  grid.Finish(sink);
  ASSERT_EQ(sink.sheets.size(), 1u);
  EXPECT_EQ(sink.sheets[0].widths, (std::vector<double>{100, 200}));
  EXPECT_EQ(sink.sheets[0].pageStarts, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_EQ(sink.sheets[0].texts, (std::vector<QString>{"0:0:a", "1:0:b", "1:1:c"}));
}

TEST(PagedGrid, SheetLimits) {
  struct Case {
    SheetRules rules;
    std::vector<int> rowsPerSheet;
  } cases[] = {
      {{0, 1048576}, {25}},  // five pages of five rows on one sheet
      {{2, 1048576}, {10, 10, 5}},
      {{0, 12}, {10, 10, 5}},                    // cut on the last page boundary inside the limit
      {{0, 3}, {3, 2, 3, 2, 3, 2, 3, 2, 3, 2}},  // pages taller than the limit are cut at it
  };
  for (const Case& c : cases) {
    PagedGrid grid(GridOptions{}, c.rules);
    for (int p = 0; p < 5; ++p) {
      std::vector<GridObject> objects;
      for (int r = 0; r < 5; ++r) objects.push_back(Obj(0, r * 20, 100, r * 20 + 20));
      grid.AddPage(p, objects);
    }
    RecordingSink sink;
    grid.Finish(sink);
    std::vector<int> rows;
    for (auto& s : sink.sheets) rows.push_back(s.rows);
    EXPECT_EQ(rows, c.rowsPerSheet) << c.rules.pagesPerSheet << " " << c.rules.maxRows;
  }
}

// A second Finish streams every sheet again from the start, each with its own columns, pages and
// texts, for formats that count in a first pass.
TEST(PagedGrid, FinishAgainRepeatsEverySheet) {
  PagedGrid grid(GridOptions{}, SheetRules{1, 1048576});
  grid.AddPage(4, {Obj(0, 0, 300, 20, QStringLiteral("a"))});
  grid.AddPage(
      5, {Obj(0, 0, 100, 20, QStringLiteral("b")), Obj(100, 0, 250, 40, QStringLiteral("c"))});
  grid.AddPage(6, {Obj(0, 0, 50, 20, QStringLiteral("d"))});
  RecordingSink first, second;
  grid.Finish(first);
  grid.Finish(second);
  for (const RecordingSink* sink : {&first, &second}) {
    ASSERT_EQ(sink->sheets.size(), 3u);
    EXPECT_EQ(sink->sheets[1].widths, (std::vector<double>{100, 150}));
    EXPECT_EQ(sink->sheets[1].pageStarts, (std::vector<std::pair<int, int>>{{5, 0}}));
    EXPECT_EQ(sink->sheets[1].texts, (std::vector<QString>{"0:0:b", "0:1:c"}));
    EXPECT_EQ(sink->sheets[2].widths, (std::vector<double>{50}));
    EXPECT_EQ(sink->sheets[2].texts, (std::vector<QString>{"0:0:d"}));
  }
  EXPECT_EQ(grid.PageCount(), 3);
}

GridObject Line(LineKind kind, double x, double y, double length, LineStyle style) {
  GridObject line;
  line.line = kind;
  line.rect = kind == LineKind::Horizontal ? QRectF(x, y, length, 0) : QRectF(x, y, 0, length);
  line.stroke = BorderLine{style, 2, qRgb(255, 0, 0)};
  return line;
}

// Lines become borders of the cells along them: of the cell below (or right of) the line, else of
// the cell above (or left of) it, else of an empty cell made for the line. Two cells A and B side
// by side at rows 0-20; each case expects the cells of row/column, their spans, text and the one
// side that carries the line ("" for a cell without any border).
TEST(GridLayout, LinesBecomeCellBorders) {
  struct Expected {
    int row, col, rowSpan, colSpan;
    QString text;
    const char* side;
  };
  struct Case {
    const char* name;
    std::vector<GridObject> lines;
    std::vector<Expected> cells;
  } cases[] = {
      {"under both cells",
       {Line(LineKind::Horizontal, 0, 20, 200, LineStyle::Solid)},
       {{0, 0, 1, 1, "A", "bottom"}, {0, 1, 1, 1, "B", "bottom"}}},
      {"over the first cell only",
       {Line(LineKind::Horizontal, 0, 0, 100, LineStyle::Dash)},
       {{0, 0, 1, 1, "A", "top"}, {0, 1, 1, 1, "B", ""}}},
      {"between the cells",
       {Line(LineKind::Vertical, 100, 0, 20, LineStyle::Solid)},
       {{0, 0, 1, 1, "A", ""}, {0, 1, 1, 1, "B", "left"}}},
      {"on the right edge",
       {Line(LineKind::Vertical, 200, 0, 20, LineStyle::Solid)},
       {{0, 0, 1, 1, "A", ""}, {0, 1, 1, 1, "B", "right"}}},
      {"below everything, on an empty row",
       {Line(LineKind::Horizontal, 0, 40, 200, LineStyle::Double)},
       {{0, 0, 1, 1, "A", ""}, {0, 1, 1, 1, "B", ""}, {1, 0, 1, 2, "", "bottom"}}},
  };
  const auto border = [](const CellStyle& style, const std::string& side) {
    return side == "left"    ? style.left
           : side == "top"   ? style.top
           : side == "right" ? style.right
                             : style.bottom;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GridObject> page = {Obj(0, 0, 100, 20, QStringLiteral("A")),
                                    Obj(100, 0, 200, 20, QStringLiteral("B"))};
    page.insert(page.end(), c.lines.begin(), c.lines.end());
    const GridOptions options;
    const std::vector<double> columns = PageColumnEdges(page, options.inaccuracy);
    EXPECT_EQ(columns, (std::vector<double>{0, 100, 200}));
    const PageGrid grid = LayoutPage(page, columns, options);
    ASSERT_EQ(grid.cells.size(), c.cells.size());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      const Expected& e = c.cells[i];
      const PlacedCell& cell = grid.cells[i];
      EXPECT_EQ((std::vector<int>{cell.row, cell.col, cell.rowSpan, cell.colSpan}),
                (std::vector<int>{e.row, e.col, e.rowSpan, e.colSpan}))
          << i;
      const GridObject& object = grid.ObjectOf(cell, page);
      EXPECT_EQ(object.text, e.text) << i;
      for (const std::string side : {"left", "top", "right", "bottom"})
        EXPECT_EQ(border(object.style, side), side == e.side ? c.lines[0].stroke : BorderLine{})
            << i << " " << side;
    }
  }
}

// A line object survives the spool between pages (it has no area and must not become a cell).
TEST(PagedGrid, LinesSurviveTheSpool) {
  PagedGrid grid(GridOptions{}, SheetRules{});
  grid.AddPage(0, {Obj(0, 0, 100, 20, QStringLiteral("a")),
                   Line(LineKind::Horizontal, 0, 20, 100, LineStyle::Solid)});
  struct BorderSink final : GridSink {
    void BeginSheet(int, std::span<const double>) override {}
    void Row(int, double, std::span<const GridCell> cells) override {
      for (const GridCell& c : cells) bottoms.push_back(c.object->style.bottom.style);
    }
    std::vector<LineStyle> bottoms;
  } sink;
  grid.Finish(sink);
  EXPECT_EQ(sink.bottoms, std::vector<LineStyle>{LineStyle::Solid});
}

}  // namespace
}  // namespace zarvel::grid
