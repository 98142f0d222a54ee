#include "base/ansi_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace zarvel {
namespace {

// One single-byte code page: the upper half in both directions (the lower half is ASCII).
struct CodePageTable {
  int codePage = 0;
  std::array<char16_t, 128> upper{};                           // byte 0x80 + i -> code unit
  std::array<std::pair<char16_t, unsigned char>, 128> back{};  // sorted by code unit

  void BuildBack() {
    for (int i = 0; i < 128; ++i) back[i] = {upper[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(back.begin(), back.end());
  }
  // The byte for a code unit, or '?' when the code page has none.
  unsigned char ToByte(char16_t unit) const {
    if (unit < 0x80) return static_cast<unsigned char>(unit);
    auto it =
        std::lower_bound(back.begin(), back.end(), std::pair<char16_t, unsigned char>{unit, 0});
    return it != back.end() && it->first == unit ? it->second : '?';
  }
};

// Windows-1251 (Cyrillic), bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F. 0x98 is
// undefined and maps to U+0098.
constexpr char16_t kCp1251Upper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

std::unique_ptr<CodePageTable> MakeCp1251() {
  auto table = std::make_unique<CodePageTable>();
  table->codePage = 1251;
  for (int i = 0; i < 64; ++i) table->upper[i] = kCp1251Upper[i];
  for (int i = 64; i < 128; ++i) table->upper[i] = static_cast<char16_t>(0x0410 + (i - 64));
  table->BuildBack();
  return table;
}

// Any other single-byte code page, from the C library's converters. Null when the C library
// does not know it or it is not ASCII-compatible.
std::unique_ptr<CodePageTable> MakeFromIconv(int codePage) {
  const std::string name = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto table = std::make_unique<CodePageTable>();
  table->codePage = codePage;
  bool usable = true;
  for (int byte = 0; byte < 256 && usable; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8];
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    char16_t unit = static_cast<char16_t>(byte);  // undefined bytes keep their value
    if (done == static_cast<size_t>(-1))
      usable = errno == EILSEQ;  // EINVAL: the lead byte of a multi-byte code page
    else if (sizeof out - outLeft == 2)
      unit = static_cast<char16_t>(out[0] | (out[1] << 8));
    else
      usable = false;  // a byte that needs more than one code unit
    if (byte < 0x80)
      usable = usable && unit == byte;
    else
      table->upper[byte - 0x80] = unit;
  }
  iconv_close(cd);
  if (!usable) return nullptr;
  table->BuildBack();
  return table;
}

// Tables are built once per code page and never freed, so a pointer taken by a converter on
// another thread stays valid when the setting changes.
std::mutex gTablesMutex;
std::map<int, std::unique_ptr<CodePageTable>>& Tables() {
  static std::map<int, std::unique_ptr<CodePageTable>> tables;
  return tables;
}

const CodePageTable* DefaultTable() {
  static const CodePageTable* table = [] {
    std::lock_guard lock(gTablesMutex);
    auto& slot = Tables()[1251];
    if (!slot) slot = MakeCp1251();
    return slot.get();
  }();
  return table;
}

std::atomic<const CodePageTable*> gCurrent{nullptr};

const CodePageTable& Current() {
  const CodePageTable* table = gCurrent.load(std::memory_order_acquire);
  return table ? *table : *DefaultTable();
}

void AppendUtf8(char16_t unit, std::string& out) {
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

}  // namespace

int AnsiCodePage() { return Current().codePage; }

bool SetAnsiCodePage(int codePage) {
  if (codePage == 1251) {
    gCurrent.store(DefaultTable(), std::memory_order_release);
    return true;
  }
  std::lock_guard lock(gTablesMutex);
  auto& slot = Tables()[codePage];
  if (!slot) slot = MakeFromIconv(codePage);
  if (!slot) {
    Tables().erase(codePage);
    return false;
  }
  gCurrent.store(slot.get(), std::memory_order_release);
  return true;
}

QString AnsiToUnicode(std::string_view bytes) {
  const CodePageTable& table = Current();
  QString result(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = result.data();
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *out++ = QChar(byte < 0x80 ? char16_t(byte) : table.upper[byte - 0x80]);
  }
  return result;
}

void AppendAnsiAsUtf8(std::string_view bytes, std::string& out) {
  const CodePageTable& table = Current();
  out.reserve(out.size() + bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      out += c;
    else
      AppendUtf8(table.upper[byte - 0x80], out);
  }
}

QByteArray UnicodeToAnsi(QStringView text) {
  const CodePageTable& table = Current();
  QByteArray result(text.size(), Qt::Uninitialized);
  char* out = result.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    // A surrogate pair is one character outside every single-byte code page: one "?".
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    *out++ = static_cast<char>(table.ToByte(unit));
  }
  result.truncate(out - result.data());
  return result;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return std::string(utf8);
  const QByteArray ansi =
      UnicodeToAnsi(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  return std::string(ansi.constData(), static_cast<size_t>(ansi.size()));
}

}  // namespace zarvel
