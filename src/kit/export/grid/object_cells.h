#pragma once

#include "fr3/classes/frx_enums.h"
#include "kit/export/grid/grid_object.h"

#include <optional>

namespace zarvel {
class TfrxComponent;
}

namespace zarvel::grid {

// What a format takes of an object beyond its rectangle, text, typed value and link.
struct CellParts {
  bool picture = true;  // a picture object's PNG bytes (encoding them is most of the cost)
  bool style = true;    // how the cell looks; without it the cell keeps the initial style
};

// The grid object of a report object the export walk hands over: its rectangle relative to the
// page (its own position plus its parents' below the page), style, typed value, link and picture,
// as far as `parts` asks. Nothing for bands, the page background and objects the table exports
// do not show (invisible objects, lines, dialog controls).
std::optional<GridObject> CellOfObject(const TfrxComponent& obj, CellParts parts = {});

// The object's rectangle relative to the page.
QRectF PageRect(const TfrxComponent& obj);

// A stored colour (red in the low byte; negative values are system colours, taken as the usual
// window colours) as an opaque RGB value; nullopt for "no colour". Inline: it runs for the font,
// fill and every frame line of every object, and an out-of-line optional result costs more than
// the conversion.
inline std::optional<QRgb> ColorToRgb(int color) {
  if (color == clNone) return std::nullopt;
  if (color < 0) {
    // System colours by their index in the low byte: window text and the like are black, window
    // and button faces light.
    switch (color & 0xff) {
      case 5: return qRgb(255, 255, 255);   // window
      case 15: return qRgb(240, 240, 240);  // button face
      case 16: return qRgb(160, 160, 160);  // button shadow
      default: return qRgb(0, 0, 0);
    }
  }
  return qRgb(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

}  // namespace zarvel::grid
