#include "scan/name_rules.h"

#include <QChar>

namespace zarvel {

bool IsIdentifier(QStringView text) {
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  if (first != u'_' && !first.isLetter()) return false;
  for (const QChar c : text.sliced(1))
    if (c != u'_' && !c.isLetter() && !c.isDigit()) return false;
  return true;
}

bool SameTextAnyCase(QStringView a, QStringView b) {
  // Case-insensitive comparison folds each UTF-16 unit alone (a surrogate pair as a whole), so
  // texts of different lengths never compare equal; ASCII letters fold to lower case.
  if (a.size() != b.size()) return false;
  qsizetype i = 0;
  for (; i < a.size(); ++i) {
    const char16_t x = a[i].unicode();
    const char16_t y = b[i].unicode();
    if (x >= 0x80 || y >= 0x80) break;
    if (AsciiLower(x) != AsciiLower(y)) return false;
  }
  return i == a.size() || a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) == 0;
}

namespace {

std::size_t Mix(std::size_t hash, char32_t unit) { return (hash ^ unit) * 1099511628211ull; }

}  // namespace

std::size_t LatinCaseHash::operator()(QStringView text) const {
  std::size_t hash = 14695981039346656037ull;
  for (const QChar c : text) hash = Mix(hash, AsciiLower(c.unicode()));
  return hash;
}

std::size_t AnyCaseHash::operator()(QStringView text) const {
  // SameTextAnyCase folds every unit that is no surrogate on its own (a letter of the Basic
  // Multilingual Plane folds to one there); a surrogate only ever equals a surrogate. So equal
  // texts have equal folded units outside surrogates, and surrogates all hash alike.
  std::size_t hash = Mix(14695981039346656037ull, static_cast<char32_t>(text.size()));
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80)  // ASCII folds to lower case
      hash = Mix(hash, AsciiLower(u));
    else
      hash = Mix(hash, c.isSurrogate() ? char32_t{0xD800} : QChar::toCaseFolded(char32_t{u}));
  }
  return hash;
}

}  // namespace zarvel
