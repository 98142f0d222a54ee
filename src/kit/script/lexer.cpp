#include "kit/script/lexer.h"

#include <algorithm>

namespace zarvel::script {

namespace {

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return IsDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Letters, digits and combining marks of any script; astral characters arrive as surrogate pairs.
bool IsWordPartOutsideAscii(QChar c) { return c.isLetterOrNumber() || c.isMark() || c.isSurrogate(); }

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u <= u'9')
    return u - u'0';
  return (u | 0x20) - u'a' + 10;
}

}  // namespace

Lexer::Lexer(const QString& source, const LexerDialect& dialect, bool extendedCharset)
    : FSource(source), FDialect(dialect), FExtendedCharset(extendedCharset) {
  FLineStarts.push_back(0);
  for (int i = 0; i < FSource.size();) {
    if (AtLineBreak(i)) {
      i = SkipLineBreak(i);
      FLineStarts.push_back(i);
    } else {
      ++i;
    }
  }
}

SourcePos Lexer::PositionOf(int offset) const {
  const auto next = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), offset);
  const int line = static_cast<int>(next - FLineStarts.begin());
  return SourcePos{line, offset - FLineStarts[static_cast<std::size_t>(line - 1)] + 1};
}

bool Lexer::IsWordStart(QChar c) const {
  if (c == u'_' || IsAsciiLetter(c))
    return true;
  // Astral letters arrive as surrogate pairs; both halves count as letters.
  return FExtendedCharset && c.unicode() >= 0x80 && (c.isLetter() || c.isSurrogate());
}

bool Lexer::IsWordPart(QChar c) const {
  if (c == u'_' || IsAsciiLetter(c) || IsDigit(c))
    return true;
  return FExtendedCharset && c.unicode() >= 0x80 && IsWordPartOutsideAscii(c);
}

bool Lexer::AtLineBreak(int offset) const {
  const QChar c = At(offset);
  return c == u'\r' || c == u'\n';
}

int Lexer::SkipLineBreak(int offset) const {
  if (At(offset) == u'\r' && At(offset + 1) == u'\n')
    return offset + 2;
  return offset + 1;
}

int Lexer::LineEnd(int offset) const {
  while (offset < FSource.size() && !AtLineBreak(offset))
    ++offset;
  return offset;
}

bool Lexer::AtLineStart(int offset) const {
  while (offset > 0 && IsBlank(At(offset - 1)))
    --offset;
  return offset == 0 || AtLineBreak(offset - 1);
}

Token Lexer::Make(TokenKind kind, int start, int end, QStringView text, QVariant value) {
  FPos = end;
  Token token;
  token.kind = kind;
  token.text = text;
  token.value = std::move(value);
  token.offset = start;
  token.end = end;
  return token;
}

Token Lexer::Invalid(int start, const QString& why) {
  // Nothing after an invalid token is read: the parse stops at the first one.
  Token token = Make(TokenKind::Invalid, start, FSource.size());
  token.message = why;
  return token;
}

bool Lexer::AfterMemberDot(int offset) const {
  while (offset > 0 && IsBlank(At(offset - 1)))
    --offset;
  return offset > 0 && At(offset - 1) == u'.';
}

bool Lexer::SkipBasicLineContinuation() {
  // " _" followed only by blanks up to a line break joins the next line to this one.
  if (At(FPos) != u'_' || (FPos > 0 && !At(FPos - 1).isSpace()))
    return false;
  int p = FPos + 1;
  while (IsBlank(At(p)))
    ++p;
  if (!AtLineBreak(p))
    return false;
  FPos = SkipLineBreak(p);
  return true;
}

bool Lexer::SkipTrivia(Token& token) {
  const auto skipBlock = [&](int from, QStringView closer) {
    const int close = FSource.indexOf(closer, from);
    if (close < 0) {
      token = Invalid(FPos, QStringLiteral("Unterminated comment"));
      return false;
    }
    for (int i = FPos; i < close; ++i)
      if (AtLineBreak(i))
        token.newlineBefore = true;
    FPos = close + static_cast<int>(closer.size());
    return true;
  };

  while (FPos < FSource.size()) {
    const QChar c = At(FPos);
    const QChar next = At(FPos + 1);
    if (AtLineBreak(FPos)) {
      if (FDialect.newlineTokens)
        return true;
      token.newlineBefore = true;
      ++FPos;
      continue;
    }
    if (c.isSpace()) {
      ++FPos;
      continue;
    }
    switch (FDialect.comments) {
      case LexerDialect::Comments::Pascal:
        if (c == u'{') {
          if (!skipBlock(FPos + 1, u"}"))
            return false;
          continue;
        }
        if (c == u'(' && next == u'*') {
          if (!skipBlock(FPos + 2, u"*)"))
            return false;
          continue;
        }
        break;
      case LexerDialect::Comments::C:
        if (c == u'/' && next == u'*') {
          if (!skipBlock(FPos + 2, u"*/"))
            return false;
          continue;
        }
        break;
      case LexerDialect::Comments::Basic:
        if (SkipBasicLineContinuation())
          continue;
        if (c == u'\'') {
          if (token.quoteCommentOffset < 0)
            token.quoteCommentOffset = FPos;
          FPos = LineEnd(FPos);
          continue;
        }
        if (c == u'/' && next == u'\\') {
          if (!skipBlock(FPos + 2, u"/\\"))
            return false;
          continue;
        }
        if (IsWordStart(c) && !AfterMemberDot(FPos)) {
          int end = FPos + 1;
          while (IsWordPart(At(end)))
            ++end;
          if (QStringView(FSource).mid(FPos, end - FPos).compare(u"rem", Qt::CaseInsensitive) == 0) {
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

Token Lexer::Next() {
  Token trivia;
  if (!SkipTrivia(trivia))
    return trivia;

  const int start = FPos;
  const QChar c = At(start);
  const QChar next = At(start + 1);
  Token token;
  if (start >= FSource.size()) {
    token = Make(TokenKind::End, start, start);
  } else if (FDialect.newlineTokens && AtLineBreak(start)) {
    token = Make(TokenKind::Newline, start, SkipLineBreak(start));
  } else if (FDialect.directives && c == u'#' && AtLineStart(start)) {
    token = ReadDirective(start);
  } else if (IsWordStart(c)) {
    token = ReadWord(start);
  } else if (IsDigit(c) || (FDialect.leadingDotNumbers && c == u'.' && IsDigit(next)) ||
             (FDialect.hexPrefix == LexerDialect::HexPrefix::Dollar && c == u'$' && IsHexDigit(next)) ||
             (FDialect.hexPrefix == LexerDialect::HexPrefix::AmpersandH && c == u'&' &&
              (next == u'h' || next == u'H') && IsHexDigit(At(start + 2)))) {
    token = ReadNumber(start);
  } else if (FDialect.strings == LexerDialect::Strings::Pascal &&
             (c == u'\'' || (c == u'#' && (IsDigit(next) || next == u'$')))) {
    token = ReadPascalString(start);
  } else if (FDialect.strings == LexerDialect::Strings::C && (c == u'\'' || c == u'"')) {
    token = ReadCString(start);
  } else if (FDialect.strings == LexerDialect::Strings::Basic && c == u'"') {
    token = ReadDoubledQuoteString(start, u'"');
  } else {
    token = ReadSymbol(start);
  }
  token.newlineBefore = trivia.newlineBefore;
  token.quoteCommentOffset = trivia.quoteCommentOffset;
  return token;
}

Token Lexer::ReadWord(int start) {
  int end = start + 1;
  while (IsWordPart(At(end)))
    ++end;
  return Make(TokenKind::Word, start, end, QStringView(FSource).mid(start, end - start));
}

Token Lexer::ReadNumber(int start) {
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
    while (IsHexDigit(At(p)))
      ++p;
    bool ok = false;
    const qulonglong bits = QStringView(FSource).mid(digitsStart, p - digitsStart).toULongLong(&ok, 16);
    if (!ok)
      return Invalid(start, QStringLiteral("Number out of range"));
    // Hexadecimal literals denote bit patterns: $FFFFFFFFFFFFFFFF is -1.
    return Make(TokenKind::Number, start, p, QStringView(FSource).mid(start, p - start),
                QVariant(static_cast<qlonglong>(bits)));
  }

  bool integral = true;
  while (IsDigit(At(p)))
    ++p;
  if (At(p) == u'.' && IsDigit(At(p + 1))) {
    integral = false;
    p += 1;
    while (IsDigit(At(p)))
      ++p;
  }
  if (At(p) == u'e' || At(p) == u'E') {
    int q = p + 1;
    if (At(q) == u'+' || At(q) == u'-')
      ++q;
    if (IsDigit(At(q))) {
      integral = false;
      p = q;
      while (IsDigit(At(p)))
        ++p;
    }
  }
  const QStringView text = QStringView(FSource).mid(start, p - start);
  if (integral) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (ok)
      return Make(TokenKind::Number, start, p, text, QVariant(value));
  }
  // Too large for an integer, or a fraction: a double (C locale, whatever the user's locale).
  return Make(TokenKind::Number, start, p, text, QVariant(text.toDouble()));
}

Token Lexer::ReadPascalString(int start) {
  QString value;
  int p = start;
  for (;;) {
    if (At(p) == u'\'') {
      ++p;
      for (;;) {
        if (p >= FSource.size() || AtLineBreak(p))
          return Invalid(start, QStringLiteral("Unterminated string"));
        if (At(p) == u'\'') {
          if (At(p + 1) != u'\'')
            break;
          ++p;
        }
        value += At(p);
        ++p;
      }
      ++p;
    } else if (At(p) == u'#') {
      ++p;
      const bool hex = At(p) == u'$';
      if (hex)
        ++p;
      const int digitsStart = p;
      while (hex ? IsHexDigit(At(p)) : IsDigit(At(p)))
        ++p;
      bool ok = false;
      const uint code = QStringView(FSource).mid(digitsStart, p - digitsStart).toUInt(&ok, hex ? 16 : 10);
      if (!ok || code > 0x10FFFF)
        return Invalid(start, QStringLiteral("Invalid character code"));
      const char32_t ucs4 = code;
      value += QString::fromUcs4(&ucs4, 1);
    } else {
      break;
    }
  }
  return Make(TokenKind::String, start, p, {}, QVariant(value));
}

Token Lexer::ReadCString(int start) {
  const QChar quote = At(start);
  QString value;
  int p = start + 1;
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
    if (p >= FSource.size() || AtLineBreak(p))
      return Invalid(start, QStringLiteral("Unterminated string"));
    const QChar c = At(p);
    if (c == quote)
      break;
    ++p;
    if (c != u'\\') {
      value += c;
      continue;
    }
    if (p >= FSource.size())
      return Invalid(start, QStringLiteral("Unterminated string"));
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
  return Make(TokenKind::String, start, p + 1, {}, QVariant(value));
}

Token Lexer::ReadDoubledQuoteString(int start, QChar quote) {
  QString value;
  int p = start + 1;
  for (;;) {
    if (p >= FSource.size() || AtLineBreak(p))
      return Invalid(start, QStringLiteral("Unterminated string"));
    if (At(p) == quote) {
      if (At(p + 1) != quote)
        break;
      ++p;
    }
    value += At(p);
    ++p;
  }
  return Make(TokenKind::String, start, p + 1, {}, QVariant(value));
}

Token Lexer::ReadSingleQuotedString(int offset) { return ReadDoubledQuoteString(offset, u'\''); }

Token Lexer::ReadDirective(int start) {
  int p = start + 1;
  while (IsBlank(At(p)))
    ++p;
  const int nameStart = p;
  while (IsWordPart(At(p)))
    ++p;
  if (p == nameStart)
    return Invalid(start, QStringLiteral("Invalid directive"));
  const QStringView name = QStringView(FSource).mid(nameStart, p - nameStart);
  const int end = LineEnd(p);
  return Make(TokenKind::Directive, start, end, name, QVariant(FSource.mid(p, end - p).trimmed()));
}

Token Lexer::ReadSymbol(int start) {
  const QStringView rest = QStringView(FSource).mid(start);
  QStringView best;
  for (QStringView symbol : FDialect.symbols)
    if (symbol.size() > best.size() && rest.startsWith(symbol))
      best = symbol;
  const int length = best.isEmpty() ? 1 : static_cast<int>(best.size());
  return Make(TokenKind::Symbol, start, start + length, rest.first(length));
}

Token Lexer::ReadFieldReference(int offset) {
  int p = offset + 1;
  bool inQuotes = false;
  for (;;) {
    if (p >= FSource.size() || AtLineBreak(p))
      return Invalid(offset, QStringLiteral("Unterminated field reference"));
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
  if (content.trimmed().isEmpty())
    return Invalid(offset, QStringLiteral("Empty field reference"));
  return Make(TokenKind::FieldRef, offset, p + 1, content);
}

}  // namespace zarvel::script
