#pragma once

#include "base/ascii_text.h"

#include <QString>
#include <QStringView>

#include <cstddef>

namespace zarvel {

// Name rules of the template scan.

// True for a non-empty text whose first character is a letter of any alphabet or an underscore and
// whose other characters are letters, digits or underscores (so no dots and no blanks). Characters
// are UTF-16 code units, as component names are checked: a letter outside the Basic Multilingual
// Plane, written as a surrogate pair, is no letter here.
bool IsIdentifier(QStringView text);

// Equality that ignores the case of the Latin letters a to z only is EqualsAsciiIgnoringCase: every
// other character, Cyrillic letters included, must match exactly ("Заказы" != "заказы").

// Equality that ignores letter case in any alphabet, by Unicode case folding ("Сумма" = "сумма").
bool SameTextAnyCase(QStringView a, QStringView b);

// Hash and equality for hashed containers of names under each rule; texts equal under the rule
// hash alike. Lookups take views, so finding a name allocates nothing.
struct LatinCaseHash {
  using is_transparent = void;
  std::size_t operator()(QStringView text) const;
};
struct LatinCaseEqual {
  using is_transparent = void;
  bool operator()(QStringView a, QStringView b) const { return EqualsAsciiIgnoringCase(a, b); }
};
struct AnyCaseHash {
  using is_transparent = void;
  std::size_t operator()(QStringView text) const;
};
struct AnyCaseEqual {
  using is_transparent = void;
  bool operator()(QStringView a, QStringView b) const { return SameTextAnyCase(a, b); }
};

}  // namespace zarvel
