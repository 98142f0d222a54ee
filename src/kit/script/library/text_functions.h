#pragma once

#include <QString>

namespace zarvel::script::lib {

// Text functions of report scripts. Positions count from 1; lengths and positions are in UTF-16
// code units, as the templates' texts are stored.

// The number of characters.
qint64 Length(const QString& text);
// `count` characters from position `index`; an index below 1 counts as 1, a range past the end
// gives what is there, a count below 1 or an index past the end gives "".
QString Copy(const QString& text, qint64 index, qint64 count);
// The position of the first `part` in `text`, 0 when absent or `part` is empty.
qint64 Pos(const QString& part, const QString& text);
// `text` without `count` characters from `index`; unchanged for an index outside the text or a
// count below 1.
QString Delete(const QString& text, qint64 index, qint64 count);
// `text` with `part` put in before position `index` (below 1: at the start, past the end: at the
// end).
QString Insert(const QString& part, const QString& text, qint64 index);
// Without leading and/or trailing spaces and control characters.
QString Trim(const QString& text);
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
// Upper and lower case of every letter, Cyrillic included (the Ansi forms are the same).
QString UpperCase(const QString& text);
QString LowerCase(const QString& text);
QString AnsiUpperCase(const QString& text);
QString AnsiLowerCase(const QString& text);

// Flags of StringReplace, combined with "|" (scripts pass them as a set).
enum ReplaceFlags : int { rfReplaceAll = 1, rfIgnoreCase = 2 };
// `text` with the first (or with rfReplaceAll every) `oldPart` replaced by `newPart`, compared
// ignoring case with rfIgnoreCase; unchanged when `oldPart` is empty.
QString StringReplace(const QString& text, const QString& oldPart, const QString& newPart,
                      int flags);
// The character of a code point (0 to 0x10FFFF, above 0xFFFF as two UTF-16 units); raises
// LibraryError for other numbers.
QString Chr(qint64 code);
// The code of the first character (a UTF-16 unit); raises LibraryError for empty text.
qint64 Ord(const QString& text);
// The text in single quotes, quotes inside doubled ("it's" gives 'it''s').
QString QuotedStr(const QString& text);

// BasicScript's forms. Mid and Left/Right raise LibraryError "Invalid procedure call or argument"
// for a start below 1 or a negative length, as Basic's users know; past the end they give what is
// there.
qint64 Len(const QString& text);
QString Mid(const QString& text, qint64 start);
QString Mid(const QString& text, qint64 start, qint64 length);
QString Left(const QString& text, qint64 length);
QString Right(const QString& text, qint64 length);
QString UCase(const QString& text);
QString LCase(const QString& text);

}  // namespace zarvel::script::lib
