#pragma once

// Private to the XML layer: the records behind TfrxXMLItem's compact fields, shared by the element
// code, the reader and the writer.

#include "xml/xml_item.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace zarvel {

// Fields most elements never use. While an element has one, it holds the byte block pointer and
// both lengths (the element's compact length fields are then unused).
struct TfrxXMLItem::Extra {
  char* bytes = nullptr;
  std::size_t nameLength = 0;
  std::size_t textLength = 0;
  void* data = nullptr;
  QString value;
  std::uint64_t offset = 0;
};

// A children list: count and capacity, followed by `capacity` element pointers. A reader sizes it
// exactly when it meets the end tag; later additions grow it by powers of two.
struct TfrxXMLItem::ChildList {
  std::uint32_t count;
  std::uint32_t capacity;

  TfrxXMLItem** Items() { return reinterpret_cast<TfrxXMLItem**>(this + 1); }
  static std::size_t SizeFor(std::size_t capacity) {
    return sizeof(ChildList) + capacity * sizeof(TfrxXMLItem*);
  }
};

static_assert(sizeof(TfrxXMLItem) == 32, "an element is meant to take 32 bytes");

namespace detail {

// The longest name the compact field holds; longer names move the lengths into Extra.
constexpr std::size_t kMaxCompactNameLength = 0xFFFE;
constexpr std::size_t kMaxCompactTextLength = 0xFFFFFFFFu;

// Size of a byte block: the name, then a blank and the text when there is text.
inline std::size_t BlockSize(std::size_t nameLength, std::size_t textLength) {
  return nameLength + (textLength ? textLength + 1 : 0);
}

}  // namespace detail
}  // namespace zarvel
