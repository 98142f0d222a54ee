#pragma once

#include "kit/export/grid/grid_layout.h"
#include "kit/export/grid/grid_object.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>
#include <vector>

namespace zarvel::grid {

// A page's objects in the compact form the grid keeps on disk between adding a page and laying it
// out: the page's distinct styles once, then each object with the number of its style and only
// the members it sets beyond its rectangle, kind and text; fixed-size
// values as they lie in memory, texts as their length and UTF-16 code units, pictures as their
// length and bytes. The form is private to one run of the program, so it carries no version and
// no byte order.

// Raises the error of a spool that cannot be read back.
[[noreturn]] void CannotReadBack();

// Appends a page's rows (tops and heights) to `out`.
void AppendRows(const RowLayout& rows, QByteArray& out);
// The rows AppendRows wrote at the start of `bytes`, which then begins after them. Raises
// Exception when the bytes end before the rows do.
RowLayout TakeRows(QByteArrayView& bytes);

// Appends the objects to `out`.
void AppendObjects(std::span<const GridObject> objects, QByteArray& out);
// The objects `bytes` holds, as AppendObjects wrote them. Raises Exception when the bytes end
// before the objects do.
std::vector<GridObject> ReadObjects(QByteArrayView bytes);

}  // namespace zarvel::grid
