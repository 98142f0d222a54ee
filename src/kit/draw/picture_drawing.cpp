// Pictures and the placeholder box of objects that have nothing of their own to draw yet.

#include "fp3/property_access.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "kit/draw/view_painting.h"

#include <QPainter>

namespace zarvel {

namespace {

// Where the picture goes inside the object's rectangle.
QRectF PictureRect(const ViewPaint& paint, TfrxView& view, QSizeF natural) {
  const QRectF& r = paint.Rect;
  const bool center = OrdProp(view, "Center", 0) != 0;
  if (OrdProp(view, "Stretched", 1) != 0) {
    if (OrdProp(view, "KeepAspectRatio", 1) == 0 || natural.isEmpty()) return r;
    const QSizeF fitted = natural.scaled(r.size(), Qt::KeepAspectRatio);
    // Kept in proportion the picture sits at the top left, or in the middle when centred.
    const QPointF at =
        center ? r.center() - QPointF(fitted.width(), fitted.height()) / 2 : r.topLeft();
    return {at, fitted};
  }
  // Unstretched: one picture pixel is one report pixel.
  const QSizeF size(natural.width() * paint.ScaleX, natural.height() * paint.ScaleY);
  const QPointF at = center ? r.center() - QPointF(size.width(), size.height()) / 2 : r.topLeft();
  return {at, size};
}

}  // namespace

void PaintPicture(const ViewPaint& paint, TfrxView& view) {
  auto& pictureView = static_cast<TfrxPictureView&>(view);
  PaintShadow(paint, view.Frame());
  PaintViewFill(paint, view);
  const TfrxGraphic graphic = PictureGraphic(pictureView.Picture());
  if (!graphic.Image().isNull()) {
    QImage image = graphic.Image();
    if (OrdProp(view, "Transparent", 0) != 0) {
      const QColor key = ToQColor(TColor(OrdProp(view, "TransparentColor", clWhite)));
      if (key.isValid()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb rgb = key.rgb();
        for (int y = 0; y < image.height(); ++y) {
          auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
          for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == rgb) line[x] = 0;
        }
      }
    }
    QPainter& p = paint.Painter;
    p.save();
    p.setClipRect(paint.Rect, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.drawImage(PictureRect(paint, view, QSizeF(image.size())), image);
    p.restore();
  } else if (!graphic.IsEmpty()) {
    PaintPlaceholder(paint, graphic.ClassName());
  }
  PaintFrame(paint, view.Frame());
}

void PaintOther(const ViewPaint& paint, TfrxView& view) {
  QString name = view.ClassName();
  if (name.startsWith(u"Tfrx")) name = name.mid(4);
  if (name.endsWith(u"View")) name.chop(4);
  PaintPlaceholder(paint, name);
  PaintFrame(paint, view.Frame());
}

}  // namespace zarvel
