#pragma once

// What the per-kind drawing files share: where a view lands on the device and the painters of
// each view kind. Internal to the drawing library.

#include "fr3/frx_enums.h"
#include "kit/draw/page_drawing.h"

#include <QColor>
#include <QPen>
#include <QRectF>

class QPainter;

namespace zarvel {

class TfrxFrame;
class TfrxPersistent;
class TfrxView;

// One view being drawn: its device rectangle and the scale from report pixels to device pixels.
struct ViewPaint {
  QPainter& Painter;
  QRectF Rect;  // device pixels
  double ScaleX;
  double ScaleY;
  const DrawPageOptions& Options;
};

// A stored colour as a QColor: Windows values 0x00BBGGRR, system colours (high byte 0xFF or 0x80,
// index in the low byte) with the classic defaults, and an invalid colour for "none".
QColor ToQColor(TColor color);

// Fills the view's rectangle with `color` in the brush style (hatches drawn in the colour on a
// clear background); nothing for no colour or bsClear.
void PaintFill(const ViewPaint& paint, TColor color, TBrushStyle style);
// The drop shadow (right and bottom) when the frame has one.
void PaintShadow(const ViewPaint& paint, const TfrxFrame& frame);
// The frame lines its Typ selects, each in its own colour, style and width.
void PaintFrame(const ViewPaint& paint, TfrxFrame& frame);
// A pen for a line of the given stored style, width (report pixels) and colour.
QPen FramePen(TfrxFrameStyle style, double width, TColor color, double scale);
// The view's stored fill: its Color in its BrushStyle.
void PaintViewFill(const ViewPaint& paint, TfrxView& view);

// A framed rectangle with a text in it, for objects that cannot be drawn (an OLE object, a chart,
// a picture kept as opaque bytes, a barcode that cannot be encoded).
void PaintPlaceholder(const ViewPaint& paint, const QString& text);

// The painters of the view kinds (one file each).
void PaintMemo(const ViewPaint& paint, TfrxView& memo);
void PaintDotMatrixMemo(const ViewPaint& paint, TfrxView& memo);
void PaintPicture(const ViewPaint& paint, TfrxView& picture);
void PaintShape(const ViewPaint& paint, TfrxView& shape);
void PaintLine(const ViewPaint& paint, TfrxView& line);
void PaintGradient(const ViewPaint& paint, TfrxView& gradient);
void PaintCheckBox(const ViewPaint& paint, TfrxView& checkBox);
void PaintBarcode(const ViewPaint& paint, TfrxView& barcode, bool twoDimensional);
void PaintRich(const ViewPaint& paint, TfrxView& rich);
void PaintOther(const ViewPaint& paint, TfrxView& view);

}  // namespace zarvel
