#include "scan/name_rules.h"

#include <QChar>

namespace zarvel {

namespace {

char16_t FoldLatin(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

}  // namespace

bool IsIdentifier(QStringView text) {
  if (text.isEmpty())
    return false;
  const QChar first = text.front();
  if (first != u'_' && !first.isLetter())
    return false;
  for (const QChar c : text.sliced(1))
    if (c != u'_' && !c.isLetter() && !c.isDigit())
      return false;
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
