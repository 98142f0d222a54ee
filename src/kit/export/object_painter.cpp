#include "kit/export/object_painter.h"

#include "fp3/property_access.h"
#include "fr3/io/defined_properties.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace zarvel {

namespace {

QFont ToQFont(const TfrxFont& font) {
  QFont result(font.Name());
  // Negative heights are character heights in pixels, positive ones cell heights.
  const int height = font.Height();
  result.setPixelSize(std::max(1, height < 0 ? -height : height * 3 / 4 + 1));
  const TFontStyles style = font.Style();
  result.setBold(style.Contains(TFontStyle::fsBold));
  result.setItalic(style.Contains(TFontStyle::fsItalic));
  result.setUnderline(style.Contains(TFontStyle::fsUnderline));
  result.setStrikeOut(style.Contains(TFontStyle::fsStrikeOut));
  return result;
}

Qt::PenStyle ToPenStyle(TfrxFrameStyle style) {
  switch (style) {
    case TfrxFrameStyle::fsDash: return Qt::DashLine;
    case TfrxFrameStyle::fsDot:
    case TfrxFrameStyle::fsAltDot:
    case TfrxFrameStyle::fsSquare: return Qt::DotLine;
    case TfrxFrameStyle::fsDashDot: return Qt::DashDotLine;
    case TfrxFrameStyle::fsDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

QPen LinePen(TfrxFrameLine& line) {
  QPen pen(ToQColor(line.Color()), std::max(0.1, line.Width()), ToPenStyle(line.Style()));
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

void PaintFill(QPainter& painter, TfrxView& view, const QRectF& rect) {
  if (view.Color() == clNone) return;
  painter.fillRect(rect, ToQColor(view.Color()));
}

void PaintFrame(QPainter& painter, TfrxFrame& frame, const QRectF& rect) {
  const TfrxFrameTypes typ = frame.Typ();
  if (typ.Empty()) return;
  painter.save();
  if (frame.DropShadow()) {
    const double w = frame.ShadowWidth();
    painter.fillRect(QRectF(rect.right(), rect.top() + w, w, rect.height()), ToQColor(frame.ShadowColor()));
    painter.fillRect(QRectF(rect.left() + w, rect.bottom(), rect.width(), w), ToQColor(frame.ShadowColor()));
  }
  if (typ.Contains(TfrxFrameType::ftLeft)) {
    painter.setPen(LinePen(frame.LeftLine()));
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
  }
  if (typ.Contains(TfrxFrameType::ftRight)) {
    painter.setPen(LinePen(frame.RightLine()));
    painter.drawLine(rect.topRight(), rect.bottomRight());
  }
  if (typ.Contains(TfrxFrameType::ftTop)) {
    painter.setPen(LinePen(frame.TopLine()));
    painter.drawLine(rect.topLeft(), rect.topRight());
  }
  if (typ.Contains(TfrxFrameType::ftBottom)) {
    painter.setPen(LinePen(frame.BottomLine()));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  }
  painter.restore();
}

void PaintMemo(QPainter& painter, TfrxCustomMemoView& memo, const QRectF& rect) {
  QString text = memo.Text();
  if (text.isEmpty()) return;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const double gapX = memo.GapX();
  const double gapY = FloatProp(memo, "GapY", 1);
  const QRectF inner = rect.adjusted(gapX, gapY, -gapX, -gapY);
  int flags = 0;
  switch (memo.HAlign()) {
    case TfrxHAlign::haRight: flags |= Qt::AlignRight; break;
    case TfrxHAlign::haCenter: flags |= Qt::AlignHCenter; break;
    case TfrxHAlign::haBlock: flags |= Qt::AlignJustify; break;
    default: flags |= Qt::AlignLeft; break;
  }
  switch (static_cast<TfrxVAlign>(OrdProp(memo, "VAlign"))) {
    case TfrxVAlign::vaBottom: flags |= Qt::AlignBottom; break;
    case TfrxVAlign::vaCenter: flags |= Qt::AlignVCenter; break;
    default: flags |= Qt::AlignTop; break;
  }
  if (OrdProp(memo, "WordWrap", 1) != 0) flags |= Qt::TextWordWrap;
  painter.save();
  if (OrdProp(memo, "Clipped", 1) != 0) painter.setClipRect(rect, Qt::IntersectClip);
  painter.setFont(ToQFont(memo.Font()));
  painter.setPen(ToQColor(memo.Font().Color()));
  painter.drawText(inner, flags, text);
  painter.restore();
}

void PaintPicture(QPainter& painter, TfrxPictureView& picture, const QRectF& rect) {
  const QImage& image = PictureGraphic(picture.Picture()).Image();
  if (image.isNull()) return;
  QRectF target = rect;
  if (OrdProp(picture, "Stretched", 1) == 0) {
    target = QRectF(rect.topLeft(), QSizeF(image.width(), image.height()));
    if (OrdProp(picture, "Center") != 0) target.moveCenter(rect.center());
  } else if (OrdProp(picture, "KeepAspectRatio", 1) != 0) {
    QSizeF size(image.width(), image.height());
    size.scale(rect.size(), Qt::KeepAspectRatio);
    target = QRectF(rect.topLeft(), size);
    if (OrdProp(picture, "Center") != 0) target.moveCenter(rect.center());
  }
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

void PaintShape(QPainter& painter, TfrxView& shape, const QRectF& rect) {
  painter.save();
  TfrxFrame& frame = shape.Frame();
  painter.setPen(QPen(ToQColor(frame.Color()), std::max(0.1, frame.Width()), ToPenStyle(frame.Style())));
  painter.setBrush(shape.Color() == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(shape.Color())));
  switch (static_cast<TfrxShapeKind>(OrdProp(shape, "Shape"))) {
    case TfrxShapeKind::skRoundRectangle: {
      const double curve = std::max<double>(2, static_cast<double>(OrdProp(shape, "Curve")));
      painter.drawRoundedRect(rect, curve * 2, curve * 2);
      break;
    }
    case TfrxShapeKind::skEllipse: painter.drawEllipse(rect); break;
    case TfrxShapeKind::skTriangle:
      painter.drawPolygon(QPolygonF{{rect.center().x(), rect.top()}, rect.bottomRight(), rect.bottomLeft()});
      break;
    case TfrxShapeKind::skDiamond:
      painter.drawPolygon(QPolygonF{{rect.center().x(), rect.top()},
                                    {rect.right(), rect.center().y()},
                                    {rect.center().x(), rect.bottom()},
                                    {rect.left(), rect.center().y()}});
      break;
    case TfrxShapeKind::skDiagonal1: painter.drawLine(rect.bottomLeft(), rect.topRight()); break;
    case TfrxShapeKind::skDiagonal2: painter.drawLine(rect.topLeft(), rect.bottomRight()); break;
    default: painter.drawRect(rect); break;
  }
  painter.restore();
}

void PaintLine(QPainter& painter, TfrxView& line, const QRectF& rect) {
  TfrxFrame& frame = line.Frame();
  painter.save();
  painter.setPen(QPen(ToQColor(frame.Color()), std::max(0.1, frame.Width()), ToPenStyle(frame.Style())));
  painter.drawLine(rect.topLeft(), rect.bottomRight());
  painter.restore();
}

}  // namespace

QRectF PaperRect(const TfrxComponent& obj) {
  double left = 0;
  double top = 0;
  for (const TfrxComponent* c = &obj; c; c = c->Parent()) {
    left += c->Left();
    top += c->Top();
    if (dynamic_cast<const TfrxReportPage*>(c)) break;
  }
  return QRectF(left, top, obj.Width(), obj.Height());
}

QColor ToQColor(TColor color) {
  if (color == clNone) return Qt::transparent;
  if (color < 0) {
    switch (color & 0xFF) {
      case 5: return QColor(255, 255, 255);    // window
      case 8: return QColor(0, 0, 0);          // window text
      case 15: return QColor(240, 240, 240);   // button face
      case 16: return QColor(160, 160, 160);   // button shadow
      default: return QColor(0, 0, 0);
    }
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void PaintExportedObject(QPainter& painter, TfrxComponent& obj, QString* linkTarget) {
  auto* view = dynamic_cast<TfrxView*>(&obj);
  if (!view || !view->Visible()) return;
  const QRectF rect = PaperRect(obj);
  if (linkTarget) *linkTarget = StrProp(obj, "URL");
  if (auto* line = dynamic_cast<TfrxCustomLineView*>(view)) {
    PaintLine(painter, *line, rect);
    return;
  }
  if (IsClass(obj, "TfrxShapeView")) {
    PaintShape(painter, *view, rect);
    return;
  }
  PaintFill(painter, *view, rect);
  if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(view)) PaintMemo(painter, *memo, rect);
  else if (auto* picture = dynamic_cast<TfrxPictureView*>(view)) PaintPicture(painter, *picture, rect);
  PaintFrame(painter, view->Frame(), rect);
}

}  // namespace zarvel
