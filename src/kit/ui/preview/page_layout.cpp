/*
 * Computes the pages' vertical slots whenever the sizes or the zoom change, so the position
 * queries only look up the stored tops.
 */
#include "kit/ui/preview/page_layout.h"

#include <algorithm>

namespace zarvel {

void PageLayout::SetPageSizes(std::vector<QSizeF> sizes) {
  FSizes = std::move(sizes);
  FMaxSize = QSizeF();
  for (const QSizeF& size : FSizes) FMaxSize = FMaxSize.expandedTo(size);
  Relayout();
}

void PageLayout::SetZoom(double zoom) {
  FZoom = zoom;
  Relayout();
}

void PageLayout::Relayout() {
  // The extra last entry is the end of the last slot. Two pages 100 high at zoom 1 give 0, 110,
  // 220, and ContentSize adds a closing gap: 230.
  FSlotTops.assign(FSizes.size() + 1, 0);
  double top = 0;
  for (std::size_t i = 0; i < FSizes.size(); ++i) {
    FSlotTops[i] = top;
    top += kGap + FSizes[i].height() * FZoom;
  }
  FSlotTops[FSizes.size()] = top;
}

QSizeF PageLayout::ContentSize() const {
  if (FSizes.empty()) return {0, 0};
  return {FMaxSize.width() * FZoom + 2 * kGap, FSlotTops.back() + kGap};
}

QRectF PageLayout::PageRect(int index, double viewWidth) const {
  const QSizeF& size = PageSize(index);
  const double width = size.width() * FZoom;
  const double area = std::max(viewWidth, ContentSize().width());
  return {(area - width) / 2, FSlotTops[static_cast<std::size_t>(index)] + kGap, width,
          size.height() * FZoom};
}

int PageLayout::PageAt(double y) const {
  if (FSizes.empty()) return -1;
  // The last slot top not above y.
  const auto it = std::upper_bound(FSlotTops.begin(), FSlotTops.end() - 1, y);
  // The search leaves out the end entry. With tops 0 and 110, y = 115 gives index 1; a negative y
  // gives -1, clamped to 0.
  const int index = static_cast<int>(it - FSlotTops.begin()) - 1;
  return std::clamp(index, 0, Count() - 1);
}

}  // namespace zarvel
