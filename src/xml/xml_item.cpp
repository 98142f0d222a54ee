/*
 * Keeps a tree of elements in which a parent owns its children through a list of raw pointers,
 * while name and text share one byte block. The element, its block and its children list may each
 * come from the heap or from an arena; the chunk class recorded for each decides how it is given
 * back, 0 meaning the heap. Value, data pointer, offset and long lengths live in a separate Extra,
 * and FStore then points there instead of at the bytes. Teardown frees leaves first without
 * recursion, and the destructor hands the element's own chunk class to operator delete through two
 * thread-local variables.
 */
#include "xml/xml_item.h"

#include "base/ascii_text.h"
#include "xml/xml_arena.h"
#include "xml/xml_item_layout.h"

#include <QtGlobal>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zarvel {

using detail::XmlArenaReleaser;

namespace {

// The arena element whose destructor ran last on this thread and its chunk class (see operator
// delete).
thread_local void* tDestroyedArenaElement = nullptr;
thread_local std::uint8_t tDestroyedArenaClass = 0;

// Offsets keep their low 40 bits, so values below 1 TiB pass unchanged.
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << 40) - 1;

// The view borrows the array's bytes, so the array must outlive it.
std::string_view Utf8View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// The local releaser flushes when the destructor ends, but this element's own memory is not among
// its releases. That allocation still counts in its chunk, which therefore stays until operator
// delete gives it back.
TfrxXMLItem::~TfrxXMLItem() {
  XmlArenaReleaser releaser;
  DestroyDescendants(releaser);
  if (FParent) {
    // Children are most often destroyed from the end of a list: search from there.
    ChildList* list = FParent->FChildren;
    for (int i = static_cast<int>(list->count) - 1; i >= 0; --i)
      if (list->Items()[i] == this) {
        FParent->RemoveChildAt(i);
        break;
      }
  }
  FreeStorage(releaser);
  // A delete expression calls operator delete right after this, on this thread, with the flags
  // already gone: say here whether the memory belongs to an arena.
  tDestroyedArenaClass = ChunkClass(kSelfField);
  tDestroyedArenaElement = tDestroyedArenaClass ? this : nullptr;
}

void* TfrxXMLItem::operator new(std::size_t size) { return ::operator new(size); }

void TfrxXMLItem::operator delete(void* memory, std::size_t size) {
  if (memory && memory == tDestroyedArenaElement) {
    // Cleared so that a later heap block at the same address is not mistaken for arena memory.
    tDestroyedArenaElement = nullptr;
    XmlArenaReleaser releaser;
    releaser.Release(memory, size, tDestroyedArenaClass);
  } else {
    ::operator delete(memory);
  }
}

void TfrxXMLItem::DestroyDescendants(XmlArenaReleaser& releaser) {
  // Walks down to the last leaf, frees it and climbs back, taking each element off the end of its
  // parent's list on the way down; the tree itself is the stack, so depth costs no stack space.
  TfrxXMLItem* node = this;
  for (;;) {
    ChildList* list = node->FChildren;
    if (list && list->count > 0) {
      // Shortening the list before going down means the climb back never meets this child again.
      // For a root with children a and c, where a holds b, the order of freeing is c, b, a.
      node = list->Items()[--list->count];
      continue;
    }
    if (node == this) return;
    // Read now, because the node's memory may be gone after FreeDetached.
    TfrxXMLItem* parent = node->FParent;
    FreeDetached(node, releaser);
    node = parent;
  }
}

void TfrxXMLItem::FreeStorage(XmlArenaReleaser& releaser) {
  const char* block = Bytes();
  if (block) {
    // The size must be worked out before Extra is deleted below, since the lengths may be stored
    // there.
    const std::size_t size = detail::BlockSize(NameLength(), TextLength());
    if (const std::uint8_t chunkClass = ChunkClass(kBytesField))
      releaser.Release(const_cast<char*>(block), size, chunkClass);
    else
      std::free(const_cast<char*>(block));
  }
  if (FFlags & kHasExtraFlag) delete static_cast<Extra*>(FStore);
  FStore = nullptr;
  FFlags &= static_cast<std::uint16_t>(~kHasExtraFlag);
  SetChunkClass(kBytesField, 0);
  ReleaseChildList(releaser);
}

// Frees only the array of pointers. The children must already be destroyed or handed to another
// owner, or they would be leaked.
void TfrxXMLItem::ReleaseChildList(XmlArenaReleaser& releaser) {
  if (!FChildren) return;
  if (const std::uint8_t chunkClass = ChunkClass(kChildrenField))
    releaser.Release(FChildren, ChildList::SizeFor(FChildren->capacity), chunkClass);
  else
    std::free(FChildren);
  FChildren = nullptr;
  SetChunkClass(kChildrenField, 0);
}

// Expects an element without children that its parent's list no longer holds. For an arena element
// no destructor runs: FreeStorage has released what it owned, so only its memory is left to give
// back.
void TfrxXMLItem::FreeDetached(TfrxXMLItem* item, XmlArenaReleaser& releaser) {
  item->FreeStorage(releaser);
  if (const std::uint8_t chunkClass = item->ChunkClass(kSelfField)) {
    releaser.Release(item, sizeof(TfrxXMLItem), chunkClass);
  } else {
    item->FParent = nullptr;  // already taken off its parent's list
    item->~TfrxXMLItem();     // nothing left to free

    ::operator delete(item);
  }
}

// Name and text stay. An unloadable element also becomes "not loaded", which is what lets
// TfrxXMLDocument::LoadItem read its children again.
void TfrxXMLItem::Clear() {
  if (FChildren) {
    XmlArenaReleaser releaser;
    DestroyDescendants(releaser);
    ReleaseChildList(releaser);
  }
  if (Unloadable()) SetLoaded(false);
}

int TfrxXMLItem::Count() const { return FChildren ? static_cast<int>(FChildren->count) : 0; }

// The index must be within 0 to Count() - 1. The assertion is absent from release builds, and an
// element without children may have no list at all.
TfrxXMLItem* TfrxXMLItem::GetItems(int index) const {
  Q_ASSERT(index >= 0 && index < Count());
  return FChildren->Items()[index];
}

// Leaves the item's FParent to the caller. If memory runs out it throws with the old list intact,
// so callers append before they change any other link.
void TfrxXMLItem::AppendChild(TfrxXMLItem* item) {
  if (!FChildren || FChildren->count == FChildren->capacity) {
    const std::uint32_t count = FChildren ? FChildren->count : 0;
    // Capacities are powers of two from 4 up: an empty list gets 4, and a full list of 4 asks for
    // bit_ceil(5) = 8.
    const std::uint32_t capacity = std::bit_ceil(std::max<std::uint32_t>(count + 1, 4));
    ChildList* list;
    // Only a heap list may go to realloc. An arena list is copied to a new heap block and then
    // released with the capacity it was allocated for.
    if (FChildren && !ChunkClass(kChildrenField)) {
      list = static_cast<ChildList*>(std::realloc(FChildren, ChildList::SizeFor(capacity)));
      if (!list) throw std::bad_alloc();
    } else {
      list = static_cast<ChildList*>(std::malloc(ChildList::SizeFor(capacity)));
      if (!list) throw std::bad_alloc();
      list->count = count;
      if (FChildren) {
        std::memcpy(list->Items(), FChildren->Items(), count * sizeof(TfrxXMLItem*));
        XmlArenaReleaser releaser;
        releaser.Release(FChildren, ChildList::SizeFor(FChildren->capacity),
                         ChunkClass(kChildrenField));
        SetChunkClass(kChildrenField, 0);
      }
    }
    list->capacity = capacity;
    FChildren = list;
  }
  FChildren->Items()[FChildren->count++] = item;
}

void TfrxXMLItem::DeleteItem(int index) {
  // The destructor takes the element out of this list.
  delete GetItems(index);
}

std::vector<std::unique_ptr<TfrxXMLItem>> TfrxXMLItem::TakeItems() {
  std::vector<std::unique_ptr<TfrxXMLItem>> taken;
  if (!FChildren) return taken;
  // Reserving first keeps emplace_back from allocating, so the loop cannot fail with some children
  // already detached.
  taken.reserve(FChildren->count);
  for (TfrxXMLItem* child : std::span(FChildren->Items(), FChildren->count)) {
    // Without this, destroying a taken element would search the list of a parent that no longer
    // holds it.
    child->FParent = nullptr;
    taken.emplace_back(child);
  }
  XmlArenaReleaser releaser;
  ReleaseChildList(releaser);
  return taken;
}

// Only closes the gap: the element is not deleted and its FParent stays as it was. Removing index
// 1 of 4 moves two pointers. The index must be valid, and the capacity is kept.
void TfrxXMLItem::RemoveChildAt(int index) {
  TfrxXMLItem** items = FChildren->Items();
  std::memmove(items + index, items + index + 1,
               (FChildren->count - index - 1) * sizeof(TfrxXMLItem*));
  --FChildren->count;
}

TfrxXMLItem* TfrxXMLItem::Add() {
  auto* item = new TfrxXMLItem;
  try {
    // FParent is still null here, so the delete after a failed append does not look for the item
    // in this list.
    AppendChild(item);
  } catch (...) {
    delete item;
    throw;
  }
  item->FParent = this;
  return item;
}

TfrxXMLItem* TfrxXMLItem::Add(const QString& name) {
  TfrxXMLItem* item = Add();
  item->SetName(name);
  return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* item) {
  Q_ASSERT(item && item != this);
  TfrxXMLItem* former = item->FParent;
  if (former == this) {
    // Removal frees a slot, so the append that follows needs no allocation and cannot lose the
    // item.
    RemoveChildAt(IndexOf(item));
    AppendChild(item);
    return;
  }
  // Appending comes first: if it throws, the item still belongs to its former parent.
  AppendChild(item);
  if (former) former->RemoveChildAt(former->IndexOf(item));
  item->FParent = this;
}

// AddItem puts the item last, then it is moved into place. Inserting at 1 into a, b, c, d gives
// last = 4, so b, c and d shift right over the item's slot. Out-of-range indexes are clamped, and
// for an item that is already a child the index counts positions after its removal.
void TfrxXMLItem::InsertItem(int index, TfrxXMLItem* item) {
  AddItem(item);
  const int last = Count() - 1;
  index = std::clamp(index, 0, last);
  TfrxXMLItem** items = FChildren->Items();
  std::memmove(items + index + 1, items + index, (last - index) * sizeof(TfrxXMLItem*));
  items[index] = item;
}

int TfrxXMLItem::Find(const QString& name) const {
  const int count = Count();
  const QByteArray utf8 = name.toUtf8();
  const std::string_view wanted = Utf8View(utf8);
  // An ASCII name is compared with the stored bytes directly, which saves decoding every child's
  // name. Either way the first match wins.
  if (IsAscii(wanted)) {
    for (int i = 0; i < count; ++i)
      if (EqualsAsciiIgnoringCase(FChildren->Items()[i]->NameUtf8(), wanted)) return i;
    return -1;
  }
  for (int i = 0; i < count; ++i)
    if (FChildren->Items()[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Since matching ignores case, the element returned may spell its name differently; only a new one
// takes the name as given.
TfrxXMLItem* TfrxXMLItem::FindItem(const QString& name) {
  const int index = Find(name);
  return index >= 0 ? GetItems(index) : Add(name);
}

int TfrxXMLItem::IndexOf(const TfrxXMLItem* item) const {
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (FChildren->Items()[i] == item) return i;
  return -1;
}

TfrxXMLItem* TfrxXMLItem::Root() {
  TfrxXMLItem* item = this;
  while (item->FParent) item = item->FParent;
  return item;
}

const char* TfrxXMLItem::Bytes() const {
  return (FFlags & kHasExtraFlag) ? static_cast<const Extra*>(FStore)->bytes
                                  : static_cast<const char*>(FStore);
}

std::size_t TfrxXMLItem::NameLength() const {
  return (FFlags & kHasExtraFlag) ? static_cast<const Extra*>(FStore)->nameLength : FNameLength;
}

std::size_t TfrxXMLItem::TextLength() const {
  return (FFlags & kHasExtraFlag) ? static_cast<const Extra*>(FStore)->textLength : FTextLength;
}

// Allocates before changing anything, so a throw leaves the element as it was. The byte block
// changes hands without being copied and keeps its chunk class. References to Extra last until
// FreeStorage deletes it.
TfrxXMLItem::Extra& TfrxXMLItem::EnsureExtra() {
  if (!(FFlags & kHasExtraFlag)) {
    auto* extra = new Extra;
    extra->bytes = static_cast<char*>(FStore);
    extra->nameLength = FNameLength;
    extra->textLength = FTextLength;
    FStore = extra;
    FNameLength = 0;
    FTextLength = 0;
    FFlags |= kHasExtraFlag;
  }
  return *static_cast<Extra*>(FStore);
}

// Takes ownership of the block; chunkClass is 0 when it came from malloc. The old block's size
// depends on the old lengths, so these are overwritten only after it is released.
void TfrxXMLItem::AdoptBytes(char* block, std::size_t nameLength, std::size_t textLength,
                             std::uint8_t chunkClass) {
  // The previous block goes first; `block` never overlaps it.
  const char* old = Bytes();
  if (old) {
    if (const std::uint8_t oldClass = ChunkClass(kBytesField)) {
      XmlArenaReleaser releaser;
      releaser.Release(const_cast<char*>(old), detail::BlockSize(NameLength(), TextLength()),
                       oldClass);
    } else {
      std::free(const_cast<char*>(old));
    }
  }
  SetChunkClass(kBytesField, chunkClass);
  if (!(FFlags & kHasExtraFlag) &&
      (nameLength > detail::kMaxCompactNameLength || textLength > detail::kMaxCompactTextLength)) {
    // The old block is already freed; clearing the pointer keeps EnsureExtra from carrying it
    // over.
    FStore = nullptr;
    EnsureExtra();
  }
  if (FFlags & kHasExtraFlag) {
    Extra& extra = *static_cast<Extra*>(FStore);
    extra.bytes = block;
    extra.nameLength = nameLength;
    extra.textLength = textLength;
  } else {
    FStore = block;
    FNameLength = static_cast<std::uint16_t>(nameLength);
    FTextLength = static_cast<std::uint32_t>(textLength);
  }
}

// Both views may point into the current block, because the copy is finished before AdoptBytes
// frees it. SetNameUtf8 and SetTextUtf8 rely on this to keep the other half.
void TfrxXMLItem::AssignBytes(std::string_view name, std::string_view text) {
  const std::size_t size = detail::BlockSize(name.size(), text.size());
  char* block = nullptr;
  if (size) {
    block = static_cast<char*>(std::malloc(size));
    if (!block) throw std::bad_alloc();
    if (!name.empty()) std::memcpy(block, name.data(), name.size());
    if (!text.empty()) {
      // One space separates the parts, so a text behind the name "Box" starts at offset 4, where
      // TextUtf8 looks for it.
      block[name.size()] = ' ';
      std::memcpy(block + name.size() + 1, text.data(), text.size());
    }
  }
  AdoptBytes(block, name.size(), text.size(), 0);
}

std::string_view TfrxXMLItem::NameUtf8() const { return {Bytes(), NameLength()}; }

// The view, like that of NameUtf8, is valid only until the name or text is next set.
std::string_view TfrxXMLItem::TextUtf8() const {
  const std::size_t length = TextLength();
  return length ? std::string_view(Bytes() + NameLength() + 1, length) : std::string_view();
}

void TfrxXMLItem::SetNameUtf8(std::string_view name) { AssignBytes(name, TextUtf8()); }
void TfrxXMLItem::SetTextUtf8(std::string_view text) { AssignBytes(NameUtf8(), text); }

QString TfrxXMLItem::Name() const {
  const std::string_view name = NameUtf8();
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The temporary byte array lives until the end of the full expression, so the view stays valid
// during the call.
void TfrxXMLItem::SetName(const QString& name) { SetNameUtf8(Utf8View(name.toUtf8())); }

QString TfrxXMLItem::Text() const {
  const std::string_view text = TextUtf8();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void TfrxXMLItem::SetText(const QString& text) { SetTextUtf8(Utf8View(text.toUtf8())); }

QString TfrxXMLItem::Value() const {
  return (FFlags & kHasExtraFlag) ? static_cast<const Extra*>(FStore)->value : QString();
}

void TfrxXMLItem::SetValue(const QString& value) {
  // Without an Extra the value already reads as empty, so none is allocated. SetData and SetOffset
  // do the same for null and 0.
  if (value.isEmpty() && !(FFlags & kHasExtraFlag)) return;
  EnsureExtra().value = value;
}

void* TfrxXMLItem::Data() const {
  return (FFlags & kHasExtraFlag) ? static_cast<const Extra*>(FStore)->data : nullptr;
}

void TfrxXMLItem::SetData(void* data) {
  if (!data && !(FFlags & kHasExtraFlag)) return;
  EnsureExtra().data = data;
}

std::uint64_t TfrxXMLItem::Offset() const {
  return (FFlags & kHasExtraFlag) ? static_cast<const Extra*>(FStore)->offset : 0;
}

void TfrxXMLItem::SetOffset(std::uint64_t offset) {
  offset &= kOffsetMask;
  if (offset == 0 && !(FFlags & kHasExtraFlag)) return;
  EnsureExtra().offset = offset;
}

}  // namespace zarvel
