#pragma once

#include <QStringView>

#include <cstddef>
#include <string_view>

namespace zarvel {

// Small text helpers for names that compare ignoring the case of ASCII letters only: element and
// attribute names, property and enumeration identifiers, script language names. Letters outside
// A-Z and a-z, and every non-ASCII code unit, compare as they are.

// Whether every byte is below 0x80.
constexpr bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Exact equality of two short byte strings (names), compared in line: for a few bytes a call to
// the library's bulk comparison costs more than the comparison itself.
constexpr bool EqualBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Equality of two byte strings (or UTF-16 texts), ignoring the case of ASCII letters only.
constexpr bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}
inline bool EqualsAsciiIgnoringCase(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i].unicode()) != AsciiLower(b[i].unicode())) return false;
  return true;
}

}  // namespace zarvel
