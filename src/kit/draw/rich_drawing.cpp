// Rich text objects: their RTF read into a text document and painted inside the gaps.

#include "fp3/property_access.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "kit/draw/rtf_reader.h"
#include "kit/draw/text_layout.h"
#include "kit/draw/view_painting.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace zarvel {

namespace {

// The RTF bytes of a rich text object: its kept "RichEdit" value is a binary block (type byte and
// 4-byte length) around them.
QByteArray RichText(const TfrxView& view) {
  const QByteArray value = KeptDefinedValue(view, "RichEdit");
  return value.size() > 5 ? value.mid(5) : QByteArray();
}

}  // namespace

void PaintRich(const ViewPaint& paint, TfrxView& view) {
  PaintShadow(paint, view.Frame());
  PaintViewFill(paint, view);
  QTextDocument document;
  document.setDocumentMargin(0);
  QFont base(QStringLiteral("Arial"));
  base.setPixelSize(int(13 * kLayoutScale));
  base.setHintingPreference(QFont::PreferNoHinting);
  document.setDefaultFont(base);
  if (ReadRtf(RichText(view), document, kLayoutScale)) {
    const double gapX = FloatProp(view, "GapX", 2), gapY = FloatProp(view, "GapY", 1);
    document.setTextWidth(std::max(0.0, view.Width() - 2 * gapX) * kLayoutScale);
    QPainter& p = paint.Painter;
    p.save();
    p.setClipRect(paint.Rect, Qt::IntersectClip);
    p.translate(paint.Rect.topLeft());
    p.scale(paint.ScaleX / kLayoutScale, paint.ScaleY / kLayoutScale);
    p.translate(gapX * kLayoutScale, gapY * kLayoutScale);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&p, context);
    p.restore();
  }
  PaintFrame(paint, view.Frame());
}

}  // namespace zarvel
