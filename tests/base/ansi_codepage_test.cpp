#include "base/ansi_codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace zarvel {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Guards the built-in Windows-1251 table against the C library's converter, byte by byte.
TEST(AnsiCodePage, BuiltInCp1251MatchesTheCLibrary) {
  ASSERT_EQ(AnsiCodePage(), 1251);
  iconv_t cd = iconv_open("UTF-16LE", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int checked = 0;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4];
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
      continue;  // undefined
    const char16_t expected = static_cast<char16_t>(out[0] | (out[1] << 8));
    EXPECT_EQ(AnsiToUnicode(std::string(1, in)).at(0).unicode(), expected) << "byte " << byte;
    ++checked;
  }
  iconv_close(cd);
  EXPECT_EQ(checked, 127);  // every byte but 0x98
}

// Guards that every byte string survives the trip to Unicode and back, undefined bytes included.
TEST(AnsiCodePage, EveryByteRoundTrips) {
  const std::string bytes = AllBytes();
  const QString text = AnsiToUnicode(bytes);
  EXPECT_EQ(text.at(0x98).unicode(), 0x98);
  EXPECT_EQ(UnicodeToAnsi(text).toStdString(), bytes);
  std::string utf8;
  AppendAnsiAsUtf8(bytes, utf8);
  EXPECT_EQ(QString::fromStdString(utf8), text);
  EXPECT_EQ(Utf8ToAnsi(utf8), bytes);
}

// Guards the known Cyrillic letters and the "?" for characters the code page lacks.
TEST(AnsiCodePage, CyrillicAndUnmappableCharacters) {
  EXPECT_EQ(AnsiToUnicode("\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8\xB9"), QStringLiteral("Привет Ёё№"));
  EXPECT_EQ(UnicodeToAnsi(QStringLiteral("Ёж")), QByteArray("\xA8\xE6"));
  // "ä" is not in Windows-1251; a surrogate pair is one character and one "?".
  EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("a\xC3\xA4"
                                            "b\xF0\x9F\x98\x80"
                                            "c")),
            QByteArray("a?b?c"));
}

// Guards switching the process setting: another single-byte page works, a multi-byte one is
// refused.
TEST(AnsiCodePage, SwitchingTheCodePage) {
  ASSERT_TRUE(SetAnsiCodePage(1252));
  EXPECT_EQ(AnsiCodePage(), 1252);
  EXPECT_EQ(AnsiToUnicode("\x80\xE4"), QString::fromUtf8("\xE2\x82\xAC\xC3\xA4"));  // €ä
  EXPECT_FALSE(SetAnsiCodePage(932));                                               // multi-byte
  EXPECT_FALSE(SetAnsiCodePage(12345));                                             // unknown
  EXPECT_EQ(AnsiCodePage(), 1252);
  ASSERT_TRUE(SetAnsiCodePage(1251));
  EXPECT_EQ(AnsiToUnicode("\xC0"), QStringLiteral("А"));
}

}  // namespace
}  // namespace zarvel
