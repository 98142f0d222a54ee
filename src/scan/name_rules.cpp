#include "scan/name_rules.h"

#include <QChar>

namespace zarvel {

namespace {

// Code point starting at `index`; a lone surrogate comes back as itself (no letter, no digit).
char32_t CodePointAt(QStringView text, qsizetype& index) {
  const QChar c = text[index++];
  if (c.isHighSurrogate() && index < text.size() && text[index].isLowSurrogate())
    return QChar::surrogateToUcs4(c, text[index++]);
  return c.unicode();
}

char16_t FoldLatin(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

}  // namespace

bool IsIdentifier(QStringView text) {
  if (text.isEmpty())
    return false;
  qsizetype index = 0;
  const char32_t first = CodePointAt(text, index);
  if (first != U'_' && !QChar::isLetter(first))
    return false;
  while (index < text.size()) {
    const char32_t c = CodePointAt(text, index);
    if (c != U'_' && !QChar::isLetter(c) && !QChar::isDigit(c))
      return false;
  }
  return true;
}

bool SameTextLatinCase(QStringView a, QStringView b) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (FoldLatin(a[i].unicode()) != FoldLatin(b[i].unicode()))
      return false;
  return true;
}

bool SameTextAnyCase(QStringView a, QStringView b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace zarvel
