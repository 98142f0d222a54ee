#pragma once

#include "fr3/model/class_info.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace zarvel {

// The properties a reader looked up last, by class and exact attribute name: the records of
// prepared pages repeat a few names thousands of times, and a slot compare is far cheaper than
// the class's case-folding search. Remembers misses too. Names longer than a slot holds are
// looked up every time.
class PropLookupCache {
public:
  // As cls.FindProp(name).
  const TfrxPropInfo* Find(const TfrxClassInfo& cls, std::string_view name) {
    if (name.empty() || name.size() > kNameSize) return cls.FindProp(name);
    Entry& entry = FEntries[SlotOf(cls, name)];
    if (entry.Class == &cls && std::string_view(entry.Name.data(), entry.NameLength) == name)
      return entry.Prop;
    entry.Class = &cls;
    entry.Prop = cls.FindProp(name);
    entry.NameLength = static_cast<std::uint8_t>(name.size());
    name.copy(entry.Name.data(), name.size());
    return entry.Prop;
  }

private:
  static constexpr std::size_t kNameSize = 23;
  static constexpr std::size_t kSlots = 64;
  struct Entry {
    const TfrxClassInfo* Class = nullptr;
    const TfrxPropInfo* Prop = nullptr;
    std::uint8_t NameLength = 0;
    std::array<char, kNameSize> Name{};
  };
  // Different names of one class rarely share a slot: length and three letters choose it.
  static std::size_t SlotOf(const TfrxClassInfo& cls, std::string_view name) {
    const auto classBits = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(&cls) >> 4);
    const std::size_t nameBits = name.size() * 7 + static_cast<unsigned char>(name.front()) +
                                 static_cast<unsigned char>(name[name.size() / 2]) * 3 +
                                 static_cast<unsigned char>(name.back()) * 5;
    return (classBits * 31 + nameBits) % kSlots;
  }
  std::array<Entry, kSlots> FEntries{};
};

}  // namespace zarvel
