#pragma once

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace zarvel {

// Where the pages of a report lie in the page view: one under another, centred horizontally, with
// a gap around each, at a zoom. Units are view pixels (device-independent); page sizes are report
// pixels (96 per inch). Page i owns the slot [SlotTop(i), SlotTop(i + 1)): the gap above it, then
// the page.
class PageLayout {
public:
  static constexpr double kGap = 10;

  // Sets the page sizes (report pixels); the zoom is kept.
  void SetPageSizes(std::vector<QSizeF> sizes);
  void SetZoom(double zoom);
  double Zoom() const { return FZoom; }
  int Count() const { return static_cast<int>(FSizes.size()); }
  const QSizeF& PageSize(int index) const { return FSizes[static_cast<std::size_t>(index)]; }
  // The widest and the tallest page (report pixels).
  QSizeF MaxPageSize() const { return FMaxSize; }

  // Size of everything (pages and gaps) in view pixels.
  QSizeF ContentSize() const;
  double SlotTop(int index) const { return FSlotTops[static_cast<std::size_t>(index)]; }
  // The rectangle of page `index` in content coordinates, its paper centred in a content
  // `viewWidth` wide (or the content width when that is wider).
  QRectF PageRect(int index, double viewWidth) const;
  // The page whose slot holds content height `y` (clamped to the pages); -1 without pages.
  int PageAt(double y) const;

private:
  void Relayout();

  std::vector<QSizeF> FSizes;
  std::vector<double> FSlotTops;  // Count() + 1 entries
  QSizeF FMaxSize;
  double FZoom = 1;
};

}  // namespace zarvel
