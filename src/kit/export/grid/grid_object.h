#pragma once

#include <QByteArray>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <optional>

namespace zarvel::grid {

// What the table exports know of one report object: its rectangle on the page and how its cell
// looks and what it holds. Filled from the walk's objects; the grid builder and the writers never
// see the report's classes.

enum class HAlign : unsigned char { Left, Right, Center, Justify };
enum class VAlign : unsigned char { Top, Bottom, Center };
enum class LineStyle : unsigned char { None, Solid, Dash, Dot, DashDot, DashDotDot, Double };

struct BorderLine {
  LineStyle style = LineStyle::None;
  double width = 1;  // pixels
  QRgb color = 0xff000000;
  bool operator==(const BorderLine&) const = default;
};

struct CellStyle {
  QString fontName = QStringLiteral("Arial");
  double fontSize = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  QRgb fontColor = 0xff000000;
  std::optional<QRgb> fill;  // none = transparent
  BorderLine left, top, right, bottom;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = true;
  int rotation = 0;  // degrees counter-clockwise
  bool operator==(const CellStyle&) const = default;
};

// Text stays text; numbers and dates carry their value in `number` (dates as days since
// 1899-12-30 with the time as the fraction) and a spreadsheet number format code.
enum class CellKind : unsigned char { Text, Number, DateTime };

// A line object of the page is no cell of its own: the grid builder draws it as the borders of the
// cells along it. Its rectangle has no height (horizontal) or no width (vertical).
enum class LineKind : unsigned char { None, Horizontal, Vertical };

struct GridObject {
  QRectF rect;  // pixels, relative to the page's top left corner
  CellKind kind = CellKind::Text;
  QString text;  // what the page shows (lines joined by "\n")
  double number = 0;
  QString numberFormat;  // e.g. "#,##0.00" or "dd.mm.yyyy"; empty = general
  CellStyle style;
  QString url;         // a link the object leads to, empty = none
  QByteArray picture;  // PNG bytes of a picture object, empty = none
  LineKind line = LineKind::None;
  BorderLine stroke;  // how a line object is drawn
  bool operator==(const GridObject&) const = default;
};

}  // namespace zarvel::grid
