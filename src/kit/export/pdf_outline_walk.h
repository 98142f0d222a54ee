#pragma once

#include "kit/export/pdf_document_extras.h"

#include <functional>

namespace zarvel {

// Where an outline item stands in the tree of the items shown: items are numbered from 0 in the
// order of the tree (an item, then its children); -1 where there is none (Parent: the outline's
// own dictionary).
struct PdfOutlinePlace {
  int Index = 0;
  int Parent = -1;
  int Prev = -1;
  int Next = -1;
  int First = -1;  // the first and the last child
  int Last = -1;
  int Descendants = 0;
};

// The outline's top level: its first and last items and how many items are shown in all.
struct PdfOutlineTop {
  int First = -1;
  int Last = -1;
  int Count = 0;
};

// Reads the outline's items once and calls `visit` with each item shown and its place, an item
// after its descendants, holding only the items open at the time (one a level). Items whose page
// is not below `pageCount` are left out with their descendants. An item's parent is the nearest
// item before it of a lower level, so that one more than one level deeper than the item before it
// is that item's child.
PdfOutlineTop WalkOutline(
    const PdfSpool<PdfExtras::OutlineItem>& items, int pageCount,
    const std::function<void(const PdfExtras::OutlineItem&, const PdfOutlinePlace&)>& visit);

}  // namespace zarvel
