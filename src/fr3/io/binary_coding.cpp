/*
 * Turns bytes into upper-case hexadecimal text and back, and computes a CRC-32 over bytes with a
 * table built at compile time. Both HexToStream overloads share one decoder, for 16-bit and 8-bit
 * text.
 */
#include "fr3/io/binary_coding.h"

#include <array>
#include <type_traits>

namespace zarvel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit, or -1 for any other character.
constexpr int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Replaces the contents of stream. Decoding stops at the first pair with a non-hexadecimal
// character and keeps the bytes before it, and an odd last digit is dropped: "4A6" gives the
// single byte 0x4A.
template <typename Char>
void DecodeHex(const Char* text, qsizetype length, QByteArray& stream) {
  stream.clear();
  stream.reserve(length / 2);
  for (qsizetype i = 0; i + 1 < length; i += 2) {
    const int high =
        HexValue(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
    const int low =
        HexValue(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i + 1])));
    if (high < 0 || low < 0) break;
    stream.append(static_cast<char>(high << 4 | low));
  }
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Handles the eight bits of n from the lowest up, matching the right shift in StreamCrc32.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

QString StreamToHex(QByteArrayView stream) {
  QString text(stream.size() * 2, Qt::Uninitialized);
  QChar* out = text.data();
  for (char byte : stream) {
    // Unsigned, because a negative char shifted right would give a negative index into the digits.
    const auto b = static_cast<unsigned char>(byte);
    *out++ = QLatin1Char(kHexDigits[b >> 4]);
    *out++ = QLatin1Char(kHexDigits[b & 0x0F]);
  }
  return text;
}

void HexToStream(QStringView text, QByteArray& stream) {
  DecodeHex(text.utf16(), text.size(), stream);
}

void HexToStream(std::string_view text, QByteArray& stream) {
  DecodeHex(text.data(), static_cast<qsizetype>(text.size()), stream);
}

// Empty input gives 0, since the start value and the final inversion cancel out.
std::uint32_t StreamCrc32(QByteArrayView stream) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char byte : stream)
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace zarvel
