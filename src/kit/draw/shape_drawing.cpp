// Shapes, lines with arrows, gradient views and check boxes.

#include "fp3/property_access.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/classes/views.h"
#include "kit/draw/view_painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace zarvel {

namespace {

// Draws shapes, lines with arrow heads, gradients and check boxes from an object's properties into
// its rectangle on the painter. Colours, frame and named properties are read at each call and
// nothing is kept between calls. Shapes and lines share one outline pen built from the frame,
// which is why those two draw no separate frame, while gradients and check boxes paint theirs last
// so that it lies on top. Painter settings changed along the way are saved and restored around the
// drawing.
QBrush ViewBrush(TfrxView& view) {
  const QColor color = ToQColor(view.Color());
  const auto style = static_cast<TBrushStyle>(OrdProp(view, "BrushStyle", 0));
  if (!color.isValid() || style == TBrushStyle::bsClear) return Qt::NoBrush;
  switch (style) {
    case TBrushStyle::bsHorizontal: return {color, Qt::HorPattern};
    case TBrushStyle::bsVertical: return {color, Qt::VerPattern};
    case TBrushStyle::bsFDiagonal: return {color, Qt::BDiagPattern};
    case TBrushStyle::bsBDiagonal: return {color, Qt::FDiagPattern};
    case TBrushStyle::bsCross: return {color, Qt::CrossPattern};
    case TBrushStyle::bsDiagCross: return {color, Qt::DiagCrossPattern};
    default: return color;
  }
}

// The frame's colour, style and width as the outline pen of a shape or a line.
QPen OutlinePen(const ViewPaint& paint, TfrxView& view) {
  const TfrxFrame& frame = view.Frame();
  QPen pen =
      FramePen(frame.Style(), frame.Width(), frame.Color(), std::min(paint.ScaleX, paint.ScaleY));
  // Dashed and dotted styles keep the cap they came with, because a round cap would lengthen each
  // dash and close the gaps.
  if (frame.Style() == TfrxFrameStyle::fsSolid || frame.Style() == TfrxFrameStyle::fsDouble)
    pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

void PaintShape(const ViewPaint& paint, TfrxView& shape) {
  QPainter& p = paint.Painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPen pen = OutlinePen(paint, shape);
  // An invalid colour means no outline, but the pen's width still counts in the inset below.
  p.setPen(pen.color().isValid() ? pen : QPen(Qt::NoPen));
  p.setBrush(ViewBrush(shape));
  // The outline lies inside the object's rectangle.
  const double inset = pen.widthF() / 2;
  // Half the pen falls on either side of the path, so a 4 pixel pen needs an inset of 2.
  // Normalizing comes first, as insetting a rectangle of negative size would enlarge it.
  const QRectF r = paint.Rect.normalized().adjusted(inset, inset, -inset, -inset);
  switch (static_cast<TfrxShapeKind>(OrdProp(shape, "Shape", 0))) {
    case TfrxShapeKind::skRectangle: p.drawRect(r); break;
    case TfrxShapeKind::skRoundRectangle: {
      // Curve is the corner's diameter in tenths of the shorter side (0 = the usual quarter).
      const double curve = double(OrdProp(shape, "Curve", 0));
      const double shorter = std::min(r.width(), r.height());
      // With a shorter side of 100, a curve of 2 gives a diameter of 20 and so a radius of 10; 0
      // gives 12.5. From 10 upwards the radius stays at 50, half the side.
      const double radius = curve > 0 ? std::min(shorter / 2, shorter * curve / 20) : shorter / 8;
      p.drawRoundedRect(r, radius, radius);
      break;
    }
    case TfrxShapeKind::skEllipse: p.drawEllipse(r); break;
    case TfrxShapeKind::skTriangle:
      p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
      break;
    case TfrxShapeKind::skDiamond:
      p.drawPolygon(
          QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                     QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
      break;
    case TfrxShapeKind::skDiagonal1: p.drawLine(r.bottomLeft(), r.topRight()); break;
    case TfrxShapeKind::skDiagonal2: p.drawLine(r.topLeft(), r.bottomRight()); break;
  }
  p.restore();
}

namespace {

// An arrow head at `tip` for a line coming from `from`: length and half-width in report pixels.
void PaintArrow(QPainter& painter, QPointF from, QPointF tip, double length, double width,
                bool solid) {
  const QLineF shaft(tip, from);
  // Both ends in one place give no direction, and the division below would be by zero.
  if (shaft.length() <= 0) return;
  const QPointF unit = (from - tip) / shaft.length();
  const QPointF normal(-unit.y(), unit.x());
  // For a tip at (100, 0), a line from (0, 0), length 20 and width 5, the base is at (80, 0) and
  // the corners are at (80, -5) and (80, 5).
  const QPointF base = tip + unit * length;
  const QPointF a = base + normal * width, b = base - normal * width;
  if (solid) {
    painter.save();
    // Filled in the line's own colour; the save and restore keep this brush from reaching later
    // drawing.
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(QPolygonF({tip, a, b}));
    painter.restore();
  } else {
    painter.drawLine(QLineF(tip, a));
    painter.drawLine(QLineF(tip, b));
  }
}

}  // namespace

void PaintLine(const ViewPaint& paint, TfrxView& line) {
  const TfrxFrame& frame = line.Frame();
  // Without a visible colour or width the arrow heads are left out as well.
  if (!ToQColor(frame.Color()).isValid() || frame.Width() <= 0) return;
  QPainter& p = paint.Painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen = OutlinePen(paint, line);
  // Replaces the round cap of the shared pen, so the line ends exactly at its end points.
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const QPointF start = paint.Rect.topLeft();
  // Uses the object's signed width and height, so a negative size runs left or up from the start.
  QPointF end = start + QPointF(line.Width() * paint.ScaleX, line.Height() * paint.ScaleY);
  // A line that is not diagonal runs along its longer side.
  if (OrdProp(line, "Diagonal", 0) == 0) {
    // A width of 200 and a height of 3 give a level line; equal sides count as level too. The end
    // point is moved before the arrows use it, so they follow the line as drawn.
    if (std::abs(line.Width()) >= std::abs(line.Height()))
      end.setY(start.y());
    else
      end.setX(start.x());
  }
  p.drawLine(QLineF(start, end));
  const double scale = std::min(paint.ScaleX, paint.ScaleY);
  const double length = double(OrdProp(line, "ArrowLength", 20)) * scale;
  const double width = double(OrdProp(line, "ArrowWidth", 5)) * scale;
  const bool solid = OrdProp(line, "ArrowSolid", 0) != 0;
  // The heads are outlined without gaps even when the line itself is dashed.
  pen.setStyle(Qt::SolidLine);
  p.setPen(pen);
  // The tip is the second point, so the head at the start is drawn as if the line came from the
  // end.
  if (OrdProp(line, "ArrowStart", 0) != 0) PaintArrow(p, end, start, length, width, solid);
  if (OrdProp(line, "ArrowEnd", 0) != 0) PaintArrow(p, start, end, length, width, solid);
  p.restore();
}

void PaintGradient(const ViewPaint& paint, TfrxView& view) {
  const QColor begin = ToQColor(TColor(OrdProp(view, "BeginColor", clWhite)));
  const QColor end = ToQColor(TColor(OrdProp(view, "EndColor", clBlack)));
  // Compared by name; an empty or unknown style ends up in the horizontal branch.
  const QString style = StrProp(view, "Style");
  const QRectF& r = paint.Rect;
  QBrush brush;
  if (style == u"gsVertical") {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, begin), g.setColorAt(1, end);
    brush = g;
  } else if (style == u"gsElliptic" || style == u"gsRectangle") {
    // Begin colour at the rim, end colour at the centre.
    QRadialGradient g(r.center(), std::hypot(r.width(), r.height()) / 2);
    // The radius is half the diagonal, so the begin colour is reached exactly in the corners: a 60
    // by 80 rectangle has a radius of 50, and the middles of its sides still show a mixture.
    g.setColorAt(0, end), g.setColorAt(1, begin);
    brush = g;
  } else if (style == u"gsVertCenter") {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The end colour lies along the middle and both edges have the begin colour.
    g.setColorAt(0, begin), g.setColorAt(0.5, end), g.setColorAt(1, begin);
    brush = g;
  } else if (style == u"gsHorizCenter") {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, begin), g.setColorAt(0.5, end), g.setColorAt(1, begin);
    brush = g;
  } else {  // gsHorizontal, the default
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, begin), g.setColorAt(1, end);
    brush = g;
  }
  // One invalid colour is enough to leave out the fill; the frame is still drawn.
  if (begin.isValid() && end.isValid()) paint.Painter.fillRect(r, brush);
  PaintFrame(paint, view.Frame());
}

void PaintCheckBox(const ViewPaint& paint, TfrxView& view) {
  // Shadow, fill, mark and frame go from back to front, so their order matters.
  PaintShadow(paint, view.Frame());
  PaintViewFill(paint, view);
  const bool checked = OrdProp(view, "Checked", 1) != 0;
  QString style = StrProp(view, checked ? "CheckStyle" : "UncheckStyle");
  if (style.size() > 2) style = style.mid(2);  // "csCheck", "usCross" -> "Check", "Cross"
  // An unchecked box without a style stays empty, and so does any style not matched below.
  if (style.isEmpty()) style = checked ? QStringLiteral("Check") : QString();
  QColor color = ToQColor(TColor(OrdProp(view, "CheckColor", clBlack)));
  if (!color.isValid()) color = Qt::black;

  // The mark sits in a square centred in the object, a fifth of it in from each side.
  const QRectF& r = paint.Rect;
  // A 50 by 30 object gives a square of 30; the mark is inset by 6 on each side and is 18 wide.
  const double side = std::min(r.width(), r.height());
  const QRectF box(r.center() - QPointF(side, side) / 2, QSizeF(side, side));
  const QRectF m = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
  QPainter& p = paint.Painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the box, 3.75 for a side of 30, and is at least 1 so that small boxes
  // keep a visible mark.
  QPen pen(color, std::max(1.0, side / 8));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  if (style == u"Check") {
    // Starts at the left a little below the middle, goes down to the bottom at two fifths of the
    // width, then up to the top right corner.
    p.drawPolyline(QPolygonF({QPointF(m.left(), m.top() + m.height() * 0.55),
                              QPointF(m.left() + m.width() * 0.4, m.bottom()), m.topRight()}));
  } else if (style == u"Cross") {
    p.drawLine(m.topLeft(), m.bottomRight());
    p.drawLine(m.topRight(), m.bottomLeft());
  } else if (style == u"LineCross") {
    // This cross uses the whole square instead of the inset one, with a stroke half as thick.
    p.setPen(QPen(color, std::max(1.0, side / 16)));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
  } else if (style == u"Plus") {
    p.drawLine(QPointF(m.center().x(), m.top()), QPointF(m.center().x(), m.bottom()));
    p.drawLine(QPointF(m.left(), m.center().y()), QPointF(m.right(), m.center().y()));
  } else if (style == u"Minus") {
    p.drawLine(QPointF(m.left(), m.center().y()), QPointF(m.right(), m.center().y()));
  }
  p.restore();
  PaintFrame(paint, view.Frame());
}

}  // namespace zarvel
