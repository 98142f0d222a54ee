/*
 * Maintains a tree of XML items through a cursor, FCurItem, that adding, reading and shifting
 * start from. Adding an item moves the cursor down into it, so a caller steps back with LevelUp
 * before adding a sibling.
 */
#include "fp3/outline.h"

#include "fp3/preview_pages.h"
#include "xml/xml_item.h"

namespace zarvel {

namespace {

// Text that is not a number, the empty text included, gives the fallback.
int IntProp(const TfrxXMLItem* item, const QString& name, int fallback) {
  bool ok = false;
  const int value = item->GetProp(name).toInt(&ok);
  return ok ? value : fallback;
}

// Adds 1 to the page and `deltaTop` to the top of the item and its whole subtree.
void ShiftSubtree(TfrxXMLItem* item, int deltaTop) {
  item->SetProp(QStringLiteral("page"),
                QString::number(IntProp(item, QStringLiteral("page"), 0) + 1));
  item->SetProp(QStringLiteral("top"),
                QString::number(IntProp(item, QStringLiteral("top"), 0) + deltaTop));
  // The same distance is handed down, so the tops inside the subtree keep their spacing.
  for (int i = 0; i < item->Count(); ++i) ShiftSubtree(item->GetItems(i), deltaTop);
}

}  // namespace

TfrxXMLItem* TfrxOutline::Root() const { return FPreviewPages.Section(QStringLiteral("outline")); }

TfrxXMLItem* TfrxOutline::CurItem() const { return FCurItem ? FCurItem : Root(); }

void TfrxOutline::AddItem(const QString& text, int top) {
  AddItemOnPage(text, FPreviewPages.CurPage(), top);
}

// The page comes from the caller, which lets AppendLevelFrom write pages other than the store's
// current one.
void TfrxOutline::AddItemOnPage(const QString& text, int page, int top) {
  TfrxXMLItem* item = CurItem()->Add(QStringLiteral("item"));
  item->SetProp(QStringLiteral("text"), text);
  item->SetProp(QStringLiteral("page"), QString::number(page));
  item->SetProp(QStringLiteral("top"), QString::number(top));
  FCurItem = item;
}

void TfrxOutline::AppendLevelFrom(TfrxOutline& source, int pageOffset) {
  for (int i = 0; i < source.Count(); ++i) {
    QString text;
    int page = 0;
    int top = 0;
    source.GetItem(i, text, page, top);
    AddItemOnPage(text, pageOffset + page, top);
    // Both cursors go down one level for the recursion and come back up after it; leaving out
    // either LevelUp would misplace the following siblings.
    source.LevelDown(i);
    AppendLevelFrom(source, pageOffset);
    source.LevelUp();
    LevelUp();
  }
}

void TfrxOutline::LevelDown(int index) {
  TfrxXMLItem* current = CurItem();
  if (index >= 0 && index < current->Count()) FCurItem = current->GetItems(index);
}

void TfrxOutline::LevelUp() {
  if (FCurItem && FCurItem != Root()) FCurItem = FCurItem->Parent();
}

void TfrxOutline::LevelRoot() { FCurItem = nullptr; }

bool TfrxOutline::GetItem(int index, QString& text, int& page, int& top) const {
  const TfrxXMLItem* current = CurItem();
  if (index < 0 || index >= current->Count()) return false;
  const TfrxXMLItem* item = current->GetItems(index);
  text = item->GetProp(QStringLiteral("text"));
  page = IntProp(item, QStringLiteral("page"), page);
  top = IntProp(item, QStringLiteral("top"), top);
  return true;
}

// Looks the section up instead of calling Root(), which would create it, so counting leaves a
// report without an outline unchanged.
int TfrxOutline::Count() const {
  if (FCurItem) return FCurItem->Count();
  const TfrxXMLItem* root = FPreviewPages.Document().Root();
  const int at = root->Find(QStringLiteral("outline"));
  return at < 0 ? 0 : root->GetItems(at)->Count();
}

TfrxXMLItem* TfrxOutline::GetCurPosition() const {
  const int count = Count();
  return count == 0 ? nullptr : CurItem()->GetItems(count - 1);
}

void TfrxOutline::ShiftItems(TfrxXMLItem* from, int newTop) {
  TfrxXMLItem* parent = from ? from->Parent() : CurItem();
  if (!parent) return;
  const int next = from ? parent->IndexOf(from) + 1 : 0;
  // IndexOf gives -1 for an item not found, which makes next 0 and stops here.
  if (next <= 0 && from) return;
  if (next >= parent->Count()) return;
  TfrxXMLItem* moved = parent->GetItems(next);
  // Example: an item at top 700 moved to 20 gives a distance of -680, so its child at 740 lands at
  // 60.
  ShiftSubtree(moved, newTop - IntProp(moved, QStringLiteral("top"), 0));
}

}  // namespace zarvel
