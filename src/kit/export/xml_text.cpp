#include "kit/export/xml_text.h"

namespace zarvel {

namespace {

// Whether UTF-8 byte `c`, starting at `p` of `end`, needs escaping or dropping. Bytes of U+FFFE
// and U+FFFF are EF BF BE and EF BF BF; unpaired surrogates never reach here (the conversion to
// UTF-8 replaces them).
bool Special(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
  if (c == '&' || c == '<' || c == '>' || c == '"') return true;
  return c == 0xef && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xbf &&
         (static_cast<unsigned char>(p[2]) & 0xfe) == 0xbe;
}

}  // namespace

void AppendXmlText(QByteArray& utf8, QStringView text) {
  const QByteArray bytes = text.toUtf8();
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  const char* run = p;  // start of the bytes still to copy as they are
  for (; p < end; ++p) {
    if (!Special(p, end)) continue;
    utf8.append(run, p - run);
    switch (*p) {
      case '&': utf8.append("&amp;"); break;
      case '<': utf8.append("&lt;"); break;
      case '>': utf8.append("&gt;"); break;
      case '"': utf8.append("&quot;"); break;
      default:
        if (static_cast<unsigned char>(*p) == 0xef) p += 2;  // U+FFFE or U+FFFF
    }
    run = p + 1;
  }
  utf8.append(run, end - run);
}

QString XmlText(QStringView text) {
  QByteArray utf8;
  AppendXmlText(utf8, text);
  return QString::fromUtf8(utf8);
}

}  // namespace zarvel
