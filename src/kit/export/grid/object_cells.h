#pragma once

#include "kit/export/grid/grid_object.h"

#include <optional>

namespace zarvel {
class TfrxComponent;
}

namespace zarvel::grid {

// The grid object of a report object the export walk hands over: its rectangle relative to the
// page (its own position plus its parents' below the page), style, typed value, link and picture.
// Nothing for bands, the page background and objects the table exports do not show (invisible
// objects, lines, dialog controls). Without `withPicture` a picture object's cell carries no
// picture bytes (for formats that show no pictures: encoding them is most of their cost).
std::optional<GridObject> CellOfObject(const TfrxComponent& obj, bool withPicture = true);

// The object's rectangle relative to the page.
QRectF PageRect(const TfrxComponent& obj);

// A stored colour (red in the low byte; negative values are system colours, taken as the usual
// window colours) as an opaque RGB value; nullopt for "no colour".
std::optional<QRgb> ColorToRgb(int color);

}  // namespace zarvel::grid
