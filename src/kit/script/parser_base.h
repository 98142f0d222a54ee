#pragma once

#include "kit/script/lexer.h"
#include "kit/script/parse_result.h"
#include "kit/script/script_language.h"
#include "kit/script/syntax_tree.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zarvel::script {

// `text` equals `keyword` (ASCII, lower case) with the letters A to Z folded when `foldCase`.
inline bool EqualsKeyword(QStringView text, QStringView keyword, bool foldCase) {
  if (text.size() != keyword.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    if (foldCase && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != keyword[i].unicode()) return false;
  }
  return true;
}

// What the four recursive-descent parsers share: the token cursor with its context-dependent
// rescans, error reporting, the nesting limits, node building and precedence climbing for binary
// and prefix operators. A language supplies its program and statement grammar, its operator
// table and its primary expressions.
//
// Errors: the first syntax error unwinds the whole parse (an internal exception caught in Run), so
// grammar code reads straight through without checking results.
class ParserBase {
public:
  ParserBase(const ParserBase&) = delete;
  ParserBase& operator=(const ParserBase&) = delete;
  virtual ~ParserBase() = default;

  // Parses the whole text; call once.
  ParseResult Run();
  // For a text made by WrapExpression (the expression ending at `suffixStart`): the result
  // ParseScript gives for it, or nothing when the shortcut of ParseWrappedExpression does not
  // apply. Call once, instead of Run.
  std::optional<ParseResult> RunWrapped(int suffixStart);

protected:
  ParserBase(const QString& text, const LexerDialect& dialect, const ParseOptions& options,
             bool caseSensitiveKeywords);

  // Binary operators associate to the left (assignment and ?: are parsed apart where they exist).
  struct BinaryOperator {
    QStringView text;  // as stored in the Binary node (a literal)
    int precedence;    // higher binds tighter; 1 is the loosest
  };
  struct PrefixOperator {
    QStringView text;  // a literal
    // The operand is parsed with this minimum precedence, so binary operators that bind at least
    // as tightly become part of it (BasicScript "Not a = b" is "Not (a = b)").
    int precedence;
  };

  virtual SyntaxNodePtr ParseProgram() = 0;
  // The program of a wrapped expression, built as ParseProgram builds it: the wrapping's tokens
  // before the part of the function that holds the expression are put in place without reading
  // them, that part is parsed by the language's own function for it starting at its first token
  // (with the nesting depth ParseProgram has there), and when that function stops exactly at the
  // wrapping's fixed token behind it, the rest of the wrapping is put in place too. Null when it
  // stops anywhere else: the whole text must then be parsed.
  virtual SyntaxNodePtr ParseWrappedProgram(int suffixStart) = 0;
  virtual bool IsReserved(QStringView word) const = 0;
  // The binary or prefix operator at the current token, if any.
  virtual std::optional<BinaryOperator> MatchBinary() const = 0;
  virtual std::optional<PrefixOperator> MatchPrefix() const = 0;
  // An operand without prefix operators, followed by its postfix chain.
  virtual SyntaxNodePtr ParsePrimary() = 0;

  // ---- the wrapping of a wrapped expression (ParseWrappedProgram)
  // Reads the token at `offset` as the current one, as if the text before it had been read.
  void StartAt(int offset);
  // The current token starts at `offset` (nothing peeked).
  bool AtOffset(int offset) const { return FTok.offset == offset && !FPeek; }
  SourcePos PositionAt(int offset) const { return FLexer.PositionOf(offset); }
  // Where `part` first stands in `text` (which holds it), for the wrapping's fixed tokens.
  static constexpr int OffsetOf(std::u16string_view text, std::u16string_view part) {
    return static_cast<int>(text.find(part));
  }
  QStringView SourceText(qsizetype offset, qsizetype length) const {
    return QStringView(FLexer.Source()).mid(offset, length);
  }

  // ---- token cursor
  const Token& Tok() const { return FTok; }
  const Token& Peek();
  void Advance();
  SourcePos Pos() const { return FLexer.PositionOf(FTok.offset); }
  bool AtEnd() const { return FTok.kind == TokenKind::End; }
  bool IsSymbol(QStringView symbol) const {
    return FTok.kind == TokenKind::Symbol && FTok.text.size() == symbol.size() &&
           std::equal(symbol.begin(), symbol.end(), FTok.text.begin());
  }
  // A word equal to `word`, compared by the language's case rule (`word` is given in lower case
  // for case-insensitive languages).
  bool IsWord(QStringView word) const {
    return FTok.kind == TokenKind::Word && EqualsKeyword(FTok.text, word, !FCaseSensitive);
  }
  bool IsAnyWord(std::initializer_list<QStringView> words) const;
  // What `table` pairs with the current word (keywords in lower case), or nothing: how a
  // statement dispatcher tells its forms apart.
  template <typename Form>
  std::optional<Form> MatchKeyword(std::initializer_list<std::pair<QStringView, Form>> table) const;
  bool AcceptSymbol(QStringView symbol);
  bool AcceptWord(QStringView word);
  void ExpectSymbol(QStringView symbol);
  void ExpectWord(QStringView word);
  // A word that is not reserved.
  bool IsIdentifier() const;
  // The identifier as written, a view into the source.
  QStringView ExpectIdentifier();
  // An Ident node of the identifier at the current token.
  SyntaxNodePtr ParseIdentNode();
  // Any word (member names after "." may be reserved words).
  QStringView ExpectAnyWord();
  // An identifier followed by any number of "." and a word, joined by "." ("System.Drawing").
  QStringView ExpectDottedName();

  // A saved cursor for the one place that must try a reading and fall back (BasicScript Return).
  struct CursorState {
    Token tok;
    std::optional<Token> peek;
    int lexerOffset;
  };
  CursorState SaveCursor() const;
  void RestoreCursor(const CursorState& state);
  // Runs `attempt`; on a syntax error restores the cursor and returns null instead.
  template <typename Attempt>
  SyntaxNodePtr Try(Attempt attempt);

  // ---- errors
  [[noreturn]] void Fail(const QString& message) const;
  [[noreturn]] void FailAt(int offset, const QString& message) const;
  // "Expected <what> but found <current token>".
  [[noreturn]] void FailExpected(const QString& what) const;

  // ---- nesting: each guard is one level of statement or expression nesting.
  class NestingGuard {
  public:
    explicit NestingGuard(ParserBase& parser);
    ~NestingGuard() { --FParser.FDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

  private:
    ParserBase& FParser;
  };

  // ---- nodes, made in the tree the parse returns. A node's text must live as long as the tree:
  // a view into the source (token texts, identifiers), a literal, or a text the tree keeps (Keep).
  SyntaxNodePtr Node(SyntaxKind kind, SourcePos pos, QStringView text = {}) const;
  // Adds a complete child, failing when the tree would grow taller than MaxTreeHeight.
  void Attach(SyntaxNode& parent, SyntaxNodePtr child) const;
  SyntaxNodePtr Node(SyntaxKind kind, SourcePos pos, QStringView text, SyntaxNodePtr a,
                     SyntaxNodePtr b = nullptr, SyntaxNodePtr c = nullptr) const;
  // A QString would be gone before the tree: keep it first (Keep) and pass the view.
  template <typename Text>
  requires std::same_as<std::remove_cvref_t<Text>, QString> SyntaxNodePtr Node(SyntaxKind,
                                                                               SourcePos, Text&&)
  const = delete;
  template <typename Text>
  requires std::same_as<std::remove_cvref_t<Text>, QString> SyntaxNodePtr
  Node(SyntaxKind, SourcePos, Text&&, SyntaxNodePtr, SyntaxNodePtr = nullptr,
       SyntaxNodePtr = nullptr)
  const = delete;
  // Keeps a text made while parsing (a joined name) for the tree's lifetime.
  QStringView Keep(QString text) const { return FTree->Keep(std::move(text)); }
  // A deep copy, for a type shared by several names ("a, b: Integer").
  SyntaxNodePtr Clone(const SyntaxNode& node) const;
  // A block holding one statement is that statement; anything else stays a block.
  static SyntaxNodePtr Unwrap(SyntaxNodePtr block);
  // The value of the current Number token on `node`.
  void SetNumberValue(SyntaxNode& node) const;

  // ---- expressions
  // An expression; languages with assignment or ?: expressions extend it.
  virtual SyntaxNodePtr ParseExpression();
  SyntaxNodePtr ParseBinary(int minPrecedence);
  // MatchBinary at the current token, asked once per token: every level of ParseBinary asks again.
  const std::optional<BinaryOperator>& BinaryAtToken();
  SyntaxNodePtr ParseUnary();
  // Literals and field references where an operand is expected; null when the current token
  // starts none of them. With `quoteStrings`, a "'" comment before the current token is read
  // as a single-quoted string instead (BasicScript).
  SyntaxNodePtr ParseLiteralOrReference(bool quoteStrings = false);
  // "." member, "[...]" index and "(...)" call suffixes (brackets only when `bracketIndex`).
  SyntaxNodePtr ParsePostfixChain(SyntaxNodePtr operand, bool bracketIndex);
  // Comma-separated expressions up to `close`, attached to `target`; the opener is consumed.
  void ParseExpressionList(SyntaxNode& target, QStringView close);
  // Comma-separated items read by `parseItem` up to `close` (nothing between them allowed),
  // attached to `target`; the opener has been read already.
  template <typename Item>
  void ParseListUntil(SyntaxNode& target, QStringView close, Item parseItem);
  // A Call of `callee` at the current "(", with its arguments.
  SyntaxNodePtr ParseCall(SyntaxNodePtr callee);
  // "(" expression ")".
  SyntaxNodePtr ParseParenthesized();
  // An expression, or a Range of two where `rangeMark` follows the first (a symbol such as "..",
  // or a word in lower case such as "to").
  SyntaxNodePtr ParseRangeOrExpression(QStringView rangeMark);

  // ---- statement shapes the languages share
  // `node` with the expression that follows as its only child when `valueFollows` (raise, throw,
  // return with an optional value).
  SyntaxNodePtr WithValueIf(bool valueFollows, SyntaxNodePtr node);
  // The unit list of a uses or Imports clause, at its keyword: names ("System.Drawing") and
  // strings, separated by ",", each kept as a String node.
  SyntaxNodePtr ParseUnitList();
  // "Name [type] = value" of a constant declaration; `typeAfterName` reads the optional type after
  // the name and returns null where there is none.
  template <typename Type>
  SyntaxNodePtr ParseConstDeclarator(Type typeAfterName);
  // The handlers after a try block: one opened by `catchWord` (an Except node whose text is what
  // `catchName` reads after the word, the exception variable or nothing) and/or one opened by
  // "finally", in that order, at least one of them, else "Expected <expected>". `handler(pos,
  // isFinally)` reads a handler's statements, pos being its keyword's.
  template <typename CatchName, typename Handler>
  void ParseTryHandlers(SyntaxNode& tryNode, QStringView catchWord, CatchName catchName,
                        Handler handler, const QString& expected);
  // An operator word or symbol from `table` (literals) at the current token: the table's entry,
  // the text stored for it.
  std::optional<QStringView> MatchOperator(std::initializer_list<QStringView> table) const;

  // The tree owns the text; the lexer reads the tree's copy.
  std::unique_ptr<SyntaxTree> FTree;
  Lexer FLexer;

private:
  Token FTok;
  std::optional<Token> FPeek;
  // The last BinaryAtToken answer and the token it is for.
  std::optional<BinaryOperator> FBinary;
  int FBinaryOffset = -1;
  TokenKind FBinaryKind = TokenKind::End;
  int FDepth = 0;
  bool FCaseSensitive;
};

namespace detail {
// Carries the first syntax error out of the recursive descent.
struct SyntaxErrorSignal {
  SyntaxError error;
};
}  // namespace detail

template <typename Attempt>
SyntaxNodePtr ParserBase::Try(Attempt attempt) {
  const CursorState saved = SaveCursor();
  try {
    return attempt();
  } catch (const detail::SyntaxErrorSignal&) {
    RestoreCursor(saved);
    return nullptr;
  }
}

template <typename Form>
std::optional<Form> ParserBase::MatchKeyword(
    std::initializer_list<std::pair<QStringView, Form>> table) const {
  for (const auto& [word, form] : table)
    if (IsWord(word)) return form;
  return std::nullopt;
}

template <typename Item>
void ParserBase::ParseListUntil(SyntaxNode& target, QStringView close, Item parseItem) {
  if (AcceptSymbol(close)) return;
  do {
    Attach(target, parseItem());
  } while (AcceptSymbol(u","));
  ExpectSymbol(close);
}

template <typename Type>
SyntaxNodePtr ParserBase::ParseConstDeclarator(Type typeAfterName) {
  const SourcePos pos = Pos();
  SyntaxNodePtr decl = Node(SyntaxKind::ConstDecl, pos, ExpectIdentifier());
  if (SyntaxNodePtr type = typeAfterName()) Attach(*decl, std::move(type));
  ExpectSymbol(u"=");
  Attach(*decl, ParseExpression());
  return decl;
}

template <typename CatchName, typename Handler>
void ParserBase::ParseTryHandlers(SyntaxNode& tryNode, QStringView catchWord, CatchName catchName,
                                  Handler handler, const QString& expected) {
  bool handled = false;
  const SourcePos catchPos = Pos();
  if (AcceptWord(catchWord)) {
    const QStringView name = catchName();
    Attach(tryNode, Node(SyntaxKind::Except, catchPos, name, handler(catchPos, false)));
    handled = true;
  }
  const SourcePos finallyPos = Pos();
  if (AcceptWord(u"finally")) {
    Attach(tryNode, Node(SyntaxKind::Finally, finallyPos, {}, handler(finallyPos, true)));
    handled = true;
  }
  if (!handled) FailExpected(expected);
}

// A language's reserved words (ASCII, given in lower case, at most 16 characters), looked up
// without allocating: a word is compared only with the reserved words of its length.
class ReservedWords {
public:
  ReservedWords(std::initializer_list<std::u16string_view> words, bool caseSensitive);
  bool Contains(QStringView word) const;

private:
  static constexpr std::size_t kMaxLength = 16;
  std::array<std::vector<std::u16string_view>, kMaxLength + 1> FByLength;
  bool FCaseSensitive;
};

// Each language's entries, used by ParseScript and ParseWrappedExpression.
ParseResult ParsePascalScript(const QString& text, const ParseOptions& options);
ParseResult ParseCppScript(const QString& text, const ParseOptions& options);
ParseResult ParseJScript(const QString& text, const ParseOptions& options);
ParseResult ParseBasicScript(const QString& text, const ParseOptions& options);
std::optional<ParseResult> ParsePascalWrapped(const QString& text, int suffixStart,
                                              const ParseOptions& options);
std::optional<ParseResult> ParseCppWrapped(const QString& text, int suffixStart,
                                           const ParseOptions& options);
std::optional<ParseResult> ParseJScriptWrapped(const QString& text, int suffixStart,
                                               const ParseOptions& options);
std::optional<ParseResult> ParseBasicWrapped(const QString& text, int suffixStart,
                                             const ParseOptions& options);

}  // namespace zarvel::script
