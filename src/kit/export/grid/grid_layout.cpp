#include "kit/export/grid/grid_layout.h"

#include <algorithm>
#include <cmath>

namespace zarvel::grid {

namespace {

// Rows without any object thinner than this are folded into the row above (pixels, about half a
// line of 10-point text).
constexpr double kThinSpacingRow = 8;

// Edges of a page clustered: sorted, and an edge within the tolerance of the previous kept one is
// dropped.
std::vector<double> Clustered(std::vector<double> xs, double tolerance) {
  std::sort(xs.begin(), xs.end());
  std::vector<double> out;
  for (double x : xs)
    if (out.empty() || x - out.back() > tolerance) out.push_back(x);
  return out;
}

int NearestIndex(const std::vector<double>& edges, double x) {
  if (edges.empty()) return -1;
  auto it = std::lower_bound(edges.begin(), edges.end(), x);
  if (it == edges.end()) return static_cast<int>(edges.size()) - 1;
  int i = static_cast<int>(it - edges.begin());
  if (i > 0 && x - edges[i - 1] <= edges[i] - x) return i - 1;
  return i;
}

// Covered intervals [first, last) of indexes on one axis.
struct Span {
  int first;
  int last;
};

Span Snap(const std::vector<double>& edges, double from, double to) {
  int a = NearestIndex(edges, from);
  int b = NearestIndex(edges, to);
  if (b <= a) b = a + 1;  // a thin object still takes one cell
  return {a, std::min<int>(b, static_cast<int>(edges.size()) - 1)};
}

// Drops the edges in front of intervals that nothing covers; the interval joins its left
// neighbour (a leading one is dropped with its edge). `covered[i]` tells about [e[i], e[i+1]).
std::vector<double> FoldUncovered(const std::vector<double>& edges,
                                  const std::vector<bool>& covered) {
  std::vector<double> out;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (i + 1 == edges.size() || covered[i]) out.push_back(edges[i]);
  return out;
}

enum class Side { Left, Top, Right, Bottom };

BorderLine& BorderOf(CellStyle& style, Side side) {
  switch (side) {
    case Side::Left: return style.left;
    case Side::Top: return style.top;
    case Side::Right: return style.right;
    case Side::Bottom: return style.bottom;
  }
  return style.top;
}

// Turns the page's line objects into borders of the laid-out cells (see LayoutPage).
class LineBorders {
public:
  LineBorders(std::span<const GridObject> objects, const std::vector<double>& columnEdges,
              const std::vector<double>& rowEdges, PageGrid& grid)
      : FObjects(objects),
        FColumnEdges(columnEdges),
        FRowEdges(rowEdges),
        FGrid(grid),
        FColumns(static_cast<int>(columnEdges.size()) - 1),
        FRows(static_cast<int>(rowEdges.size()) - 1),
        FOwner(static_cast<std::size_t>(FRows) * FColumns, -1) {
    for (int i = 0; i < static_cast<int>(grid.cells.size()); ++i) Own(i);
  }

  void Horizontal(const GridObject& line) {
    const int b = NearestIndex(FRowEdges, line.rect.top());
    const Span cs = Snap(FColumnEdges, line.rect.left(), line.rect.right());
    int runStart = -1;
    for (int c = cs.first; c <= cs.last; ++c) {
      const bool free = c < cs.last && c < FColumns && !Bordered(b, c, line.stroke);
      if (free && runStart < 0) runStart = c;
      if (!free && runStart >= 0) {
        // An empty cell under the line, or above it on the last grid line.
        if (b < FRows)
          AddLineCell(b, runStart, 1, c - runStart, Side::Top, line.stroke);
        else if (b > 0)
          AddLineCell(b - 1, runStart, 1, c - runStart, Side::Bottom, line.stroke);
        runStart = -1;
      }
    }
  }

  void Vertical(const GridObject& line) {
    const int b = NearestIndex(FColumnEdges, line.rect.left());
    const Span rs = Snap(FRowEdges, line.rect.top(), line.rect.bottom());
    int runStart = -1;
    for (int r = rs.first; r <= rs.last; ++r) {
      const bool free = r < rs.last && r < FRows && !BorderedColumn(r, b, line.stroke);
      if (free && runStart < 0) runStart = r;
      if (!free && runStart >= 0) {
        if (b < FColumns)
          AddLineCell(runStart, b, r - runStart, 1, Side::Left, line.stroke);
        else if (b > 0)
          AddLineCell(runStart, b - 1, r - runStart, 1, Side::Right, line.stroke);
        runStart = -1;
      }
    }
  }

private:
  int Owner(int r, int c) const { return FOwner[static_cast<std::size_t>(r) * FColumns + c]; }
  void Own(int placed) {
    const PlacedCell& cell = FGrid.cells[placed];
    for (int r = cell.row; r < cell.row + cell.rowSpan && r < FRows; ++r)
      for (int c = cell.col; c < cell.col + cell.colSpan && c < FColumns; ++c)
        FOwner[static_cast<std::size_t>(r) * FColumns + c] = placed;
  }

  // Puts the line on the cell below or above grid line `b` in column `c`; false when neither
  // cell exists. A cell the grid line crosses (merged across it) takes nothing and counts as done.
  bool Bordered(int b, int c, const BorderLine& stroke) {
    if (b < FRows && Owner(b, c) >= 0) {
      const int below = Owner(b, c);
      if (FGrid.cells[below].row == b) SetBorder(below, Side::Top, stroke);
      return true;
    }
    if (b > 0 && Owner(b - 1, c) >= 0) {
      const int above = Owner(b - 1, c);
      const PlacedCell& cell = FGrid.cells[above];
      if (cell.row + cell.rowSpan == b) SetBorder(above, Side::Bottom, stroke);
      return true;
    }
    return false;
  }

  // The same for the cells right and left of column edge `b` in row `r`.
  bool BorderedColumn(int r, int b, const BorderLine& stroke) {
    if (b < FColumns && Owner(r, b) >= 0) {
      const int right = Owner(r, b);
      if (FGrid.cells[right].col == b) SetBorder(right, Side::Left, stroke);
      return true;
    }
    if (b > 0 && Owner(r, b - 1) >= 0) {
      const int left = Owner(r, b - 1);
      const PlacedCell& cell = FGrid.cells[left];
      if (cell.col + cell.colSpan == b) SetBorder(left, Side::Right, stroke);
      return true;
    }
    return false;
  }

  // The line becomes a border of the placed cell's object, through a copy of it the first time.
  void SetBorder(int placed, Side side, const BorderLine& stroke) {
    PlacedCell& cell = FGrid.cells[placed];
    const auto own = static_cast<int>(FObjects.size());
    if (cell.object < own) {
      FGrid.lineCells.push_back(FObjects[cell.object]);
      cell.object = own + static_cast<int>(FGrid.lineCells.size()) - 1;
    }
    BorderOf(FGrid.lineCells[cell.object - own].style, side) = stroke;
  }

  void AddLineCell(int row, int col, int rowSpan, int colSpan, Side side,
                   const BorderLine& stroke) {
    GridObject cell;
    cell.rect = QRectF(QPointF(FColumnEdges[col], FRowEdges[row]),
                       QPointF(FColumnEdges[col + colSpan], FRowEdges[row + rowSpan]));
    BorderOf(cell.style, side) = stroke;
    FGrid.lineCells.push_back(std::move(cell));
    const int object = static_cast<int>(FObjects.size() + FGrid.lineCells.size()) - 1;
    FGrid.cells.push_back({row, col, rowSpan, colSpan, object});
    Own(static_cast<int>(FGrid.cells.size()) - 1);
  }

  std::span<const GridObject> FObjects;
  const std::vector<double>& FColumnEdges;
  const std::vector<double>& FRowEdges;
  PageGrid& FGrid;
  int FColumns;
  int FRows;
  std::vector<int> FOwner;  // index into the grid's cells of the cell covering (row, column)
};

}  // namespace

void EdgeSet::Add(double x) {
  int i = Nearest(x);
  if (i >= 0 && std::abs(FEdges[i] - x) <= FTolerance) return;
  FEdges.insert(std::upper_bound(FEdges.begin(), FEdges.end(), x), x);
}

int EdgeSet::Nearest(double x) const { return NearestIndex(FEdges, x); }

bool HasArea(const GridObject& object) {
  return object.line == LineKind::None && object.rect.width() > 0 && object.rect.height() > 0;
}

std::vector<double> PageColumnEdges(std::span<const GridObject> objects, double tolerance) {
  std::vector<double> xs;
  for (const GridObject& o : objects) {
    if (o.line == LineKind::Vertical) xs.push_back(o.rect.left());
    if (!HasArea(o) && o.line != LineKind::Horizontal) continue;
    xs.push_back(o.rect.left());
    xs.push_back(o.rect.right());
  }
  std::vector<double> edges = Clustered(std::move(xs), tolerance);
  if (edges.size() < 2) return edges;
  std::vector<bool> covered(edges.size() - 1, false);
  for (const GridObject& o : objects) {
    if (!HasArea(o) && o.line != LineKind::Horizontal) continue;
    Span s = Snap(edges, o.rect.left(), o.rect.right());
    for (int c = s.first; c < s.last; ++c) covered[c] = true;
  }
  return FoldUncovered(edges, covered);
}

RowLayout LayoutRows(std::span<const GridObject> objects, const GridOptions& options) {
  RowLayout rows;
  std::vector<double> ys;
  for (const GridObject& o : objects) {
    if (o.line == LineKind::Horizontal) ys.push_back(o.rect.top());
    if (!HasArea(o) && o.line != LineKind::Vertical) continue;
    ys.push_back(o.rect.top());
    ys.push_back(o.rect.bottom());
  }
  std::vector<double> rowEdges = Clustered(std::move(ys), options.inaccuracy);
  if (rowEdges.size() < 2) return rows;

  // Fold or drop the rows nothing covers.
  std::vector<bool> covered(rowEdges.size() - 1, false);
  for (const GridObject& o : objects) {
    if (!HasArea(o) && o.line != LineKind::Vertical) continue;
    Span s = Snap(rowEdges, o.rect.top(), o.rect.bottom());
    for (int r = s.first; r < s.last; ++r) covered[r] = true;
  }
  for (std::size_t r = 0; r + 1 < rowEdges.size(); ++r) {
    double h = rowEdges[r + 1] - rowEdges[r];
    if (!covered[r]) {
      if (options.deleteEmptyRows) continue;
      if (h < kThinSpacingRow && !rows.heights.empty()) {
        rows.heights.back() += h;
        continue;
      }
    }
    rows.tops.push_back(rowEdges[r]);
    rows.heights.push_back(h);
  }
  return rows;
}

PageGrid LayoutPage(std::span<const GridObject> objects, const std::vector<double>& columnEdges,
                    const GridOptions& options) {
  return LayoutPage(objects, LayoutRows(objects, options), columnEdges);
}

PageGrid LayoutPage(std::span<const GridObject> objects, const RowLayout& layout,
                    const std::vector<double>& columnEdges) {
  PageGrid grid;
  const int columns = static_cast<int>(columnEdges.size()) - 1;
  if (columns < 1) return grid;
  // Each kept row has its top edge in `rowTops`; objects snap to kept edges.
  const std::vector<double>& rowTops = layout.tops;
  const std::vector<double>& heights = layout.heights;
  if (rowTops.empty()) return grid;  // lines only, their empty rows dropped
  grid.top = rowTops.front();
  grid.rowHeights = heights;
  const int rows = static_cast<int>(rowTops.size());

  // The row whose top is nearest to y, and the row range an object covers.
  auto rowOf = [&](double y) { return NearestIndex(rowTops, y); };
  std::vector<double> rowBottoms(rows);
  for (int r = 0; r < rows; ++r) rowBottoms[r] = rowTops[r] + heights[r];

  std::vector<unsigned char> taken(static_cast<std::size_t>(rows) * columns, 0);
  auto isTaken = [&](int r, int c) {
    return taken[static_cast<std::size_t>(r) * columns + c] != 0;
  };
  for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
    const GridObject& o = objects[i];
    if (!HasArea(o)) continue;
    Span cs = Snap(columnEdges, o.rect.left(), o.rect.right());
    int r0 = rowOf(o.rect.top());
    int r1 = NearestIndex(rowBottoms, o.rect.bottom());
    if (r1 < r0) r1 = r0;
    if (cs.first >= columns) continue;
    PlacedCell cell{r0, cs.first, r1 - r0 + 1, cs.last - cs.first, i};
    bool free = true;
    for (int r = r0; r <= r1 && free; ++r)
      for (int c = cs.first; c < cs.last && free; ++c) free = !isTaken(r, c);
    if (!free) {
      if (isTaken(r0, cs.first)) continue;
      cell.rowSpan = cell.colSpan = 1;
    }
    for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
      for (int c = cell.col; c < cell.col + cell.colSpan; ++c)
        taken[static_cast<std::size_t>(r) * columns + c] = 1;
    grid.cells.push_back(cell);
  }

  std::vector<double> keptRowEdges = rowTops;
  keptRowEdges.push_back(rowBottoms.back());
  LineBorders lines(objects, columnEdges, keptRowEdges, grid);
  for (const GridObject& o : objects) {
    if (o.line == LineKind::Horizontal) lines.Horizontal(o);
    if (o.line == LineKind::Vertical) lines.Vertical(o);
  }
  std::sort(grid.cells.begin(), grid.cells.end(), [](const PlacedCell& a, const PlacedCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return grid;
}

}  // namespace zarvel::grid
