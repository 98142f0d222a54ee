#pragma once

#include "kit/script/syntax_tree.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace zarvel::script {

enum class TokenKind {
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
  QStringView text;  // the token as written: a view into the lexer's source (see TokenKind)
  QString message;   // Invalid: why
  QVariant value;
  int offset = 0;  // first character in the source
  int end = 0;     // one past the last character
  bool newlineBefore = false;    // a line break lies between the previous token and this one
  int quoteCommentOffset = -1;   // a "'" comment started here, before this token (BasicScript)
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
class Lexer {
public:
  Lexer(const QString& source, const LexerDialect& dialect, bool extendedCharset);

  // The next token after the current position.
  Token Next();
  // Reads "<content>" starting at `offset` (the "<"): the content runs to the first ">" outside
  // double-quoted parts (where \" is a quote of the name), on the same line, and is not empty.
  Token ReadFieldReference(int offset);
  // Reads a single-quoted string starting at `offset` with '' standing for one quote.
  Token ReadSingleQuotedString(int offset);

  // Where the next token is read from; Seek returns there (for a parser's fallback).
  int Offset() const { return FPos; }
  void Seek(int offset) { FPos = offset; }

  SourcePos PositionOf(int offset) const;
  const QString& Source() const { return FSource; }

  bool IsWordStart(QChar c) const;
  bool IsWordPart(QChar c) const;

private:
  QChar At(int offset) const { return offset < FSource.size() ? FSource[offset] : QChar(); }
  bool AtLineBreak(int offset) const;
  int SkipLineBreak(int offset) const;
  int LineEnd(int offset) const;
  bool AtLineStart(int offset) const;
  // The word at `offset` follows a "." (a member name such as x.Rem, not the REM comment).
  bool AfterMemberDot(int offset) const;
  // Skips blanks and comments from FPos; fills the token's trivia flags. Returns false with an
  // Invalid token in `token` for an unterminated comment.
  bool SkipTrivia(Token& token);
  bool SkipBasicLineContinuation();
  Token Make(TokenKind kind, int start, int end, QStringView text = {}, QVariant value = {});
  Token Invalid(int start, const QString& why);
  Token ReadWord(int start);
  Token ReadNumber(int start);
  Token ReadPascalString(int start);
  Token ReadCString(int start);
  Token ReadDoubledQuoteString(int start, QChar quote);
  Token ReadDirective(int start);
  Token ReadSymbol(int start);

  QString FSource;
  const LexerDialect& FDialect;
  bool FExtendedCharset;
  int FPos = 0;
  std::vector<int> FLineStarts;
};

}  // namespace zarvel::script
