#pragma once

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

namespace zarvel {

class TfrxComponent;

// Names of a report's objects for unique-name checks and lookups in constant time, ignoring case
// as QString::compare with Qt::CaseInsensitive does (code point by code point, without folded
// copies). Each entry is an object and the hash of the name it is entered under; the name itself
// is the object's own, so entries copy no text, and probing compares names only where the hashes
// agree. Open addressing with linear probing in a power-of-two table kept at most half full.
//
// While an object is being renamed it may hold two entries: the new name's (entered by TryInsert
// before the object takes the name) and the old name's, which Remove finds by hash and object.
class ComponentNameIndex {
public:
  // The object entered under `name`, or none.
  TfrxComponent* Find(const QString& name) const;
  // Enters `c` under `name` unless another object holds that name; returns that other object.
  TfrxComponent* TryInsert(const QString& name, TfrxComponent* c);
  // Enters `c` under its name, in place of any other object holding it; nothing for no name.
  void Insert(TfrxComponent* c);
  // Takes out the entry of `c` under its name, if it holds one.
  void Remove(TfrxComponent* c);
  // Insert and Remove for `c` and every object below it.
  void InsertTree(TfrxComponent* c);
  void RemoveTree(TfrxComponent* c);
  // Fetches ahead the entry where a lookup of `name` (raw UTF-8) starts, for a lookup soon after;
  // only names of ASCII letters, digits and "_", as they stand in files, are hashed here.
  void Prefetch(std::string_view name) const;
  // Makes room for `more` entries beside those held, so that adding them does not regrow.
  void Reserve(std::size_t more);

private:
  struct Entry {
    std::size_t Hash = 0;
    TfrxComponent* Holder = nullptr;  // none for a free entry
  };

  static std::size_t FoldedHash(const QString& name) noexcept;
  // The entry holding a name equal to `name` (of hash `hash`), or the free entry ending its probe.
  std::size_t Probe(const QString& name, std::size_t hash) const;
  void Grow(std::size_t capacity);
  void EraseAt(std::size_t at);

  std::vector<Entry> FEntries;
  std::size_t FCount = 0;
};

}  // namespace zarvel
