// Drawing a page: paper, background, margins, and every view that touches the visible region.

#include "kit/draw/page_drawing.h"

#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "kit/draw/view_painting.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace zarvel {

namespace {

constexpr double kPixelsPerMillimetre = 3.77953;
// Views this close to the visible region are still drawn, so frames, shadows and italic
// overhangs are not cut at its edge.
constexpr double kVisibleMargin = 20;

bool IsPrintable(const TfrxView& view) { return OrdProp(view, "Printable", 1) != 0; }

// The painter's visible region in its own coordinates: the device, narrowed by the clip.
QRectF VisibleRect(const QPainter& painter) {
  // The device rectangle is mapped back through the inverse transform: an 800 x 600 device under a
  // painter scaled by 2 shows 400 x 300. A null result makes the page walk draw every view.
  QRectF visible;
  if (const QPaintDevice* device = painter.device()) {
    bool invertible = false;
    const QTransform inverse = painter.transform().inverted(&invertible);
    if (invertible) visible = inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
  }
  if (painter.hasClipping()) {
    const QRectF clip = painter.clipBoundingRect();
    visible = visible.isNull() ? clip : visible.intersected(clip);
  }
  return visible;
}

// Walks the component tree and turns positions relative to a parent into absolute ones. A memo at
// Top 5 in a band at Top 100 arrives as 105, and with ScaleY 2 and OffsetY 80 it is drawn at 290.
// A hidden component takes its whole subtree with it, and children are drawn after their parent,
// so over it.
struct PageWalk {
  QPainter& Painter;
  const DrawPageOptions& Options;
  QRectF Visible;  // widened; null when every view is drawn

  void Children(const TfrxComponent& parent, double left, double top) {
    for (TfrxComponent* child : parent.Objects()) {
      if (!child->Visible()) continue;
      const double x = left + child->Left();
      const double y = top + child->Top();
      if (child->InheritsFrom(TfrxView::StaticClass())) View(static_cast<TfrxView&>(*child), x, y);
      Children(*child, x, y);
    }
  }

  void View(TfrxView& view, double left, double top) {
    // Leaving here skips this view alone; Children still visits the objects inside it, which are
    // tested on their own.
    if (Options.Printer && !IsPrintable(view)) return;
    const QPointF origin(left * Options.ScaleX + Options.OffsetX,
                         top * Options.ScaleY + Options.OffsetY);
    // A negative width or height puts the rectangle left of or above its origin; normalized()
    // turns it round for the test, while DrawView works from the sizes as they are.
    if (!Visible.isNull()) {
      const QRectF rect =
          QRectF(origin, QSizeF(view.Width() * Options.ScaleX, view.Height() * Options.ScaleY))
              .normalized();
      // A line of no width or height still occupies its pen's width.
      if (!rect.adjusted(-1, -1, 1, 1).intersects(Visible)) return;
    }
    DrawView(view, Painter, origin, Options.ScaleX, Options.ScaleY, Options);
  }
};

void PaintBackPicture(QPainter& painter, TfrxReportPage& page, const QRectF& paper, bool printer) {
  const bool shown = OrdProp(page, printer ? "BackPicturePrintable" : "BackPictureVisible", 1) != 0;
  if (!shown) return;
  const auto* picture = dynamic_cast<const TfrxPicture*>(SubObjectProp(page, "BackPicture"));
  if (!picture) return;
  const TfrxGraphic graphic = PictureGraphic(*picture);
  if (graphic.Image().isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Stretched over the whole paper, margins included, whatever the image's proportions.
  painter.drawImage(paper, graphic.Image());
  painter.restore();
}

}  // namespace

// Picks the painting routine by class. The first InheritsFrom test that holds wins and takes
// derived classes too. PaintMemo and PaintDotMatrixMemo cast the view without a test, so they must
// be called from the memo branch only.
void DrawView(TfrxView& view, QPainter& painter, QPointF origin, double scaleX, double scaleY,
              const DrawPageOptions& options) {
  const ViewPaint paint{painter,
                        QRectF(origin, QSizeF(view.Width() * scaleX, view.Height() * scaleY)),
                        scaleX, scaleY, options};
  if (view.InheritsFrom(TfrxCustomMemoView::StaticClass())) {
    if (IsClass(view, "TfrxDMPMemoView"))
      PaintDotMatrixMemo(paint, view);
    else
      PaintMemo(paint, view);
  } else if (view.InheritsFrom(TfrxPictureView::StaticClass())) {
    PaintPicture(paint, view);
  } else if (view.InheritsFrom(TfrxCustomLineView::StaticClass())) {
    PaintLine(paint, view);
  } else if (view.InheritsFrom(TfrxShapeView::StaticClass())) {
    PaintShape(paint, view);
  } else if (view.InheritsFrom(TfrxSubreport::StaticClass())) {
    // A subreport's output is on the page as objects of its own.
  } else {
    // The remaining classes are matched by exact name, and a name not listed here ends in
    // PaintOther.
    const QString& name = view.ClassName();
    if (name == u"TfrxGradientView")
      PaintGradient(paint, view);
    else if (name == u"TfrxCheckBoxView")
      PaintCheckBox(paint, view);
    else if (name == u"TfrxBarCodeView")
      PaintBarcode(paint, view, false);
    else if (name == u"TfrxBarcode2DView")
      PaintBarcode(paint, view, true);
    else if (name == u"TfrxRichView")
      PaintRich(paint, view);
    else
      PaintOther(paint, view);
  }
}

void DrawPageObject(TfrxReportPage& page, int index, QPainter& painter,
                    const DrawPageOptions& options) {
  DrawPageOptions opts = options;
  if (opts.TotalPages <= 0) opts.TotalPages = 1;
  const bool mirrored = OrdProp(page, "MirrorMargins", 0) != 0 && index % 2 == 1;
  const double leftMargin = mirrored ? page.RightMargin() : page.LeftMargin();
  const double rightMargin = mirrored ? page.LeftMargin() : page.RightMargin();

  painter.save();
  QRectF visible;
  if (!options.Vector) {
    // Taken before the clip to the paper is set, so it reflects the caller's clip and device. For
    // a vector device it stays null, which turns the skipping of views off.
    visible = VisibleRect(painter);
    if (!visible.isNull())
      visible.adjust(-kVisibleMargin, -kVisibleMargin, kVisibleMargin, kVisibleMargin);
  }
  // Rounded after the offset is added, so that the edge falls on a whole device pixel: 210 mm at
  // scale 1 and offset 0 is 793.7 and becomes 794.
  const double paperRight =
      std::round(page.PaperWidth() * kPixelsPerMillimetre * opts.ScaleX + opts.OffsetX);
  const double paperBottom =
      std::round(page.PaperHeight() * kPixelsPerMillimetre * opts.ScaleY + opts.OffsetY);
  const QRectF paper(QPointF(opts.OffsetX, opts.OffsetY), QPointF(paperRight, paperBottom));
  if (!opts.Printer) painter.setClipRect(paper, Qt::IntersectClip);

  // Colour, back picture, page frame and views are painted in this order, later ones over earlier
  // ones. clNone gives an invalid colour and leaves the paper as it was.
  const QColor pageColor = ToQColor(TColor(OrdProp(page, "Color", clNone)));
  if (pageColor.isValid()) painter.fillRect(paper, pageColor);
  PaintBackPicture(painter, page, paper, opts.Printer);
  // The page frame surrounds the printable area.
  const QRectF printable(
      QPointF(opts.OffsetX + leftMargin * kPixelsPerMillimetre * opts.ScaleX,
              opts.OffsetY + page.TopMargin() * kPixelsPerMillimetre * opts.ScaleY),
      QPointF(paperRight - rightMargin * kPixelsPerMillimetre * opts.ScaleX,
              paperBottom - page.BottomMargin() * kPixelsPerMillimetre * opts.ScaleY));
  PaintFrame(ViewPaint{painter, printable, opts.ScaleX, opts.ScaleY, opts}, page.Frame());

  // From here the offsets mean the printable area's corner, no longer the paper's; a 10 mm margin
  // at scale 2 adds 75.6 device pixels. This must follow the paper and frame rectangles, which
  // start from the paper's corner, and precede the walk, which places views by `opts`.
  opts.OffsetX += leftMargin * kPixelsPerMillimetre * opts.ScaleX;
  opts.OffsetY += page.TopMargin() * kPixelsPerMillimetre * opts.ScaleY;
  PageWalk walk{painter, opts, visible};
  walk.Children(page, 0, 0);
  painter.restore();
}

void DrawPage(TfrxPreviewPages& pages, int index, QPainter& painter,
              const DrawPageOptions& options) {
  if (index < 0 || index >= pages.Count()) return;
  TfrxReportPage* page = pages.GetPage(index);
  if (!page) return;
  // Pictures of pages stored whole carry only their number in the picture cache.
  page->ForEachDescendant([&pages](TfrxComponent* obj) {
    if (!obj->InheritsFrom(TfrxPictureView::StaticClass())) return;
    auto* picture = static_cast<TfrxPictureView*>(obj);
    // Only an empty picture with a number above 0 is fetched, and this has to precede the drawing,
    // since DrawPageObject has no access to the store.
    if (picture->ImageIndex() > 0 && PictureGraphic(picture->Picture()).IsEmpty())
      pages.GetPicture(picture);
  });
  DrawPageOptions opts = options;
  // Filled in while the store's page count is at hand; DrawPageObject would put 1 instead.
  if (opts.TotalPages <= 0) opts.TotalPages = pages.Count();
  DrawPageObject(*page, index, painter, opts);
}

}  // namespace zarvel
