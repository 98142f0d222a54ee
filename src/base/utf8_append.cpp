#include "base/utf8_append.h"

#include "base/ascii_text.h"

#include <QByteArray>
#include <QString>

namespace zarvel {

void AppendAsciiRun(std::string& out, const char16_t* run, std::size_t length) {
  const std::size_t at = out.size();
  out.resize(at + length);
  char* to = out.data() + at;
  for (std::size_t i = 0; i < length; ++i) to[i] = static_cast<char>(run[i]);
}

void AppendUtf8(std::string& out, QStringView text, AsciiRunWriter ascii) {
  const char16_t* in = text.utf16();
  const std::size_t n = static_cast<std::size_t>(text.size());
  char16_t any = 0;
  for (std::size_t k = 0; k < n; ++k) any |= in[k];
  if (any < 0x80) return ascii(out, in, n);  // the common case, found in one quick pass
  std::size_t i = 0;
  while (i < n) {
    const bool isAscii = in[i] < 0x80;
    std::size_t end = i + 1;
    while (end < n && (in[end] < 0x80) == isAscii) ++end;
    if (isAscii) {
      ascii(out, in + i, end - i);
    } else {
      // Whole runs of non-ASCII units: a surrogate pair is never split between two conversions.
      const QByteArray utf8 =
          text.sliced(static_cast<qsizetype>(i), static_cast<qsizetype>(end - i)).toUtf8();
      out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    i = end;
  }
}

void AppendUtf8RoundTrip(std::string& out, std::string_view utf8) {
  if (IsAscii(utf8)) {
    out += utf8;
    return;
  }
  const QByteArray again =
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUtf8();
  out.append(again.constData(), static_cast<std::size_t>(again.size()));
}

}  // namespace zarvel
