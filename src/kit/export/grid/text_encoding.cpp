/*
 * Encodes export text as UTF-8 through Qt, or into a single-byte code page through a reverse table
 * built with iconv. EncodeText and CanEncode look characters up in the same tables, where 0 means
 * "not found", so both deal with a real NUL character before the lookup.
 */
#include "kit/export/grid/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <utility>

namespace zarvel::exports {

namespace {

// The upper half of a single-byte code page, code unit to byte, sorted for lookup; built once from
// the C library's converter.
class ByteTable {
public:
  explicit ByteTable(const char* name) {
    iconv_t cd = iconv_open("UTF-16LE", name);
    // An unknown converter leaves the table empty: ASCII still works and other characters count as
    // not encodable.
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int byte = 0x80; byte < 0x100; ++byte) {
      char in = static_cast<char>(byte);
      unsigned char out[8];
      char* inPtr = &in;
      char* outPtr = reinterpret_cast<char*>(out);
      size_t inLeft = 1, outLeft = sizeof out;
      // Resets the converter, so a byte that failed leaves no state behind for the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Keeps bytes that map to exactly one UTF-16 unit. The low byte comes first: 0xC0 in CP1251
      // yields 10 04, which is put together as 0x0410.
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
          sizeof out - outLeft == 2)
        FBack.push_back(
            {static_cast<char16_t>(out[0] | (out[1] << 8)), static_cast<unsigned char>(byte)});
    }
    iconv_close(cd);
    std::sort(FBack.begin(), FBack.end());
  }
  // The byte for a code unit, or 0 when the code page has none.
  unsigned char Find(char16_t unit) const {
    if (unit < 0x80) return static_cast<unsigned char>(unit);
    // Byte 0 makes the probe sort before a stored pair with the same unit, so the search lands on
    // that pair and not behind it.
    auto it =
        std::lower_bound(FBack.begin(), FBack.end(), std::pair<char16_t, unsigned char>{unit, 0});
    return it != FBack.end() && it->first == unit ? it->second : 0;
  }

private:
  std::vector<std::pair<char16_t, unsigned char>> FBack;
};

const ByteTable& TableOf(TextEncoding encoding) {
  // Both tables are built on the first call, whichever one is asked for.
  static const ByteTable cp1251("CP1251");
  static const ByteTable cp866("CP866");
  // Utf8 would get the CP1251 table here, so callers must handle it first.
  return encoding == TextEncoding::Cp866 ? cp866 : cp1251;
}

}  // namespace

std::optional<TextEncoding> ParseTextEncoding(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QStringLiteral("utf-8") || n == QStringLiteral("utf8")) return TextEncoding::Utf8;
  if (n == QStringLiteral("cp1251") || n == QStringLiteral("windows-1251") ||
      n == QStringLiteral("ansi"))
    return TextEncoding::Cp1251;
  if (n == QStringLiteral("cp866") || n == QStringLiteral("ibm866") || n == QStringLiteral("oem"))
    return TextEncoding::Cp866;
  return std::nullopt;
}

QByteArray EncodeText(QStringView text, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return text.toUtf8();
  const ByteTable& table = TableOf(encoding);
  QByteArray out;
  // One UTF-16 unit gives one byte below, so this reserves the exact size.
  out.reserve(text.size());
  for (QChar c : text) {
    unsigned char b = c.unicode() == 0 ? 0 : table.Find(c.unicode());
    out.append(c.unicode() != 0 && b == 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

bool CanEncode(QChar c, TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 || c.unicode() == 0 ||
         TableOf(encoding).Find(c.unicode()) != 0;
}

}  // namespace zarvel::exports
