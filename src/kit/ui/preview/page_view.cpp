/*
 * Shows the pages in a scrolling viewport and handles zooming, dragging and hit testing.
 * PageLayout holds the geometry in content coordinates; subtracting the scroll bar values gives
 * the viewport coordinates used for painting and the mouse. A zoom change goes through ZoomAround,
 * which updates layout, images, scroll bars and position in that order. The current page normally
 * follows scrolling, except while FHoldCurrent is set by code that picks the page itself. Painting
 * takes images from a cache that is trimmed after each paint.
 */
#include "kit/ui/preview/page_view.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "kit/draw/page_drawing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zarvel {

namespace {

// Pages whose image would hold more device pixels draw straight into the viewport.
constexpr qint64 kMaxImagePixels = qint64(4096) * 4096;
const QColor kBackground(0x80, 0x80, 0x80);
// The low alpha keeps the marked text readable under the fill.
const QColor kHighlightFill(255, 200, 0, 90);
const QColor kHighlightFrame(230, 120, 0);

Qt::CursorShape CursorShapeOf(std::int32_t cursor) {
  switch (cursor) {
    case crHandPoint: return Qt::PointingHandCursor;
    case -2:  // crCross
      return Qt::CrossCursor;
    case -4:  // crIBeam
      return Qt::IBeamCursor;
    // Anything else, crDefault included, shows the open hand, as a page can be dragged.
    default: return Qt::OpenHandCursor;
  }
}

}  // namespace

PageView::PageView(TfrxPreviewPages& pages, PreviewHooks& hooks, QWidget* parent)
    : QAbstractScrollArea(parent), FPages(pages), FHooks(hooks) {
  setObjectName(QStringLiteral("PreviewPages"));
  setFrameShape(QFrame::NoFrame);
  // Always shown: a scroll bar that comes and goes would change the page width zoom in a loop.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without tracking, move events come only while a button is down, and hovering would not update
  // the cursor or status texts.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  ReloadPages();
}

void PageView::ReloadPages() {
  std::vector<QSizeF> sizes;
  const int count = FPages.Count();
  sizes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    QPoint size;
    try {
      size = FPages.GetPageSize(i);
    } catch (const Exception&) {
      // A page that cannot be rebuilt keeps a place of A4 size.
    }
    // This also covers sizes that are not positive: ApplyZoomMode and PageImage divide by the page
    // size.
    if (size.x() <= 0 || size.y() <= 0) size = QPoint(794, 1123);
    sizes.emplace_back(size.x(), size.y());
  }
  FLayout.SetPageSizes(std::move(sizes));
  FHighlightPage = -1;
  InvalidatePages();
  ApplyZoomMode();
  UpdateScrollBars();
  // No page has index -1, so GoToPage below emits CurrentPageChanged even when page 0 was current
  // before.
  FCurrent = -1;
  GoToPage(0);
}

// The map, the age list and the byte count describe the same images and must be reset together;
// each map entry holds an iterator into the list.
void PageView::InvalidatePages() {
  FImages.clear();
  FImageAges.clear();
  FImageBytes = 0;
  viewport()->update();
}

void PageView::UpdateScrollBars() {
  const QSizeF content = FLayout.ContentSize();
  const QSize view = viewport()->size();
  // The range ends where the last content line meets the view's bottom: content 2320 high in a
  // view of 800 scrolls from 0 to 1520.
  verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.height())) - view.height()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setSingleStep(40);
  horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.width())) - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setSingleStep(40);
}

void PageView::GoToPage(int index, double top) {
  if (FLayout.Count() == 0) {
    SetCurrent(0);
    return;
  }
  index = std::clamp(index, 0, FLayout.Count() - 1);
  // With `top` 0 the gap above the page stays visible. Otherwise the gap is skipped and `top`
  // scaled: slot top 1133, zoom 1 and `top` 50 give 1193.
  const double y =
      top > 0 ? FLayout.SlotTop(index) + PageLayout::kGap + top * Zoom() : FLayout.SlotTop(index);
  // Near the end the bar stops short of y, and the page found from its value could be an earlier
  // one. The hold keeps the requested page current.
  FHoldCurrent = true;
  verticalScrollBar()->setValue(int(std::lround(y)));
  FHoldCurrent = false;
  SetCurrent(index);
  viewport()->update();
}

void PageView::SetCurrent(int index) {
  if (index == FCurrent) return;
  FCurrent = index;
  emit CurrentPageChanged(index);
}

void PageView::UpdateCurrent() {
  if (FLayout.Count() == 0) return;
  const QScrollBar* bar = verticalScrollBar();
  const int y = bar->value();
  // At the end of the range the bottom pixel decides, or short last pages that cannot reach the
  // top would never become current.
  if (bar->maximum() > 0 && y >= bar->maximum())
    SetCurrent(FLayout.PageAt(y + viewport()->height() - 1));
  else
    SetCurrent(FLayout.PageAt(y + 1));
}

void PageView::scrollContentsBy(int, int) {
  if (!FHoldCurrent) UpdateCurrent();
  // The whole viewport is repainted instead of shifting its pixels; unchanged pages come from the
  // image cache.
  viewport()->update();
}

void PageView::SetZoom(double zoom) {
  FMode = ZoomMode::Fixed;
  const QRectF page = FLayout.Count() ? ViewportPageRect(FCurrent) : QRectF();
  // Keep the current page's top-left part in place, as a reader expects after zooming.
  ZoomAround(zoom, QPointF(std::max(0.0, page.left()), 0));
}

void PageView::SetZoomMode(ZoomMode mode) {
  FMode = mode;
  ApplyZoomMode();
}

void PageView::ApplyZoomMode() {
  if (FMode == ZoomMode::Fixed || FLayout.Count() == 0) return;
  // ReloadPages calls this while FCurrent may still belong to a longer report, hence the clamp.
  const QSizeF page = FLayout.PageSize(std::clamp(FCurrent, 0, FLayout.Count() - 1));
  // A viewport 814 wide and a page of 794 give (814 - 20) / 794 = 1. The current page counts, not
  // the widest one.
  const double width = (viewport()->width() - 2 * PageLayout::kGap) / page.width();
  double zoom = width;
  if (FMode == ZoomMode::WholePage)
    zoom = std::min(width, (viewport()->height() - 2 * PageLayout::kGap) / page.height());
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // An unchanged zoom returns here, so a resize that does not affect it keeps the images and the
  // position.
  if (std::abs(zoom - Zoom()) < 1e-9) return;
  // ZoomAround emits ZoomChanged; the mode is put back in case a handler changed it.
  const ZoomMode mode = FMode;
  ZoomAround(zoom, QPointF(0, 0));
  FMode = mode;
  if (mode == ZoomMode::WholePage) GoToPage(FCurrent);
}

void PageView::ZoomAround(double zoom, QPointF anchor) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  const double old = Zoom();
  if (FLayout.Count() == 0) {
    FLayout.SetZoom(zoom);
    emit ZoomChanged(zoom);
    return;
  }
  // The report point under the anchor: page, and offsets inside it in report pixels.
  const int keepCurrent = FCurrent;
  // The gaps do not scale with the zoom, so the scroll value cannot simply be multiplied. Going
  // from zoom 1 to 2 on the first page at scroll 0 with the anchor at y = 110, reportY is 110 - 10
  // = 100 and the new scroll value is 10 + 200 - 110 = 100, which leaves that point at 110.
  const double contentY = verticalScrollBar()->value() + anchor.y();
  const int page = FLayout.PageAt(contentY);
  const QRectF before = FLayout.PageRect(page, viewport()->width());
  const double reportY = (contentY - before.top()) / old;
  const double reportX = (horizontalScrollBar()->value() + anchor.x() - before.left()) / old;

  FLayout.SetZoom(zoom);
  InvalidatePages();
  // The new ranges must be set before the values, or setValue would clamp to the old ones. A
  // shrinking range can itself move a bar and change the current page, which is why keepCurrent
  // was read earlier.
  UpdateScrollBars();
  const QRectF after = FLayout.PageRect(page, viewport()->width());
  FHoldCurrent = true;
  verticalScrollBar()->setValue(int(std::lround(after.top() + reportY * zoom - anchor.y())));
  horizontalScrollBar()->setValue(int(std::lround(after.left() + reportX * zoom - anchor.x())));
  FHoldCurrent = false;
  // Zooming around the top of the current page keeps it current; elsewhere the view decides.
  if (anchor.y() == 0 && keepCurrent >= 0)
    SetCurrent(keepCurrent);
  else
    UpdateCurrent();
  emit ZoomChanged(zoom);
}

void PageView::SetHighlight(int page, const QRectF& rect) {
  FHighlightPage = page;
  FHighlightRect = rect;
  if (page >= 0 && page < FLayout.Count()) {
    const QRectF pageRect = FLayout.PageRect(page, viewport()->width());
    const double top = pageRect.top() + rect.top() * Zoom();
    const double bottom = pageRect.top() + rect.bottom() * Zoom();
    const double left = pageRect.left() + rect.left() * Zoom();
    const double right = pageRect.left() + rect.right() * Zoom();
    const int y = verticalScrollBar()->value();
    const int x = horizontalScrollBar()->value();
    const QSize view = viewport()->size();
    // A mark already fully in sight vertically does not scroll the view. Otherwise its top lands a
    // third down, at 200 in a view of 600, leaving some context above it.
    if (top < y || bottom > y + view.height()) {
      FHoldCurrent = true;
      verticalScrollBar()->setValue(int(std::lround(top - view.height() / 3.0)));
      FHoldCurrent = false;
      UpdateCurrent();
      // The view's top may still show the page before, so the marked page is made current
      // explicitly.
      if (FLayout.PageAt(top) == page) SetCurrent(page);
    }
    if (left < x || right > x + view.width())
      horizontalScrollBar()->setValue(int(std::lround(left - PageLayout::kGap)));
  }
  viewport()->update();
}

QRectF PageView::ViewportPageRect(int index) const {
  return FLayout.PageRect(index, viewport()->width())
      .translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QPoint PageView::PagePointToViewport(int page, QPointF point) const {
  if (page < 0 || page >= FLayout.Count()) return {};
  const QRectF rect = ViewportPageRect(page);
  return QPoint(int(std::lround(rect.left() + point.x() * Zoom())),
                int(std::lround(rect.top() + point.y() * Zoom())));
}

int PageView::PageUnder(QPoint point) const {
  if (FLayout.Count() == 0) return -1;
  // PageAt clamps and counts the gap as part of the slot, so the rectangle test is what yields -1
  // between and beside the pages.
  const int index = FLayout.PageAt(verticalScrollBar()->value() + point.y());
  return ViewportPageRect(index).contains(point) ? index : -1;
}

// An image is reused only at exactly the requested size. The returned pointer must be used before
// the next call or trim, which can move or free the entry.
const QImage* PageView::PageImage(int index, QSize devicePixels) {
  auto it = FImages.find(index);
  if (it != FImages.end() && it->Image.size() == devicePixels) {
    // splice moves the node to the front without copying it, so the stored iterator stays valid.
    FImageAges.splice(FImageAges.begin(), FImageAges, it->Age);
    return &it->Image;
  }
  if (it != FImages.end()) {
    FImageBytes -= it->Image.sizeInBytes();
    FImageAges.erase(it->Age);
    FImages.erase(it);
  }
  QImage image(devicePixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is moved into the cache.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    DrawPageOptions options;
    // The scale comes from the rounded pixel size, so the page fills its image exactly: 794 at
    // zoom 1.1 is 873.4, rounded to 873, and ScaleX becomes 873 / 794.
    options.ScaleX = double(devicePixels.width()) / FLayout.PageSize(index).width();
    options.ScaleY = double(devicePixels.height()) / FLayout.PageSize(index).height();
    try {
      ++FPagesDrawn;
      DrawPage(FPages, index, painter, options);
    } catch (const Exception&) {
      // A page that cannot be rebuilt stays blank paper.
    }
  }
  // A page that failed to draw is cached as well, so it is not tried again at this size while its
  // image is kept.
  FImageAges.push_front(index);
  FImageBytes += image.sizeInBytes();
  CachedImage& cached = FImages[index];
  cached.Image = std::move(image);
  cached.Age = FImageAges.begin();
  return &cached.Image;
}

// Nothing is cached here: each repaint draws the page again, with the clip limiting it to the
// visible part.
void PageView::DrawPageDirect(QPainter& painter, int index, const QRectF& rect) {
  painter.save();
  painter.setClipRect(rect.intersected(QRectF(viewport()->rect())));
  painter.fillRect(rect, Qt::white);
  DrawPageOptions options;
  options.ScaleX = options.ScaleY = Zoom();
  options.OffsetX = rect.left();
  options.OffsetY = rect.top();
  try {
    ++FPagesDrawn;
    DrawPage(FPages, index, painter, options);
  } catch (const Exception&) {
    // blank paper, as in PageImage
  }
  painter.restore();
}

// `keep` is the number of pages in sight. Their images were just used and stand at the front, so a
// limit too small for them does not evict them. An image of 794 x 1123 takes 3,566,648 bytes, so
// 18 of them fit the default 64 MiB.
void PageView::TrimImageCache(int keep) {
  while (FImageBytes > FImageCacheLimit && static_cast<int>(FImageAges.size()) > keep) {
    const int oldest = FImageAges.back();
    FImageAges.pop_back();
    const auto it = FImages.find(oldest);
    FImageBytes -= it->Image.sizeInBytes();
    FImages.erase(it);
  }
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), kBackground);
  if (FLayout.Count() == 0) return;
  const double ratio = viewport()->devicePixelRatioF();
  // On a change of pixel ratio all images go, including those of pages out of sight, which would
  // otherwise hold memory at a size no longer wanted.
  if (ratio != FImageRatio) {
    InvalidatePages();
    FImageRatio = ratio;
  }
  const int y = verticalScrollBar()->value();
  const int first = FLayout.PageAt(y);
  const int last = FLayout.PageAt(y + viewport()->height());
  for (int index = first; index <= last; ++index) {
    const QRectF rect = ViewportPageRect(index);
    // A page is skipped when only its gap reaches into the view.
    if (!rect.intersects(QRectF(viewport()->rect()))) continue;
    painter.fillRect(rect.translated(3, 3), QColor(0x50, 0x50, 0x50));
    const QSize pixels(int(std::lround(rect.width() * ratio)),
                       int(std::lround(rect.height() * ratio)));
    // At pixel ratio 1, a page of 794 x 1123 at zoom 4 has about 14.3 million pixels and gets an
    // image; at zoom 5 it has about 22.3 million and is drawn directly.
    if (qint64(pixels.width()) * pixels.height() > kMaxImagePixels) {
      DrawPageDirect(painter, index, rect);
    } else if (const QImage* image = PageImage(index, pixels)) {
      painter.drawImage(rect, *image);
    }
    // The mark is painted over the page and not into its image, so moving it redraws no page.
    if (index == FHighlightPage) {
      const QRectF mark(rect.left() + FHighlightRect.left() * Zoom(),
                        rect.top() + FHighlightRect.top() * Zoom(), FHighlightRect.width() * Zoom(),
                        FHighlightRect.height() * Zoom());
      painter.fillRect(mark, kHighlightFill);
      painter.setPen(QPen(kHighlightFrame, 2));
      painter.drawRect(mark);
    }
  }
  TrimImageCache(last - first + 1);
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Needed even though ZoomAround does it too: ApplyZoomMode returns early for a fixed or
  // unchanged zoom.
  UpdateScrollBars();
  ApplyZoomMode();
}

void PageView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // One notch of a usual wheel is 120, so two notches zoom by 1.1 * 1.1 = 1.21; finer wheels
    // give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
      FMode = ZoomMode::Fixed;
      ZoomAround(Zoom() * std::pow(1.1, steps), event->position());
    }
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

std::int32_t PageView::Hover(QPoint point, bool click, Qt::MouseButton button) {
  const int index = PageUnder(point);
  if (index < 0) {
    // Off the pages there is no object to ask about, so the texts of the last one are cleared
    // here.
    FHooks.SetStatusText(QString());
    FHooks.SetHintStatusText(QString());
    return crDefault;
  }
  const QRectF rect = ViewportPageRect(index);
  const int mouseButton = button == Qt::RightButton    ? mbRight
                          : button == Qt::MiddleButton ? mbMiddle
                                                       : mbLeft;
  // The point and the page's corner are both in viewport coordinates. A plain hover passes mbLeft
  // with `click` false.
  return ObjectOver(FPages, index, point.x(), point.y(), mouseButton, 0, Zoom(), rect.left(),
                    rect.top(), click, false, FHooks);
}

void PageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    FPressPos = event->position().toPoint();
    FPressScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    FDragging = false;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FPressPos && (event->buttons() & Qt::LeftButton)) {
    const QPoint moved = pos - *FPressPos;
    // Small movements below the platform's drag distance still count as a click. Once dragging has
    // begun, it lasts until the release, even if the mouse returns to the start.
    if (!FDragging && moved.manhattanLength() >= QApplication::startDragDistance()) {
      FDragging = true;
      viewport()->setCursor(Qt::ClosedHandCursor);
    }
    if (FDragging) {
      // The position is taken from the scroll values at the press, not from the last move, so
      // rounding or hitting the range's end adds up no error.
      horizontalScrollBar()->setValue(FPressScroll.x() - moved.x());
      verticalScrollBar()->setValue(FPressScroll.y() - moved.y());
    }
    return;
  }
  const std::int32_t cursor = Hover(pos, false, Qt::NoButton);
  viewport()->setCursor(PageUnder(pos) < 0 ? Qt::ArrowCursor : CursorShapeOf(cursor));
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FPressPos) {
    const bool click = !FDragging;
    // The press is ended before Hover runs the click, so mouse moves arriving during it are not
    // taken for a drag.
    FPressPos.reset();
    FDragging = false;
    const QPoint pos = event->position().toPoint();
    if (click) Hover(pos, true, Qt::LeftButton);
    viewport()->setCursor(PageUnder(pos) < 0 ? Qt::ArrowCursor : Qt::OpenHandCursor);
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void PageView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Home: GoToPage(0); return;
    // Without pages this passes -1, which GoToPage handles before it clamps.
    case Qt::Key_End: GoToPage(FLayout.Count() - 1); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

bool PageView::viewportEvent(QEvent* event) {
  // Leaving the viewport need not bring a last move event outside the pages, so the status texts
  // are cleared here too.
  if (event->type() == QEvent::Leave) {
    FHooks.SetStatusText(QString());
    FHooks.SetHintStatusText(QString());
  }
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace zarvel
