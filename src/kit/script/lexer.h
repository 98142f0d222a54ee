#pragma once

#include "kit/script/syntax_tree.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>
#include <vector>

namespace zarvel::script {

enum class TokenKind : std::uint8_t {
  End,        // end of the text
  Word,       // identifier or keyword; text as written
  Number,     // text as written; value qlonglong or double
  String,     // value: the decoded text
  FieldRef,   // text: the content between "<" and ">" (only from ReadFieldReference)
  Symbol,     // operator or punctuation; text: the symbol
  Newline,    // a line break, for languages whose statements end at line ends
  Directive,  // "#name rest" on a line of its own: text = name, value = rest of the line
  Invalid     // text that forms no token; message: why
};

struct Token {
  TokenKind kind = TokenKind::End;
  bool newlineBefore = false;   // a line break lies between the previous token and this one
  bool integral = true;         // Number: the value is integerValue, else realValue
  int offset = 0;               // first character in the source
  int end = 0;                  // one past the last character
  int quoteCommentOffset = -1;  // a "'" comment started here, before this token (BasicScript)
  QStringView text;         // the token as written: a view into the lexer's source (see TokenKind)
  QStringView stringValue;  // String: the decoded text; Directive: the rest of the line, trimmed
  QStringView message;      // Invalid: why
  union {
    qlonglong integerValue = 0;
    double realValue;
  };
};

// The lexical rules that tell the four languages apart.
struct LexerDialect {
  enum class Strings {
    Pascal,  // '...' with '' for a quote, joined with #13 / #$0D character codes
    C,       // '...' and "..." with backslash escapes
    Basic    // "..." with "" for a quote ('...' only where an operand is expected)
  };
  enum class Comments {
    Pascal,  // { }, (* *), //
    C,       // /* */, //
    Basic    // ' and REM to the line end, /\ ... /\ blocks
  };
  enum class HexPrefix { Dollar, ZeroX, AmpersandH };

  Strings strings;
  Comments comments;
  HexPrefix hexPrefix;
  bool newlineTokens;      // line breaks are tokens; " _" at a line end continues the line
  bool directives;         // "#" as the first character of a line starts a Directive
  bool leadingDotNumbers;  // ".5" is a number
  // Operators of more than one character; a longer one wins over its prefix.
  std::vector<QStringView> symbols;
};

// Splits a script into tokens on demand. Besides the normal token stream, the parser may rescan
// from a given offset when the grammar gives a character a meaning the plain stream cannot know:
// "<" opening a field reference, or "'" opening a string instead of a comment in BasicScript.
//
// Token texts and string values are views: into the source, or, for a string literal whose value
// differs from its spelling (escapes, doubled quotes, character codes), into a text the lexer
// keeps until TakeDecodedTexts hands them over. Nothing is allocated for a token otherwise.
class Lexer {
public:
  // `source` must outlive the lexer.
  Lexer(const QString& source, const LexerDialect& dialect, bool extendedCharset);

  // Reads the next token after the current position into `token`.
  void Next(Token& token);
  // Reads "<content>" starting at `offset` (the "<"): the content runs to the first ">" outside
  // double-quoted parts (where \" is a quote of the name), on the same line, and is not empty.
  void ReadFieldReference(Token& token, int offset);
  // Reads a single-quoted string starting at `offset` with '' standing for one quote.
  void ReadSingleQuotedString(Token& token, int offset);

  // Where the next token is read from; Seek returns there (for a parser's fallback).
  int Offset() const { return FPos; }
  void Seek(int offset) { FPos = offset; }

  SourcePos PositionOf(int offset) const;
  const QString& Source() const { return FSource; }
  // The decoded string values made so far; the views of earlier tokens stay valid.
  std::vector<QString> TakeDecodedTexts() { return std::move(FDecoded); }

  bool IsWordStart(QChar c) const {
    const char16_t u = c.unicode();
    if (u < 0x80) return u == u'_' || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
    return IsWordStartOutsideAscii(c);
  }
  bool IsWordPart(QChar c) const {
    const char16_t u = c.unicode();
    if (u < 0x80)
      return u == u'_' || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z') || (u >= u'0' && u <= u'9');
    return IsWordPartOutsideAscii(c);
  }

private:
  QChar At(int offset) const { return offset < FSize ? QChar(FData[offset]) : QChar(); }
  bool IsWordStartOutsideAscii(QChar c) const;
  bool IsWordPartOutsideAscii(QChar c) const;
  // The first line break at or after `from`, or FSize (see PositionOf).
  int NextLineBreak(int from) const;
  // The token that starts at `start`, after the trivia.
  void ReadToken(Token& token, int start);
  bool AtLineBreak(int offset) const;
  int SkipLineBreak(int offset) const;
  int LineEnd(int offset) const;
  bool AtLineStart(int offset) const;
  // The word at `offset` follows a "." (a member name such as x.Rem, not the REM comment).
  bool AfterMemberDot(int offset) const;
  // Skips blanks and comments from FPos, noting what it met in the FTrivia fields. False for an
  // unterminated comment, which starts at FTriviaErrorOffset.
  bool SkipTrivia();
  bool SkipBasicLineContinuation();
  // Token makers: each fills the whole token and moves the position to its end.
  void Make(Token& token, TokenKind kind, int start, int end, QStringView text = {});
  void Invalid(Token& token, int start, QStringView why);
  void MakeString(Token& token, int start, int end, QStringView value);
  // Keeps a decoded string value and returns a view of it.
  QStringView KeepDecoded(QString value);
  void ReadWord(Token& token, int start);
  void ReadNumber(Token& token, int start);
  void ReadPascalString(Token& token, int start);
  void ReadCString(Token& token, int start);
  void ReadDoubledQuoteString(Token& token, int start, QChar quote);
  void ReadDirective(Token& token, int start);
  void ReadSymbol(Token& token, int start);

  const QString& FSource;
  const char16_t* FData;
  int FSize;
  const LexerDialect& FDialect;
  bool FExtendedCharset;
  int FPos = 0;
  bool FTriviaNewline = false;
  int FTriviaQuoteComment = -1;
  int FTriviaErrorOffset = -1;
  // Where lines start, found as far as positions were asked for: every line break before
  // FNextBreak (-1 before the first search) is in FLineStarts.
  mutable QVarLengthArray<int, 64> FLineStarts;
  mutable int FNextBreak = -1;
  // Characters that start an operator of more than one character in the dialect (ASCII only).
  std::uint64_t FSymbolStartsLow = 0;   // codes 0 to 63
  std::uint64_t FSymbolStartsHigh = 0;  // codes 64 to 127
  std::vector<QString> FDecoded;
};

}  // namespace zarvel::script
