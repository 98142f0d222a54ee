/*
 * Cuts script text into tokens on demand, following the rules of one dialect. Next lets SkipTrivia
 * pass blanks and comments, then ReadToken picks a reader by the first characters, and that reader
 * fills the caller's token through Make, which also moves FPos to the token's end. What the trivia
 * held travels in the FTrivia fields and is copied into the token last. Values stay views into the
 * source until a literal needs decoding; then FDecoded holds the built text. Bad text becomes an
 * Invalid token rather than an exception.
 */
#include "kit/script/lexer.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace zarvel::script {

namespace {

bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return IsDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Expects a character that IsHexDigit accepted. Or-ing 0x20 folds upper case to lower, so 'B'
// (0x42) becomes 'b' (0x62) and gives 11.
int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u <= u'9') return u - u'0';
  return (u | 0x20) - u'a' + 10;
}

}  // namespace

// The source and the dialect are held by reference, so both must outlive the lexer.
Lexer::Lexer(const QString& source, const LexerDialect& dialect, bool extendedCharset)
    : FSource(source),
      FData(reinterpret_cast<const char16_t*>(FSource.constData())),
      FSize(static_cast<int>(FSource.size())),
      FDialect(dialect),
      FExtendedCharset(extendedCharset) {
  FLineStarts.push_back(0);
  // One bit for each ASCII character that begins a listed operator: '<' (60) sets bit 60 of the
  // low word, '|' (124) bit 60 of the high one. ReadSymbol can then skip the list for other
  // characters. A symbol must not be empty, since front() is taken.
  for (QStringView symbol : FDialect.symbols) {
    const char16_t first = symbol.front().unicode();
    if (first < 64)
      FSymbolStartsLow |= std::uint64_t{1} << first;
    else if (first < 128)
      FSymbolStartsHigh |= std::uint64_t{1} << (first - 64);
  }
}

// Comparing with CR first settles nearly every character in one test, as both line break codes lie
// at or below it.
int Lexer::NextLineBreak(int from) const {
  int p = from;
  while (p < FSize && (FData[p] > u'\r' || (FData[p] != u'\r' && FData[p] != u'\n'))) ++p;
  return p;
}

SourcePos Lexer::PositionOf(int offset) const {
  // Line breaks are found as far as asked for; a CR LF pair is taken whole.
  if (FNextBreak < 0) FNextBreak = NextLineBreak(0);
  while (FNextBreak <= offset && FNextBreak < FSize) {
    int next = FNextBreak + 1;
    if (FData[FNextBreak] == u'\r' && next < FSize && FData[next] == u'\n') ++next;
    FLineStarts.push_back(next);
    FNextBreak = NextLineBreak(next);
  }
  if (FLineStarts.size() == 1) return SourcePos{1, offset + 1};
  const auto next = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), offset);
  const int line = static_cast<int>(next - FLineStarts.begin());
  return SourcePos{line, offset - FLineStarts[static_cast<std::size_t>(line - 1)] + 1};
}

bool Lexer::IsWordStartOutsideAscii(QChar c) const {
  // Astral letters arrive as surrogate pairs; both halves count as letters.
  return FExtendedCharset && (c.isLetter() || c.isSurrogate());
}

bool Lexer::IsWordPartOutsideAscii(QChar c) const {
  // Letters, digits and combining marks of any script; astral characters arrive as surrogate pairs.
  return FExtendedCharset && (c.isLetterOrNumber() || c.isMark() || c.isSurrogate());
}

bool Lexer::AtLineBreak(int offset) const {
  const QChar c = At(offset);
  return c == u'\r' || c == u'\n';
}

// Expects to stand on a line break: CR LF counts as two characters, a lone CR or LF as one.
int Lexer::SkipLineBreak(int offset) const {
  if (At(offset) == u'\r' && At(offset + 1) == u'\n') return offset + 2;
  return offset + 1;
}

int Lexer::LineEnd(int offset) const {
  while (offset < FSize && !AtLineBreak(offset)) ++offset;
  return offset;
}

bool Lexer::AtLineStart(int offset) const {
  while (offset > 0 && IsBlank(At(offset - 1))) --offset;
  return offset == 0 || AtLineBreak(offset - 1);
}

// Callers reuse one token, so every field is reset here. Anything a reader adds, such as a string
// value or a number, must be set after this call or it is wiped.
void Lexer::Make(Token& token, TokenKind kind, int start, int end, QStringView text) {
  FPos = end;
  token.kind = kind;
  token.newlineBefore = false;
  token.integral = true;
  token.offset = start;
  token.end = end;
  token.quoteCommentOffset = -1;
  token.text = text;
  token.stringValue = {};
  token.message = {};
  token.integerValue = 0;
}

void Lexer::Invalid(Token& token, int start, QStringView why) {
  // Nothing after an invalid token is read: the parse stops at the first one.
  Make(token, TokenKind::Invalid, start, FSize);
  token.message = why;
}

void Lexer::MakeString(Token& token, int start, int end, QStringView value) {
  Make(token, TokenKind::String, start, end);
  token.stringValue = value;
}

QStringView Lexer::KeepDecoded(QString value) {
  // Moving a QString keeps its characters where they are, so earlier views stay valid.
  FDecoded.push_back(std::move(value));
  return FDecoded.back();
}

bool Lexer::AfterMemberDot(int offset) const {
  while (offset > 0 && IsBlank(At(offset - 1))) --offset;
  return offset > 0 && At(offset - 1) == u'.';
}

// The underscore must follow white space or open the text. At the very end of the text it is no
// continuation, since a line break has to come after it. The break is consumed here, so no Newline
// token is made for it.
bool Lexer::SkipBasicLineContinuation() {
  // " _" followed only by blanks up to a line break joins the next line to this one.
  if (At(FPos) != u'_' || (FPos > 0 && !At(FPos - 1).isSpace())) return false;
  int p = FPos + 1;
  while (IsBlank(At(p))) ++p;
  if (!AtLineBreak(p)) return false;
  FPos = SkipLineBreak(p);
  return true;
}

bool Lexer::SkipTrivia() {
  FTriviaNewline = false;
  FTriviaQuoteComment = -1;
  // Expects FPos on the opener and `from` just past it. On failure FPos stays there, so the error
  // points at the start of the comment.
  const auto skipBlock = [&](int from, QStringView closer) {
    const int close = static_cast<int>(FSource.indexOf(closer, from));
    if (close < 0) {
      FTriviaErrorOffset = FPos;
      return false;
    }
    // A line break inside a block comment still counts as one before the next token, but it yields
    // no Newline token.
    for (int i = FPos; i < close; ++i)
      if (AtLineBreak(i)) FTriviaNewline = true;
    FPos = close + static_cast<int>(closer.size());
    return true;
  };

  while (FPos < FSize) {
    const QChar c = QChar(FData[FPos]);
    if (c == u' ') {  // by far the most frequent
      ++FPos;
      continue;
    }
    // An underscore is let through because BasicScript may use it to continue a line; elsewhere it
    // reaches the last break and starts a word.
    if (IsWordPart(c) && c != u'_' &&
        !(FDialect.comments == LexerDialect::Comments::Basic && IsWordStart(c)))
      break;  // a word or number starts here (BasicScript words may be REM)
    if (c == u'\r' || c == u'\n') {
      // The break is left unread, so that ReadToken turns it into a Newline token.
      if (FDialect.newlineTokens) return true;
      FTriviaNewline = true;
      ++FPos;
      continue;
    }
    if (c.isSpace()) {
      ++FPos;
      continue;
    }
    const QChar next = At(FPos + 1);
    switch (FDialect.comments) {
      case LexerDialect::Comments::Pascal:
        if (c == u'{') {
          if (!skipBlock(FPos + 1, u"}")) return false;
          continue;
        }
        if (c == u'(' && next == u'*') {
          // The search starts behind both opening characters, so the star in "(*)" cannot serve as
          // opener and closer at once.
          if (!skipBlock(FPos + 2, u"*)")) return false;
          continue;
        }
        break;
      case LexerDialect::Comments::C:
        if (c == u'/' && next == u'*') {
          if (!skipBlock(FPos + 2, u"*/")) return false;
          continue;
        }
        break;
      case LexerDialect::Comments::Basic:
        if (SkipBasicLineContinuation()) continue;
        if (c == u'\'') {
          // Remembered because the parser may expect an operand here; it can then go back to this
          // offset and call ReadSingleQuotedString.
          if (FTriviaQuoteComment < 0) FTriviaQuoteComment = FPos;
          FPos = LineEnd(FPos);
          continue;
        }
        if (c == u'/' && next == u'\\') {
          // Opener and closer are spelled alike, so a search from FPos would find the opener
          // itself.
          if (!skipBlock(FPos + 2, u"/\\")) return false;
          continue;
        }
        // The whole word is measured before it is compared, so "remark" remains a word, and so
        // does the member in "x.Rem". A word other than REM falls to the last break and is read as
        // a token.
        if (IsWordStart(c) && !AfterMemberDot(FPos)) {
          int end = FPos + 1;
          while (IsWordPart(At(end))) ++end;
          if (QStringView(FSource).mid(FPos, end - FPos).compare(u"rem", Qt::CaseInsensitive) ==
              0) {
            FPos = LineEnd(end);
            continue;
          }
        }
        break;
    }
    if (FDialect.comments != LexerDialect::Comments::Basic && c == u'/' && next == u'/') {
      FPos = LineEnd(FPos);
      continue;
    }
    break;
  }
  return true;
}

void Lexer::Next(Token& token) {
  if (!SkipTrivia()) return Invalid(token, FTriviaErrorOffset, u"Unterminated comment");
  ReadToken(token, FPos);
  // Set after ReadToken, because Make clears both fields.
  token.newlineBefore = FTriviaNewline;
  token.quoteCommentOffset = FTriviaQuoteComment;
}

// The order of the tests decides shared characters. With directives on, a "#" that opens a line is
// a directive before it can be a character code, and "$", "&" or "." is tried as a number before
// it falls to ReadSymbol.
void Lexer::ReadToken(Token& token, int start) {
  if (start >= FSize) return Make(token, TokenKind::End, start, start);
  const QChar c = QChar(FData[start]);
  if (IsWordStart(c)) return ReadWord(token, start);
  const QChar next = At(start + 1);
  if (FDialect.newlineTokens && AtLineBreak(start))
    return Make(token, TokenKind::Newline, start, SkipLineBreak(start));
  if (FDialect.directives && c == u'#' && AtLineStart(start)) return ReadDirective(token, start);
  if (IsDigit(c) || (FDialect.leadingDotNumbers && c == u'.' && IsDigit(next)) ||
      (FDialect.hexPrefix == LexerDialect::HexPrefix::Dollar && c == u'$' && IsHexDigit(next)) ||
      (FDialect.hexPrefix == LexerDialect::HexPrefix::AmpersandH && c == u'&' &&
       (next == u'h' || next == u'H') && IsHexDigit(At(start + 2))))
    return ReadNumber(token, start);
  if (FDialect.strings == LexerDialect::Strings::Pascal &&
      (c == u'\'' || (c == u'#' && (IsDigit(next) || next == u'$'))))
    return ReadPascalString(token, start);
  if (FDialect.strings == LexerDialect::Strings::C && (c == u'\'' || c == u'"'))
    return ReadCString(token, start);
  if (FDialect.strings == LexerDialect::Strings::Basic && c == u'"')
    return ReadDoubledQuoteString(token, start, u'"');
  return ReadSymbol(token, start);
}

void Lexer::ReadWord(Token& token, int start) {
  int end = start + 1;
  while (IsWordPart(At(end))) ++end;
  return Make(token, TokenKind::Word, start, end, QStringView(FSource).mid(start, end - start));
}

// "$" and "&" arrive here only after ReadToken has checked the dialect and the digit behind them.
// "0x" begins like a decimal number, so it is tested here; without a hex digit after it, "0" is
// the number and "x" starts a word.
void Lexer::ReadNumber(Token& token, int start) {
  int p = start;
  int digitsStart = -1;
  if (At(p) == u'$') {
    digitsStart = p + 1;
  } else if (At(p) == u'&') {
    digitsStart = p + 2;
  } else if (FDialect.hexPrefix == LexerDialect::HexPrefix::ZeroX && At(p) == u'0' &&
             (At(p + 1) == u'x' || At(p + 1) == u'X') && IsHexDigit(At(p + 2))) {
    digitsStart = p + 2;
  }
  if (digitsStart >= 0) {
    p = digitsStart;
    while (IsHexDigit(At(p))) ++p;
    bool ok = false;
    const qulonglong bits =
        QStringView(FSource).mid(digitsStart, p - digitsStart).toULongLong(&ok, 16);
    // A hexadecimal literal wider than 64 bits is an error, while a decimal one that is too large
    // becomes a double below.
    if (!ok) return Invalid(token, start, u"Number out of range");
    // Hexadecimal literals denote bit patterns: $FFFFFFFFFFFFFFFF is -1.
    Make(token, TokenKind::Number, start, p, QStringView(FSource).mid(start, p - start));
    token.integerValue = static_cast<qlonglong>(bits);
    return;
  }

  bool integral = true;
  while (IsDigit(At(p))) ++p;
  // The dot belongs to the number only when a digit follows, so "1..5" leaves both dots for the
  // next token. A literal such as ".5" comes straight here, with no digits before the dot.
  if (At(p) == u'.' && IsDigit(At(p + 1))) {
    integral = false;
    p += 1;
    while (IsDigit(At(p))) ++p;
  }
  if (At(p) == u'e' || At(p) == u'E') {
    // Looks ahead with q, so that an "e" without digits is not consumed: "2e" gives the number 2
    // and then the word "e".
    int q = p + 1;
    if (At(q) == u'+' || At(q) == u'-') ++q;
    if (IsDigit(At(q))) {
      integral = false;
      p = q;
      while (IsDigit(At(p))) ++p;
    }
  }
  const QStringView text = QStringView(FSource).mid(start, p - start);
  Make(token, TokenKind::Number, start, p, text);
  if (integral) {
    // Only digits: up to 18 of them always fit.
    if (text.size() <= 18) {
      qlonglong value = 0;
      for (const QChar digit : text) value = value * 10 + (digit.unicode() - u'0');
      token.integerValue = value;
      return;
    }
    bool ok = false;
    // Nineteen digits may or may not fit: 9223372036854775807 remains an integer, and one more
    // turns it into a double.
    token.integerValue = text.toLongLong(&ok);
    if (ok) return;
  }
  // Too large for an integer, or a fraction: a double (C locale, whatever the user's locale). Both
  // conversions round correctly; the library's handles what the short one does not take whole.
  token.integral = false;
  char ascii[64];
  if (text.size() < qsizetype{sizeof ascii}) {
    std::transform(text.begin(), text.end(), ascii,
                   [](QChar c) { return static_cast<char>(c.unicode()); });
    const char* const end = ascii + text.size();
    double value = 0;
    const std::from_chars_result parsed = std::from_chars(ascii, end, value);
    if (parsed.ec == std::errc() && parsed.ptr == end) {
      token.realValue = value;
      return;
    }
  }
  token.realValue = text.toDouble();
}

// For 'a'#66'c' the first run counts three parts and the second builds "aBc". Parts must touch:
// the literal ends at the first character that is neither a quote nor "#".
void Lexer::ReadPascalString(Token& token, int start) {
  // Quoted parts and character codes joined. The first run only finds the end and checks the
  // literal; the value is built in a second run only when it is more than the text between the
  // quotes of a single part.
  QStringView error;
  int parts = 0;
  bool doubledQuote = false;
  const auto scan = [&](QString* value) {
    int p = start;
    for (;;) {
      if (At(p) == u'\'') {
        ++parts;
        ++p;
        for (;;) {
          if (p >= FSize || AtLineBreak(p)) {
            error = u"Unterminated string";
            return p;
          }
          if (At(p) == u'\'') {
            // A quote not followed by another closes the part. For a doubled one, p moves to the
            // second quote, which is then added as a plain character.
            if (At(p + 1) != u'\'') break;
            doubledQuote = true;
            ++p;
          }
          if (value) *value += At(p);
          ++p;
        }
        ++p;
      } else if (At(p) == u'#') {
        ++parts;
        ++p;
        const bool hex = At(p) == u'$';
        if (hex) ++p;
        const int digitsStart = p;
        while (hex ? IsHexDigit(At(p)) : IsDigit(At(p))) ++p;
        bool ok = false;
        const uint code =
            QStringView(FSource).mid(digitsStart, p - digitsStart).toUInt(&ok, hex ? 16 : 10);
        // The conversion also fails on no digits at all, so a bare "#$" is caught here. Values
        // past 0x10FFFF are not Unicode code points.
        if (!ok || code > 0x10FFFF) {
          error = u"Invalid character code";
          return p;
        }
        if (value) {
          const char32_t ucs4 = code;
          *value += QString::fromUcs4(&ucs4, 1);
        }
      } else {
        return p;
      }
    }
  };
  const int end = scan(nullptr);
  if (!error.isNull()) return Invalid(token, start, error);
  // A lone character code is also one part, hence the test for a quote. For 'abc' at offset 0, end
  // is 5 and the view takes 3 characters from offset 1.
  if (parts == 1 && At(start) == u'\'' && !doubledQuote)
    return MakeString(token, start, end, QStringView(FSource).mid(start + 1, end - start - 2));
  QString value;
  scan(&value);
  return MakeString(token, start, end, KeepDecoded(std::move(value)));
}

void Lexer::ReadCString(Token& token, int start) {
  const QChar quote = At(start);
  // Without a backslash the value is the text between the quotes.
  for (int p = start + 1;; ++p) {
    if (p >= FSize || AtLineBreak(p)) return Invalid(token, start, u"Unterminated string");
    if (At(p) == quote)
      return MakeString(token, start, p + 1, QStringView(FSource).mid(start + 1, p - start - 1));
    if (At(p) == u'\\') break;
  }
  // A backslash was met, so reading starts over from the opening quote and builds the value
  // character by character.
  QString value;
  int p = start + 1;
  // Reads up to maxDigits hex digits at p and moves p past them; -1 means there were none, which
  // differs from a code of 0.
  const auto readHex = [&](int maxDigits) {
    int code = 0;
    int count = 0;
    while (count < maxDigits && IsHexDigit(At(p))) {
      code = code * 16 + HexValue(At(p));
      ++p;
      ++count;
    }
    return count == 0 ? -1 : code;
  };
  for (;;) {
    if (p >= FSize || AtLineBreak(p)) return Invalid(token, start, u"Unterminated string");
    const QChar c = At(p);
    if (c == quote) break;
    ++p;
    if (c != u'\\') {
      value += c;
      continue;
    }
    if (p >= FSize) return Invalid(token, start, u"Unterminated string");
    if (AtLineBreak(p)) {  // a backslash at the line end continues the literal
      p = SkipLineBreak(p);
      continue;
    }
    const QChar e = At(p);
    ++p;
    switch (e.unicode()) {
      case u'n': value += u'\n'; break;
      case u'r': value += u'\r'; break;
      case u't': value += u'\t'; break;
      case u'b': value += u'\b'; break;
      case u'f': value += u'\f'; break;
      case u'v': value += u'\v'; break;
      // No octal codes: "\012" gives a null character followed by "12".
      case u'0': value += QChar(0); break;
      case u'x':
      case u'u': {
        const int code = readHex(e == u'x' ? 2 : 4);
        value += code < 0 ? e : QChar(static_cast<char16_t>(code));
        break;
      }
      default: value += e; break;  // \\ \' \" and any other character stand for themselves
    }
  }
  return MakeString(token, start, p + 1, KeepDecoded(std::move(value)));
}

void Lexer::ReadDoubledQuoteString(Token& token, int start, QChar quote) {
  // The value is the text between the quotes unless a quote is doubled in it.
  bool doubledQuote = false;
  int p = start + 1;
  for (;;) {
    if (p >= FSize || AtLineBreak(p)) return Invalid(token, start, u"Unterminated string");
    if (At(p) == quote) {
      // At returns a null character past the end, so a quote that is the last character of the
      // source counts as the closing one.
      if (At(p + 1) != quote) break;
      doubledQuote = true;
      ++p;
    }
    ++p;
  }
  const QStringView written = QStringView(FSource).mid(start + 1, p - start - 1);
  if (!doubledQuote) return MakeString(token, start, p + 1, written);
  QString value;
  value.reserve(written.size());
  // Quotes in this range come in pairs, since the loop above stopped at the first single one. For
  // a""b the first quote is copied and the second skipped, giving a"b.
  for (qsizetype i = 0; i < written.size(); ++i) {
    value += written[i];
    if (written[i] == quote) ++i;  // the second quote of a pair
  }
  return MakeString(token, start, p + 1, KeepDecoded(std::move(value)));
}

// Reads from the given offset and not from FPos, so the parser can return to an apostrophe already
// passed as a comment; Next then continues after the string.
void Lexer::ReadSingleQuotedString(Token& token, int offset) {
  ReadDoubledQuoteString(token, offset, u'\'');
}

// Blanks may stand between "#" and the name. The rest of the line is taken raw, so a comment
// written there becomes part of stringValue. The line break itself is not consumed.
void Lexer::ReadDirective(Token& token, int start) {
  int p = start + 1;
  while (IsBlank(At(p))) ++p;
  const int nameStart = p;
  while (IsWordPart(At(p))) ++p;
  if (p == nameStart) return Invalid(token, start, u"Invalid directive");
  const QStringView name = QStringView(FSource).mid(nameStart, p - nameStart);
  const int end = LineEnd(p);
  Make(token, TokenKind::Directive, start, end, name);
  token.stringValue = QStringView(FSource).mid(p, end - p).trimmed();
}

void Lexer::ReadSymbol(Token& token, int start) {
  // The longest operator of the dialect that starts here, else the one character.
  const char16_t c = FData[start];
  // The test against 128 keeps the shift below 64 for characters outside ASCII.
  const bool mayBeLonger =
      c < 64 ? (FSymbolStartsLow >> c) & 1 : c < 128 && ((FSymbolStartsHigh >> (c - 64)) & 1);
  qsizetype length = 1;
  if (mayBeLonger) {
    const qsizetype rest = FSize - start;
    for (QStringView symbol : FDialect.symbols) {
      // Requiring more than the current length makes the order of the list irrelevant: with "<<"
      // and "<<=" both listed, the text "<<=" matches the longer one either way. The check against
      // the rest keeps the comparison inside the source.
      if (symbol.size() <= length || symbol.size() > rest || symbol[0].unicode() != c) continue;
      if (std::equal(symbol.begin() + 1, symbol.end(), FData + start + 1,
                     [](QChar a, char16_t b) { return a.unicode() == b; }))
        length = symbol.size();
    }
  }
  return Make(token, TokenKind::Symbol, start, start + static_cast<int>(length),
              QStringView(FData + start, length));
}

// In <Orders."a>b"> the first ">" is inside quotes, so the content runs on to the last one. The
// view keeps surrounding blanks; they are trimmed only to test for emptiness.
void Lexer::ReadFieldReference(Token& token, int offset) {
  int p = offset + 1;
  bool inQuotes = false;
  for (;;) {
    if (p >= FSize || AtLineBreak(p))
      return Invalid(token, offset, u"Unterminated field reference");
    const QChar c = At(p);
    if (inQuotes) {
      if (c == u'\\' && At(p + 1) == u'"')
        ++p;
      else if (c == u'"')
        inQuotes = false;
    } else if (c == u'"') {
      inQuotes = true;
    } else if (c == u'>') {
      break;
    }
    ++p;
  }
  const QStringView content = QStringView(FSource).mid(offset + 1, p - offset - 1);
  if (content.trimmed().isEmpty()) return Invalid(token, offset, u"Empty field reference");
  return Make(token, TokenKind::FieldRef, offset, p + 1, content);
}

}  // namespace zarvel::script
