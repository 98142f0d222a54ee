#pragma once

#include <QString>

namespace zarvel {

class TfrxPreviewPages;
class TfrxXMLItem;

// The anchors of a prepared report, kept as the store's "anchors" section: items named "item" with
// the attributes text, page (0-based page index) and top (pixels), in the order they were added.
// Hyperlinks to an anchor jump to the last one with that text.
class PageAnchors {
public:
  explicit PageAnchors(TfrxPreviewPages& previewPages) : FPreviewPages(previewPages) {}

  // Records an anchor on page `page` at `top` pixels (rounded, halves to even).
  void Add(const QString& text, int page, double top);
  // The last anchor whose text equals `text` ignoring case, or nullptr.
  TfrxXMLItem* Find(const QString& text) const;
  // 1-based page of the anchor, 1 for an unknown anchor.
  int PageOf(const QString& text) const;
  // Index of the last anchor, -1 when there is none: the mark Shift takes.
  int CurPosition() const;
  // Moves the anchors after position `from` to the next page, the first of them to `newTop` and
  // the others by the same distance.
  void Shift(int from, int newTop);
  // Appends the anchors of another report whose pages follow `pageOffset` pages of this one. The
  // copies keep the element text and the page, not the other attributes.
  void AppendFrom(const PageAnchors& other, int pageOffset);

private:
  TfrxPreviewPages& FPreviewPages;
};

}  // namespace zarvel
