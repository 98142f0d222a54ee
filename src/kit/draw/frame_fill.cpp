// Colours, fills, drop shadows and frames of views, and the placeholder box.

#include "fp3/property_access.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/classes/views.h"
#include "kit/draw/view_painting.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace zarvel {

namespace {

// The classic defaults of the system colours, by index (0x00RRGGBB here).
constexpr std::array<QRgb, 31> kSystemColors{
    0xC8C8C8,  // scroll bar
    0x3A6EA5,  // background
    0x0A246A,  // active caption
    0x808080,  // inactive caption
    0xD4D0C8,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xD4D0C8,  // active border
    0xD4D0C8,  // inactive border
    0x808080,  // application workspace
    0x0A246A,  // highlight
    0xFFFFFF,  // highlight text
    0xD4D0C8,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xD4D0C8,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x404040,  // 3D dark shadow
    0xD4D0C8,  // 3D light
    0x000000,  // info text
    0xFFFFE1,  // info background
    0xB5B5B5,  // (unused)
    0x0000FF,  // hot light
    0xA6CAF0,  // gradient active caption
    0xC0C0C0,  // gradient inactive caption
    0x316AC5,  // menu highlight
    0xECE9D8,  // menu bar
};

Qt::BrushStyle QtBrushStyle(TBrushStyle style) {
  switch (style) {
    case TBrushStyle::bsSolid: return Qt::SolidPattern;
    case TBrushStyle::bsClear: return Qt::NoBrush;
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal:
      return Qt::BDiagPattern;  // "/" lines, as on the template's screen
    case TBrushStyle::bsBDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

}  // namespace

QColor ToQColor(TColor color) {
  if (color == clNone) return {};
  const auto value = static_cast<std::uint32_t>(color);
  const std::uint32_t high = value >> 24;
  if (high == 0xFF || high == 0x80) {
    const std::uint32_t index = value & 0xFF;
    return index < kSystemColors.size() ? QColor(kSystemColors[index]) : QColor(Qt::black);
  }
  if (high != 0) return {};  // palette-relative and other forms: nothing we can show
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void PaintFill(const ViewPaint& paint, TColor color, TBrushStyle style) {
  const QColor fill = ToQColor(color);
  if (!fill.isValid() || style == TBrushStyle::bsClear) return;
  QBrush brush(fill, QtBrushStyle(style));
  if (style != TBrushStyle::bsSolid) {
    // Hatch lines about one report pixel apart at every scale (8 device pixels at 96 dpi).
    brush.setTransform(
        QTransform::fromScale(std::max(1.0, paint.ScaleX), std::max(1.0, paint.ScaleY)));
  }
  paint.Painter.fillRect(paint.Rect, brush);
}

void PaintViewFill(const ViewPaint& paint, TfrxView& view) {
  PaintFill(paint, view.Color(), static_cast<TBrushStyle>(OrdProp(view, "BrushStyle", 0)));
}

void PaintShadow(const ViewPaint& paint, const TfrxFrame& frame) {
  if (!frame.DropShadow() || frame.ShadowWidth() <= 0) return;
  const QColor color = ToQColor(frame.ShadowColor());
  if (!color.isValid()) return;
  const double sx = frame.ShadowWidth() * paint.ScaleX;
  const double sy = frame.ShadowWidth() * paint.ScaleY;
  const QRectF& r = paint.Rect;
  paint.Painter.fillRect(QRectF(r.right(), r.top() + sy, sx, r.height()), color);
  paint.Painter.fillRect(QRectF(r.left() + sx, r.bottom(), r.width() - sx, sy), color);
}

QPen FramePen(TfrxFrameStyle style, double width, TColor color, double scale) {
  const double w = std::max(width * scale, 0.0);
  QPen pen(ToQColor(color), w);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  // Dash patterns are in units of the pen width; thin pens keep the pattern one report pixel long.
  const double unit = w > 0 ? std::max(1.0, scale / w) : 1.0;
  const auto dashes = [&](std::initializer_list<double> pattern) {
    QList<qreal> list;
    for (double d : pattern) list << d * unit;
    pen.setDashPattern(list);
  };
  switch (style) {
    case TfrxFrameStyle::fsSolid:
    case TfrxFrameStyle::fsDouble: pen.setCapStyle(Qt::SquareCap); break;
    case TfrxFrameStyle::fsDash: dashes({6, 2}); break;
    case TfrxFrameStyle::fsDot: dashes({2, 2}); break;
    case TfrxFrameStyle::fsDashDot: dashes({6, 2, 2, 2}); break;
    case TfrxFrameStyle::fsDashDotDot: dashes({6, 2, 2, 2, 2, 2}); break;
    case TfrxFrameStyle::fsAltDot: dashes({1, 1}); break;
    case TfrxFrameStyle::fsSquare: dashes({3, 3}); break;
  }
  return pen;
}

namespace {

// A frame line as the device gets it.
struct FrameStroke {
  QPen Pen;
  QLineF Line;
};

// One frame line from `a` to `b`; a double line is two lines of the line's width, one outside
// the edge and one inside, a width apart (`inward` points into the view).
void AddFrameLine(std::vector<FrameStroke>& strokes, const TfrxFrameLine& line, QPointF a,
                  QPointF b, QPointF inward, double scale) {
  if (line.Width() <= 0 || !ToQColor(line.Color()).isValid()) return;
  if (line.Style() == TfrxFrameStyle::fsDouble) {
    const QPen pen = FramePen(TfrxFrameStyle::fsSolid, line.Width(), line.Color(), scale);
    const QPointF shift = inward * (line.Width() * scale);
    strokes.push_back({pen, QLineF(a - shift, b - shift)});
    strokes.push_back({pen, QLineF(a + shift, b + shift)});
    return;
  }
  strokes.push_back({FramePen(line.Style(), line.Width(), line.Color(), scale), QLineF(a, b)});
}

}  // namespace

void PaintFrame(const ViewPaint& paint, TfrxFrame& frame) {
  const TfrxFrameTypes typ = frame.Typ();
  if (typ.Empty()) return;
  const QRectF& r = paint.Rect;
  const QPointF tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(), br = r.bottomRight();
  std::vector<FrameStroke> strokes;
  strokes.reserve(8);
  if (typ.Contains(TfrxFrameType::ftLeft))
    AddFrameLine(strokes, frame.LeftLine(), tl, bl, {1, 0}, paint.ScaleX);
  if (typ.Contains(TfrxFrameType::ftRight))
    AddFrameLine(strokes, frame.RightLine(), tr, br, {-1, 0}, paint.ScaleX);
  if (typ.Contains(TfrxFrameType::ftTop))
    AddFrameLine(strokes, frame.TopLine(), tl, tr, {0, 1}, paint.ScaleY);
  if (typ.Contains(TfrxFrameType::ftBottom))
    AddFrameLine(strokes, frame.BottomLine(), bl, br, {0, -1}, paint.ScaleY);
  if (strokes.empty()) return;
  QPainter& p = paint.Painter;
  p.save();
  p.setBrush(Qt::NoBrush);
  // Lines of one pen go to the device in one call, which a vector device strokes as one path of
  // separate lines: the same lines with their own ends, a fraction of the drawing work.
  std::vector<QLineF> lines;
  for (std::size_t first = 0; first < strokes.size();) {
    lines.clear();
    std::size_t next = first;
    for (; next < strokes.size() && strokes[next].Pen == strokes[first].Pen; ++next)
      lines.push_back(strokes[next].Line);
    p.setPen(strokes[first].Pen);
    p.drawLines(lines.data(), int(lines.size()));
    first = next;
  }
  p.restore();
}

void PaintPlaceholder(const ViewPaint& paint, const QString& text) {
  QPainter& p = paint.Painter;
  p.save();
  p.setClipRect(paint.Rect, Qt::IntersectClip);
  p.fillRect(paint.Rect, QColor(0xF0, 0xF0, 0xF0));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), std::max(1.0, paint.ScaleX)));
  p.setBrush(Qt::NoBrush);
  const double inset = 0.5 * std::max(1.0, paint.ScaleX);
  p.drawRect(paint.Rect.adjusted(inset, inset, -inset, -inset));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, int(11 * paint.ScaleY)));
  p.setFont(font);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawText(paint.Rect, Qt::AlignCenter | Qt::TextWordWrap, text);
  p.restore();
}

}  // namespace zarvel
