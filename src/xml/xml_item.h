#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarvel {

namespace detail {
class XmlArenaReleaser;
}

// One element of the XML document model shared by templates and prepared reports.
//
// Name and attribute text are kept as raw bytes (UTF-8; attribute text still escaped exactly as it
// stands in the file) and converted to UTF-16 only when asked for, so a large file loads fast and
// unchanged attributes are written back byte for byte. Attributes are found by searching the text,
// not by parsing it.
//
// An element owns its children; deleting an element deletes its subtree and removes it from its
// parent's list. An element is in at most one children list.
class TfrxXMLItem {
public:
  TfrxXMLItem() = default;
  ~TfrxXMLItem();
  TfrxXMLItem(const TfrxXMLItem&) = delete;
  TfrxXMLItem& operator=(const TfrxXMLItem&) = delete;

  // Destroys all children; an Unloadable element becomes not Loaded. Name, Text and Value stay.
  void Clear();

  // Number of children; 0 while the element never had any.
  int Count() const;
  // One child: the one at a 0-based index (the plural is the stored model's name). An index
  // outside 0..Count()-1 is the caller's error (asserted).
  TfrxXMLItem* GetItems(int index) const;
  TfrxXMLItem* operator[](int index) const { return GetItems(index); }

  // Creates a child at the end and returns it.
  TfrxXMLItem* Add();
  TfrxXMLItem* Add(const QString& name);
  // Appends an existing element as the last child, taking it out of its former parent's list
  // (so moving an element within one parent moves it to the end).
  void AddItem(TfrxXMLItem* item);
  // As AddItem, then moves the element to position `index`.
  void InsertItem(int index, TfrxXMLItem* item);
  // Destroys child `index` with its subtree, taking it out of this list; an index outside
  // 0..Count()-1 is the caller's error (asserted).
  void DeleteItem(int index);
  // Takes every child out of this element, which is left without children, and hands them over
  // in order with their subtrees: a reader that is done with a child can then free it at once
  // instead of with all its siblings.
  std::vector<std::unique_ptr<TfrxXMLItem>> TakeItems();

  // Index of the first direct child whose name equals `name` ignoring case, or -1.
  int Find(const QString& name) const;
  // Finds or creates: that child, or a new child with that name appended when there is none.
  TfrxXMLItem* FindItem(const QString& name);
  // Position of a direct child, or -1 (also for an element that never had children).
  int IndexOf(const TfrxXMLItem* item) const;
  // The top of this element's tree.
  TfrxXMLItem* Root();
  TfrxXMLItem* Parent() const { return FParent; }

  // Unescaped value of the attribute `index` (name matched case-insensitively, whole names only);
  // empty when absent. Throws EConvertError for a numeric reference whose digits are no number.
  QString GetProp(const QString& index) const;
  // Replaces the attribute's pair in place, or appends a new pair with one separating blank.
  void SetProp(const QString& index, const QString& value);
  bool PropExists(const QString& index) const;
  // Several attributes found in one pass over the text, each exactly as GetProp finds it: for
  // each ASCII name in `names`, `values` receives the still-escaped UTF-8 value, or nullopt when
  // the attribute is absent. UnescapedPropValue turns a value into what GetProp returns, so a
  // caller that reads several attributes of an element pays for one search, and unescapes (which
  // may throw) only what it uses. The views live until the element is changed or destroyed.
  void FindPropsUtf8(std::span<const std::string_view> names,
                     std::span<std::optional<std::string_view>> values) const;
  static QString UnescapedPropValue(std::optional<std::string_view> value);
  // Removes the attribute's pair and the one character after it.
  void DeleteProp(const QString& index);

  QString Name() const;
  void SetName(const QString& name);
  // The attribute text as stored: escaped values, pairs separated by single blanks.
  QString Text() const;
  void SetText(const QString& text);
  // Element text content: written for elements without children, never filled by the reader.
  QString Value() const;
  void SetValue(const QString& value);

  // Raw access for readers that must not pay for UTF-16 conversion (the serializer, the scanner,
  // the prepared pages store). The views stay valid until the element is changed or destroyed.
  std::string_view NameUtf8() const;
  std::string_view TextUtf8() const;
  void SetNameUtf8(std::string_view name);
  void SetTextUtf8(std::string_view text);

  // The caller's own reference and flag; never read, written or freed by the model.
  void* Data() const;
  void SetData(void* data);
  bool Modified() const { return (FFlags & kModifiedFlag) != 0; }
  void SetModified(bool value) { SetFlag(kModifiedFlag, value); }

  // Lazy loading state: Loaded is true while the children are in memory; Unloadable elements may
  // keep their children on disk, at Offset (a 40-bit position) in the store they were parked in.
  bool Loaded() const { return (FFlags & kLoadedFlag) != 0; }
  void SetLoaded(bool value) { SetFlag(kLoadedFlag, value); }
  bool Unloadable() const { return (FFlags & kUnloadableFlag) != 0; }
  void SetUnloadable(bool value) { SetFlag(kUnloadableFlag, value); }
  std::uint64_t Offset() const;
  void SetOffset(std::uint64_t offset);

  // Elements a reader makes live in its arena, all others on the heap; `delete` gives each back
  // where it came from (the destructor tells this operator which it was).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* memory, std::size_t size);

private:
  friend class TfrxXMLReader;
  friend class TfrxXMLWriter;
  friend class TfrxXMLDocument;

  // Layout (32 bytes; a large file holds millions of elements): the parent, the children list,
  // one block with the name bytes, a blank and the attribute text bytes (both UTF-8, the text
  // still escaped), the two lengths and the flags. Rarely used fields (Data, Value, Offset, and
  // lengths beyond the compact fields) live in an Extra record; while one exists, FStore points
  // to it and it holds the block pointer instead.
  struct Extra;
  struct ChildList;

  enum : std::uint16_t {
    kLoadedFlag = 1,
    kUnloadableFlag = 2,
    kModifiedFlag = 4,
    kParkedInTempFlag = 8,  // Offset refers to the document's temporary file, not the source
    kHasExtraFlag = 16,
  };
  // Where the element itself, its byte block and its children list were allocated: three bits
  // each at these positions of the flags, holding the size class of the reader's arena chunk
  // (XmlArena::ChunkClass) or 0 for the heap.
  enum AllocationField : int { kSelfField = 5, kBytesField = 8, kChildrenField = 11 };

  void SetFlag(std::uint16_t flag, bool value) {
    FFlags = value ? static_cast<std::uint16_t>(FFlags | flag)
                   : static_cast<std::uint16_t>(FFlags & ~flag);
  }
  std::uint8_t ChunkClass(AllocationField field) const {
    return static_cast<std::uint8_t>((FFlags >> field) & 7);
  }
  void SetChunkClass(AllocationField field, std::uint8_t chunkClass) {
    FFlags =
        static_cast<std::uint16_t>((FFlags & ~(7u << field)) | (unsigned{chunkClass} << field));
  }
  const char* Bytes() const;
  std::size_t NameLength() const;
  std::size_t TextLength() const;
  Extra& EnsureExtra();
  // Replaces name and text by copies of the given bytes (in a new heap block).
  void AssignBytes(std::string_view name, std::string_view text);
  // Takes `block` (name, blank when there is text, text) as the element's bytes; `chunkClass` says
  // where it was allocated (see AllocationField).
  void AdoptBytes(char* block, std::size_t nameLength, std::size_t textLength,
                  std::uint8_t chunkClass);
  void AppendChild(TfrxXMLItem* item);
  void RemoveChildAt(int index);
  // Frees the byte block, Extra and children list (which must hold no elements) and the element.
  static void FreeDetached(TfrxXMLItem* item, detail::XmlArenaReleaser& releaser);
  // Frees the byte block, Extra and children list, leaving FStore and FChildren empty.
  void FreeStorage(detail::XmlArenaReleaser& releaser);
  // Frees the list of children (not the children) and forgets it.
  void ReleaseChildList(detail::XmlArenaReleaser& releaser);
  // Destroys every descendant without recursion; the children list stays, empty.
  void DestroyDescendants(detail::XmlArenaReleaser& releaser);

  TfrxXMLItem* FParent = nullptr;
  ChildList* FChildren = nullptr;
  void* FStore = nullptr;  // byte block, or Extra* with kHasExtraFlag
  std::uint32_t FTextLength = 0;
  std::uint16_t FNameLength = 0;
  std::uint16_t FFlags = kLoadedFlag;
};

}  // namespace zarvel
