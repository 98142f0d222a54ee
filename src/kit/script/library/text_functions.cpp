/*
 * Cuts, searches, rewrites and converts the texts of report scripts, returning new values and
 * leaving the arguments untouched. Script positions count from 1, so they are shifted by one on
 * the way to and from QString's 0-based indexes. Copy, Delete and Insert tolerate positions
 * outside the text, whereas Mid, Left and Right pass their arguments through CheckBasicArgument
 * first, which throws LibraryError.
 */
#include "kit/script/library/text_functions.h"

#include "kit/script/library/library_error.h"

#include <algorithm>

namespace zarvel::script::lib {

namespace {

// Tabs and line breaks count as blanks too, but a no-break space (U+00A0) stays.
bool IsTrimmed(QChar c) { return c.unicode() <= u' '; }

void CheckBasicArgument(bool valid) {
  if (!valid) throw LibraryError(QStringLiteral("Invalid procedure call or argument"));
}

}  // namespace

qint64 Length(const QString& text) { return text.size(); }

QString Copy(const QString& text, qint64 index, qint64 count) {
  // Only the start moves, the count is not shortened: Copy("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  if (count < 1 || index > text.size()) return {};
  return text.mid(index - 1, std::min<qint64>(count, text.size() - index + 1));
}

qint64 Pos(const QString& part, const QString& text) {
  // indexOf finds an empty part at 0, which would come out as position 1.
  if (part.isEmpty()) return 0;
  return text.indexOf(part) + 1;
}

QString Delete(const QString& text, qint64 index, qint64 count) {
  if (index < 1 || index > text.size() || count < 1) return text;
  QString result = text;
  // Capped at what is left: Delete("abcde", 4, 10) removes two characters.
  result.remove(index - 1, std::min<qint64>(count, text.size() - index + 1));
  return result;
}

QString Insert(const QString& part, const QString& text, qint64 index) {
  // The upper bound is the place after the last character; beyond it QString would pad the gap
  // with spaces.
  index = std::clamp<qint64>(index, 1, text.size() + 1);
  QString result = text;
  result.insert(index - 1, part);
  return result;
}

QString Trim(const QString& text) { return TrimRight(TrimLeft(text)); }

QString TrimLeft(const QString& text) {
  qsizetype begin = 0;
  while (begin < text.size() && IsTrimmed(text[begin])) ++begin;
  return text.mid(begin);
}

QString TrimRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && IsTrimmed(text[end - 1])) --end;
  return text.left(end);
}

QString UpperCase(const QString& text) { return text.toUpper(); }
QString LowerCase(const QString& text) { return text.toLower(); }
QString AnsiUpperCase(const QString& text) { return text.toUpper(); }
QString AnsiLowerCase(const QString& text) { return text.toLower(); }

QString StringReplace(const QString& text, const QString& oldPart, const QString& newPart,
                      int flags) {
  if (oldPart.isEmpty()) return text;
  const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString result;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(oldPart, from, cs);
    if (at < 0) break;
    result += QStringView(text).mid(from, at - from);
    result += newPart;
    // The search goes on in the original text after the match, so inserted text is not searched
    // again: with rfReplaceAll, "aa" to "b" turns "aaa" into "ba".
    from = at + oldPart.size();
    if (!(flags & rfReplaceAll)) break;
  }
  result += QStringView(text).mid(from);
  return result;
}

QString Chr(qint64 code) {
  if (code < 0 || code > 0x10FFFF)
    throw LibraryError(QStringLiteral("%1 is not a valid character code").arg(code));
  const char32_t point = static_cast<char32_t>(code);
  return QString::fromUcs4(&point, 1);
}

qint64 Ord(const QString& text) {
  if (text.isEmpty()) throw LibraryError(QStringLiteral("Ord of an empty text"));
  return text[0].unicode();
}

QString QuotedStr(const QString& text) {
  QString doubled = text;
  // Done before the outer quotes are added, as those must stay single.
  doubled.replace(u'\'', QStringLiteral("''"));
  return u'\'' + doubled + u'\'';
}

qint64 Len(const QString& text) { return text.size(); }

QString Mid(const QString& text, qint64 start) {
  CheckBasicArgument(start >= 1);
  return start > text.size() ? QString() : text.mid(start - 1);
}

QString Mid(const QString& text, qint64 start, qint64 length) {
  // Checked here because Copy accepts a start below 1 and a negative length without raising.
  CheckBasicArgument(start >= 1 && length >= 0);
  return Copy(text, start, length);
}

QString Left(const QString& text, qint64 length) {
  CheckBasicArgument(length >= 0);
  return text.left(std::min<qint64>(length, text.size()));
}

QString Right(const QString& text, qint64 length) {
  CheckBasicArgument(length >= 0);
  return text.right(std::min<qint64>(length, text.size()));
}

QString UCase(const QString& text) { return text.toUpper(); }
QString LCase(const QString& text) { return text.toLower(); }

}  // namespace zarvel::script::lib
