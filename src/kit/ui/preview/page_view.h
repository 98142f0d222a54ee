#pragma once

#include "kit/ui/preview/page_layout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <list>
#include <optional>

namespace zarvel {

class PreviewHooks;
class TfrxPreviewPages;

// The pages of a prepared report one under another, scrolled in pixels, at a zoom.
//
// Only the pages in sight are drawn: each through DrawPage into an image at the screen's device
// pixel ratio (so text stays sharp on high-DPI screens), kept in a cache of images bounded in
// bytes; pages too large for an image at the zoom are drawn straight into the viewport, clipped to
// what shows. The store itself builds only the pages drawn (its own page cache bounds that).
//
// The mouse: over a page it asks ObjectOver (through the hooks) for the cursor and the status
// texts; a click (press and release without moving) follows links and drill-downs; a press and
// drag moves the pages like a hand. Ctrl+wheel zooms around the mouse.
class PageView : public QAbstractScrollArea {
  Q_OBJECT

public:
  enum class ZoomMode { Fixed, PageWidth, WholePage };
  static constexpr double kMinZoom = 0.25;
  static constexpr double kMaxZoom = 10;

  PageView(TfrxPreviewPages& pages, PreviewHooks& hooks, QWidget* parent = nullptr);

  // Reads the page sizes again and forgets every drawn image: after the store changed.
  void ReloadPages();
  // Forgets the drawn images (the pages' content changed) and repaints.
  void InvalidatePages();

  int PageCount() const { return FLayout.Count(); }
  // The page at the top of the view (at the end of the scroll range: the one at its bottom).
  int CurrentPage() const { return FCurrent; }
  // Scrolls page `index` (clamped) to the top with `top` report pixels of it above the view.
  void GoToPage(int index, double top = 0);

  double Zoom() const { return FLayout.Zoom(); }
  ZoomMode Mode() const { return FMode; }
  // A fixed zoom (clamped to kMinZoom..kMaxZoom), keeping the current page's place in sight.
  void SetZoom(double zoom);
  // Page width or whole page: the zoom follows the view's size until a fixed zoom is set.
  void SetZoomMode(ZoomMode mode);

  // A found text: the rectangle (report pixels from the paper's corner) of page `page` is marked
  // and scrolled into view. `page` -1 removes the mark.
  void SetHighlight(int page, const QRectF& rect);

  // Viewport position of a point of a page (report pixels from the paper's corner).
  QPoint PagePointToViewport(int page, QPointF point) const;

  // Pages drawn so far (for the benchmark and tests of what is drawn); images held now.
  std::int64_t PagesDrawn() const { return FPagesDrawn; }
  int CachedImages() const { return static_cast<int>(FImages.size()); }
  // The largest amount of image memory the cache keeps (bytes).
  void SetImageCacheLimit(std::int64_t bytes) { FImageCacheLimit = bytes; }

signals:
  void CurrentPageChanged(int index);
  void ZoomChanged(double zoom);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  struct CachedImage {
    QImage Image;
    std::list<int>::iterator Age;
  };

  void UpdateScrollBars();
  void ApplyZoomMode();
  // Zooms keeping the report point under viewport position `anchor` where it is.
  void ZoomAround(double zoom, QPointF anchor);
  void UpdateCurrent();
  void SetCurrent(int index);
  // Page rectangle in viewport coordinates.
  QRectF ViewportPageRect(int index) const;
  // The page under a viewport point, or -1.
  int PageUnder(QPoint point) const;
  const QImage* PageImage(int index, QSize devicePixels);
  void DrawPageDirect(QPainter& painter, int index, const QRectF& rect);
  void TrimImageCache(int keep);
  // Hit testing at a viewport point; returns the cursor ObjectOver asks for.
  std::int32_t Hover(QPoint point, bool click, Qt::MouseButton button);

  TfrxPreviewPages& FPages;
  PreviewHooks& FHooks;
  PageLayout FLayout;
  ZoomMode FMode = ZoomMode::Fixed;
  int FCurrent = 0;
  bool FHoldCurrent = false;  // while GoToPage scrolls: the current page is the one asked for

  QHash<int, CachedImage> FImages;
  std::list<int> FImageAges;  // most recently used first
  std::int64_t FImageBytes = 0;
  std::int64_t FImageCacheLimit = std::int64_t(64) << 20;
  double FImageRatio = 0;  // device pixel ratio of the cached images
  std::int64_t FPagesDrawn = 0;

  std::optional<QPoint> FPressPos;
  QPoint FPressScroll;
  bool FDragging = false;

  int FHighlightPage = -1;
  QRectF FHighlightRect;
};

}  // namespace zarvel
