#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace zarvel {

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
  TfrxXMLItem();
  ~TfrxXMLItem();
  TfrxXMLItem(const TfrxXMLItem&) = delete;
  TfrxXMLItem& operator=(const TfrxXMLItem&) = delete;

  // Destroys all children; an Unloadable element becomes not Loaded. Name, Text and Value stay.
  void Clear();

  // Number of children; 0 while the element never had any.
  int Count() const;
  // Child at a 0-based index; an index outside 0..Count()-1 is the caller's error (asserted).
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

  // Index of the first direct child whose name equals `name` ignoring case, or -1.
  int Find(const QString& name) const;
  // That child, or a new child with that name appended when there is none.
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
  void* Data() const { return FData; }
  void SetData(void* data) { FData = data; }
  bool Modified() const;
  void SetModified(bool value);

  // Lazy loading state: Loaded is true while the children are in memory; Unloadable elements may
  // keep their children on disk, at Offset (a 40-bit position) in the store they were parked in.
  bool Loaded() const;
  void SetLoaded(bool value);
  bool Unloadable() const;
  void SetUnloadable(bool value);
  std::uint64_t Offset() const;
  void SetOffset(std::uint64_t offset);

private:
  friend class TfrxXMLReader;
  friend class TfrxXMLWriter;
  friend class TfrxXMLDocument;

  // The layout below is the implementation's; see xml_item.cpp for the contract it keeps.
  TfrxXMLItem* FParent = nullptr;
  void* FData = nullptr;
  struct Storage;
  Storage* FStorage = nullptr;
};

}  // namespace zarvel
