/*
 * Finds an object's place on the paper and draws it there with the page drawing code. Coordinates
 * stay in report pixels up to the DrawView call, where the corner is multiplied by the scale.
 */
#include "kit/export/object_painter.h"

#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "kit/draw/page_drawing.h"

namespace zarvel {

QRectF PaperRect(const TfrxComponent& obj) {
  double left = 0;
  double top = 0;
  for (const TfrxComponent* c = &obj; c; c = c->Parent()) {
    left += c->Left();
    top += c->Top();
    // The page is added before the walk stops, so its margins count and nothing above it does.
    if (dynamic_cast<const TfrxReportPage*>(c)) break;
  }
  return QRectF(left, top, obj.Width(), obj.Height());
}

QString PaintExportedObject(QPainter& painter, TfrxComponent& obj, double scale, bool vector,
                            int totalPages) {
  auto* view = dynamic_cast<TfrxView*>(&obj);
  if (!view || !view->Visible()) return {};
  DrawPageOptions options;
  options.ScaleX = options.ScaleY = scale;
  options.Vector = vector;
  options.TotalPages = totalPages;
  DrawView(*view, painter, PaperRect(obj).topLeft() * scale, scale, scale, options);
  return StrProp(obj, "URL");
}

}  // namespace zarvel
