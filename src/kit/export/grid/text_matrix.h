#pragma once

#include "kit/export/grid/grid_object.h"

#include <QStringList>

#include <span>

namespace zarvel::grid {

struct MatrixOptions {
  double charWidth = 8;      // pixels per character column
  double lineHeight = 16;    // pixels per text line
  bool frames = false;       // draw frame lines with line characters
  bool asciiFrames = false;  // "-", "|" and "+" instead (for code pages without line characters)
};

// A page as fixed-width text: every object's text at the column of its left edge, on the line of
// its top edge, wrapped (when its style wraps) and clipped to its box, aligned as the object
// aligns it. Lines are given to the distinct object edges in page order: a gap between them keeps
// as many empty lines as fit its height, and an edge never shares a line with the one above, so
// a row of short objects never merges into the next row. With frames, every edge that carries a
// frame line gets a line of its own for it, and vertical frame lines take the edge's column.
// Trailing blanks are removed from every line.
QStringList RenderTextMatrix(std::span<const GridObject> objects, const MatrixOptions& options);

}  // namespace zarvel::grid
