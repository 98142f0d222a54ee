#pragma once

#include "kit/export/grid/grid_object.h"

#include <span>
#include <vector>

namespace zarvel::grid {

struct GridOptions {
  double inaccuracy = 2;         // edges closer than this (pixels) are one edge
  bool deleteEmptyRows = false;  // drop rows no object covers instead of keeping them as spacing
};

// A sorted list of edge positions in which no two edges lie within the tolerance of each other.
class EdgeSet {
public:
  explicit EdgeSet(double tolerance) : FTolerance(tolerance) {}
  // Adds x unless an edge already lies within the tolerance.
  void Add(double x);
  // Index of the edge nearest to x; -1 for an empty set.
  int Nearest(double x) const;
  const std::vector<double>& Edges() const { return FEdges; }
  void Clear() { FEdges.clear(); }

private:
  double FTolerance;
  std::vector<double> FEdges;
};

// One object placed on the grid: its top left cell and how many rows and columns it spans.
struct PlacedCell {
  int row = 0;
  int col = 0;
  int rowSpan = 1;
  int colSpan = 1;
  int object = 0;  // index into the page's objects
};

struct PageGrid {
  std::vector<double> rowHeights;  // pixels
  double top = 0;                  // page position of the first row's top edge
  std::vector<PlacedCell> cells;   // by row, then column
  // Objects the page's lines made: copies of placed objects with a line as one of their borders,
  // and empty cells that carry a line where no object lies. A cell's `object` index counts on
  // past the page's own objects into this list.
  std::vector<GridObject> lineCells;

  // The object of a placed cell among the page's own `objects` and the line cells.
  const GridObject& ObjectOf(const PlacedCell& cell, std::span<const GridObject> objects) const {
    const auto own = static_cast<int>(objects.size());
    return cell.object < own ? objects[cell.object] : lineCells[cell.object - own];
  }
};

// Whether an object takes a cell of the grid: objects without width or height take none (a line
// object becomes borders instead).
bool HasArea(const GridObject& object);

// The column edges one page needs: the objects' left and right edges merged within the tolerance,
// then every column that no object covers folded into its left neighbour (a leading one dropped),
// so that no column is empty or thinner than the tolerance. Horizontal lines count as objects
// across their length, vertical lines add their position.
std::vector<double> PageColumnEdges(std::span<const GridObject> objects, double tolerance);

// The rows of a page, which do not depend on its columns: the objects' top and bottom edges merged
// within the tolerance; rows no object covers are kept as spacing when taller than a text line's
// half, else folded into the row above; with deleteEmptyRows they are dropped.
struct RowLayout {
  std::vector<double> tops;  // pixels, increasing
  std::vector<double> heights;
};
RowLayout LayoutRows(std::span<const GridObject> objects, const GridOptions& options);

// Rows of a page laid out on the given column edges (which may hold more edges than the page
// needs, when pages share columns). Objects are placed in order; one that would overlap an earlier
// one keeps only its top left cell, or is left out when that cell is taken too. Rows no object
// covers are kept as spacing when taller than a text line's half, else folded into the row above;
// with deleteEmptyRows they are dropped. Line objects then become borders: on every cell along the
// grid line nearest to them, within their length (the border of the cell on either side of it;
// an empty cell carries it where no object lies there). A line inside a merged cell is lost.
PageGrid LayoutPage(std::span<const GridObject> objects, const std::vector<double>& columnEdges,
                    const GridOptions& options);
// The same with the page's rows as LayoutRows gave them for these objects and the options.
PageGrid LayoutPage(std::span<const GridObject> objects, const RowLayout& rows,
                    const std::vector<double>& columnEdges);

}  // namespace zarvel::grid
