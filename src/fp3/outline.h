#pragma once

#include <QString>

namespace zarvel {

class TfrxPreviewPages;
class TfrxXMLItem;

// The outline (bookmark tree) of a prepared report, kept as the store's "outline" section: items
// named "item" with the attributes text, page (0-based page index) and top (pixels); nesting is
// the outline level. The outline walks the tree through a current item; new items become current.
class TfrxOutline {
public:
  explicit TfrxOutline(TfrxPreviewPages& previewPages) : FPreviewPages(previewPages) {}

  // Adds a child to the current item, on the store's current page, and makes it current.
  void AddItem(const QString& text, int top);
  // Makes child `index` of the current item current; an index out of range changes nothing.
  void LevelDown(int index);
  // Makes the parent current, except at the root.
  void LevelUp();
  void LevelRoot();
  // Text, page and top of child `index` of the current item; page and top keep the caller's
  // values where the attribute is missing. Returns false (leaving all three) for a bad index.
  bool GetItem(int index, QString& text, int& page, int& top) const;
  // Children of the current item.
  int Count() const;
  // The last child of the current item, or nullptr: the mark ShiftItems takes.
  TfrxXMLItem* GetCurPosition() const;
  // Moves the item that follows `from` among its siblings (the current item's first child when
  // `from` is nullptr), with its whole subtree, to the next page with its top at `newTop`; later
  // siblings stay.
  void ShiftItems(TfrxXMLItem* from, int newTop);

  // Copies the current level of `source` (another report's outline) with everything below it as
  // children of this outline's current item, their pages moved by `pageOffset`.
  void AppendLevelFrom(TfrxOutline& source, int pageOffset);

  // The "outline" section (created when missing).
  TfrxXMLItem* Root() const;
  TfrxXMLItem* CurItem() const;
  // Forgets the current item, which then is the root again; the store calls it whenever outline
  // items may have been destroyed.
  void Reset() { FCurItem = nullptr; }

private:
  void AddItemOnPage(const QString& text, int page, int top);

  TfrxPreviewPages& FPreviewPages;
  TfrxXMLItem* FCurItem = nullptr;  // nullptr stands for the root
};

}  // namespace zarvel
