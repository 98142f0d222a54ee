#include "kit/export/pdf_outline_walk.h"

#include <algorithm>
#include <vector>

namespace zarvel {

PdfOutlineTop WalkOutline(
    const PdfSpool<PdfExtras::OutlineItem>& items, int pageCount,
    const std::function<void(const PdfExtras::OutlineItem&, const PdfOutlinePlace&)>& visit) {
  struct Open {
    PdfExtras::OutlineItem Item;
    int Level;
    PdfOutlinePlace Place;
  };
  std::vector<Open> open;  // the coming item's ancestors, or its previous sibling's
  PdfOutlineTop top;
  int skipped = -1;  // the level of an item left out whose descendants are coming, or -1
  const auto close = [&](int next, int count) {
    Open& item = open.back();
    item.Place.Next = next;
    item.Place.Descendants = count - item.Place.Index - 1;
    visit(item.Item, item.Place);
    open.pop_back();
  };
  items.ForEach([&](const PdfExtras::OutlineItem& item) {
    if (skipped >= 0 && item.Level > skipped) return;
    skipped = -1;
    if (item.Page < 0 || item.Page >= pageCount) {
      skipped = std::max(item.Level, 0);
      return;
    }
    const int level = std::max(item.Level, 0);
    PdfOutlinePlace place;
    place.Index = top.Count++;
    // The items not of a lower level end here; the one whose parent is this item's is its sibling.
    while (!open.empty() && open.back().Level >= level) {
      const bool sibling = open.size() < 2 || open[open.size() - 2].Level < level;
      if (sibling) place.Prev = open.back().Place.Index;
      close(sibling ? place.Index : -1, place.Index);
    }
    if (open.empty()) {
      if (top.First < 0) top.First = place.Index;
      top.Last = place.Index;
    } else {
      PdfOutlinePlace& parent = open.back().Place;
      place.Parent = parent.Index;
      if (parent.First < 0) parent.First = place.Index;
      parent.Last = place.Index;
    }
    open.push_back({item, level, place});
  });
  while (!open.empty()) close(-1, top.Count);
  return top;
}

}  // namespace zarvel
