#pragma once

#include "base/ascii_text.h"
#include "fr3/model/class_info.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvel {

// Published properties by class and attribute name as the file spells it, in front of
// TfrxClassInfo::FindProp: a template names the same few properties of the same few classes
// over and over, and a hit costs one comparison of the name's bytes instead of folding, hashing
// and probing. Answers are FindProp's (absent properties included), as a name's exact bytes
// always find the same property. Entries refer to class infos by address: the classes asked about
// must outlive the cache (registered classes live as long as the process).
class PropLookupCache {
public:
  const TfrxPropInfo* Find(const TfrxClassInfo& cls, std::string_view name) {
    Entry& entry = FEntries[Slot(cls, name)];
    if (entry.Class != &cls || !EqualBytes(entry.Name, name)) {
      entry.Class = &cls;
      entry.Name.assign(name);
      entry.Prop = cls.FindProp(name);
    }
    return entry.Prop;
  }

private:
  static constexpr std::size_t kEntries = 256;

  // Mixes the class with the name's length and outer letters: cheap, and apart for the names
  // one class's attributes have.
  static std::size_t Slot(const TfrxClassInfo& cls, std::string_view name) {
    std::size_t h = reinterpret_cast<std::uintptr_t>(&cls) >> 4;
    h = h * 31 + name.size();
    if (!name.empty()) {
      h = h * 31 + static_cast<unsigned char>(name.front());
      h = h * 31 + static_cast<unsigned char>(name.back());
    }
    return (h ^ (h >> 8)) & (kEntries - 1);
  }

  struct Entry {
    const TfrxClassInfo* Class = nullptr;
    std::string Name;
    const TfrxPropInfo* Prop = nullptr;
  };
  std::array<Entry, kEntries> FEntries;
};

}  // namespace zarvel
