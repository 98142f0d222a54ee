/*
 * Cuts a comma-separated identifier list into views once, then finds identifiers by a linear
 * search over them.
 */
#include "fr3/model/enum_type.h"

#include "fr3/io/text_convert.h"

namespace zarvel {

// Nothing is copied: the name and every identifier keep pointing into the caller's text, which
// must outlive the type, as string literals do.
TfrxEnumType::TfrxEnumType(const char* name, const char* identifiers) : FName(name) {
  std::string_view rest(identifiers);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) FIdentifiers.push_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

int TfrxEnumType::Find(std::string_view identifier) const {
  for (std::size_t i = 0; i < FIdentifiers.size(); ++i)
    if (SameTextAscii(FIdentifiers[i], identifier)) return static_cast<int>(i);
  return -1;
}

std::uint32_t TfrxEnumType::FullMask() const {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case; three elements give 8 - 1
  // = 7.
  return Count() >= 32 ? 0xFFFFFFFFu : (1u << Count()) - 1u;
}

const TfrxEnumType& frxBooleanType() {
  static const TfrxEnumType type("Boolean", "False, True");
  return type;
}

}  // namespace zarvel
