// PascalScript: an Object Pascal subset. A program is an optional "program Name;", an optional
// uses clause, declarations (var, const, procedures and functions, nested as in Pascal) and the
// main block "begin ... end." Text after the final "end." is not part of the program. Keywords are
// case-insensitive.

#include "kit/script/parser_base.h"

#include <QSet>

namespace zarvel::script {

namespace {

// A static local, built on the first call and shared by later parsers, so the reference stays
// valid after this returns. IsSymbol compares a token's whole text, so ":=" and ".." match only
// when the lexer delivers them as one token; a new multi-character operator in the grammar belongs
// in this list too.
const LexerDialect& PascalDialect() {
  static const LexerDialect dialect{
      LexerDialect::Strings::Pascal,   LexerDialect::Comments::Pascal,
      LexerDialect::HexPrefix::Dollar,
      /*newlineTokens=*/false,         /*directives=*/false,
      /*leadingDotNumbers=*/false,     {u":=", u"<>", u"<=", u">=", u".."}};
  return dialect;
}

// Parse functions begin at their construct's first token and leave the cursor on the first token
// they do not own; the caller checks what follows. A function entered at a keyword or opener often
// skips it with a bare Advance, so it must not be called anywhere else.
class PascalParser final : public ParserBase {
public:
  // With case folding on, EqualsKeyword folds the source word but not the keyword, so keywords in
  // this grammar must be written in lower case: u"Begin" would match nothing.
  PascalParser(const QString& text, const ParseOptions& options)
      : ParserBase(text, PascalDialect(), options, /*caseSensitiveKeywords=*/false) {}

protected:
  SyntaxNodePtr ParseProgram() override;
  SyntaxNodePtr ParseWrappedProgram(int suffixStart) override;
  bool IsReserved(QStringView word) const override;
  std::optional<BinaryOperator> MatchBinary() const override;
  std::optional<PrefixOperator> MatchPrefix() const override;
  SyntaxNodePtr ParsePrimary() override;

private:
  void ParseDeclarations(SyntaxNode& owner);
  void ParseVarSection(SyntaxNode& owner);
  void ParseConstSection(SyntaxNode& owner);
  SyntaxNodePtr ParseRoutine();
  void ParseParameters(SyntaxNode& routine);
  SyntaxNodePtr ParseType();
  // Names declared together ("a, b: Integer"), as nodes of `kind`.
  std::vector<SyntaxNodePtr> ParseNames(SyntaxKind kind);
  // The "= value" after names declared together, or null; only a single name may have one.
  SyntaxNodePtr ParseSharedValue(std::size_t nameCount, const QString& tooMany);
  // Attaches each name to `owner` with its own copy of `type` (when given) and the value.
  void AttachNames(SyntaxNode& owner, std::vector<SyntaxNodePtr>& names, const SyntaxNodePtr& type,
                   SyntaxNodePtr value);

  SyntaxNodePtr ParseCompound();
  void ParseStatementList(SyntaxNode& block);
  bool AtStatementEnd() const;
  // A statement, or null for an empty one.
  SyntaxNodePtr ParseStatement();
  SyntaxNodePtr ParseStatementOrEmpty();
  SyntaxNodePtr ParseIf();
  SyntaxNodePtr ParseWhile();
  SyntaxNodePtr ParseRepeat();
  SyntaxNodePtr ParseWith();
  // break, continue, exit and raise.
  SyntaxNodePtr ParseJump();
  SyntaxNodePtr ParseAssignmentOrCall();
  SyntaxNodePtr ParseCase();
  SyntaxNodePtr ParseFor();
  SyntaxNodePtr ParseTry();
  SyntaxNodePtr ParseSetConstructor();
};

// Words such as "forward", "out", "break", "exit" and "otherwise" are missing here on purpose of
// the grammar: they act as keywords where a function tests for them and can be names elsewhere.
// The list also ends declaration sections, whose loops run while IsIdentifier holds.
bool PascalParser::IsReserved(QStringView word) const {
  static const ReservedWords reserved(
      {u"and",    u"array",  u"as",    u"begin",  u"case",    u"const", u"div",       u"do",
       u"downto", u"else",   u"end",   u"except", u"finally", u"for",   u"function",  u"if",
       u"in",     u"is",     u"mod",   u"not",    u"of",      u"or",    u"procedure", u"program",
       u"raise",  u"repeat", u"shl",   u"shr",    u"then",    u"to",    u"try",       u"until",
       u"uses",   u"var",    u"while", u"with",   u"xor"},
      /*caseSensitive=*/false);
  return reserved.Contains(word);
}

// ---- declarations

SyntaxNodePtr PascalParser::ParseProgram() {
  SyntaxNodePtr program = Node(SyntaxKind::Program, Pos(), u"PascalScript");
  if (AcceptWord(u"program")) {
    // The program's name must be present but is not kept in the tree.
    ExpectIdentifier();
    ExpectSymbol(u";");
  }
  if (IsWord(u"uses")) {
    SyntaxNodePtr uses = ParseUnitList();
    ExpectSymbol(u";");
    Attach(*program, std::move(uses));
  }
  ParseDeclarations(*program);
  // Tested without consuming, because ParseCompound reads "begin" itself and takes the block's
  // position from it.
  if (!IsWord(u"begin")) FailExpected(QStringLiteral("'begin'"));
  Attach(*program, ParseCompound());
  // The final "." ends the program; nothing after it is read.
  if (!IsSymbol(u".")) FailExpected(QStringLiteral("'.'"));
  return program;
}

// "function fr3ScanExpression: Variant; begin Result := " E " end; begin end.": ParseProgram reads
// the function through ParseDeclarations and ParseRoutine; the function's block, from "begin" to
// the "end" of the suffix, is read here by ParseCompound as ParseRoutine reads it.
SyntaxNodePtr PascalParser::ParseWrappedProgram(int suffixStart) {
  // With the prefix quoted above, the name starts at offset 9, the type at 28 and "begin" at 37.
  // The tokens before "begin" are never read, so these searches and the lengths 17 and 7 below
  // must change together with the wrapping.
  constexpr std::u16string_view prefix = PascalWrapping.prefix;
  constexpr int name = OffsetOf(prefix, u"fr3ScanExpression");
  constexpr int type = OffsetOf(prefix, u"Variant");
  constexpr int begin = OffsetOf(prefix, u"begin");
  SyntaxNodePtr program = Node(SyntaxKind::Program, PositionAt(0), u"PascalScript");
  SyntaxNodePtr routine;
  {
    // Keeps the nesting depth equal to that of the full parse, so an expression close to the limit
    // is accepted or refused alike on both paths.
    NestingGuard guard(*this);  // ParseRoutine's
    routine = Node(SyntaxKind::Function, PositionAt(0), SourceText(name, 17));
    Attach(*routine, Node(SyntaxKind::TypeRef, PositionAt(type), SourceText(type, 7)));
    // Must precede ParseCompound, which expects "begin" as the current token.
    StartAt(begin);
    SyntaxNodePtr block = ParseCompound();
    // The suffix " end; begin end.": its "end" closed the block, its ";" must be next.
    if (!AtOffset(suffixStart + 4)) return nullptr;
    Attach(*routine, std::move(block));
  }
  Attach(*program, std::move(routine));
  // Offset 6 of the suffix is its second "begin". The node has no children, which is what
  // ParseCompound builds for "begin end".
  Attach(*program, Node(SyntaxKind::Block, PositionAt(suffixStart + 6)));  // the main block
  return program;
}

// Takes sections in any order and number, and stops without an error at the first token that opens
// none; the caller then requires "begin". Calling ParseRoutine, which calls back here, is what
// allows nested routines.
void PascalParser::ParseDeclarations(SyntaxNode& owner) {
  for (;;) {
    if (IsWord(u"var"))
      ParseVarSection(owner);
    else if (IsWord(u"const"))
      ParseConstSection(owner);
    else if (IsWord(u"procedure") || IsWord(u"function"))
      Attach(owner, ParseRoutine());
    else
      return;
  }
}

// The first declaration is mandatory, so "var" directly before "begin" fails in ParseNames.
// Afterwards an identifier starts another declaration, and a reserved word or symbol ends the
// section.
void PascalParser::ParseVarSection(SyntaxNode& owner) {
  Advance();
  do {
    std::vector<SyntaxNodePtr> names = ParseNames(SyntaxKind::VarDecl);
    ExpectSymbol(u":");
    const SyntaxNodePtr type = ParseType();
    SyntaxNodePtr initial = ParseSharedValue(
        names.size(), QStringLiteral("Only one variable may have an initial value"));
    ExpectSymbol(u";");
    AttachNames(owner, names, type, std::move(initial));
  } while (IsIdentifier());
}

void PascalParser::ParseConstSection(SyntaxNode& owner) {
  Advance();
  do {
    // The type is optional: "Max: Integer = 10" gives a ConstDecl with a type and a value child,
    // "Max = 10" one with the value alone.
    SyntaxNodePtr decl =
        ParseConstDeclarator([this] { return AcceptSymbol(u":") ? ParseType() : nullptr; });
    ExpectSymbol(u";");
    Attach(owner, std::move(decl));
  } while (IsIdentifier());
}

std::vector<SyntaxNodePtr> PascalParser::ParseNames(SyntaxKind kind) {
  std::vector<SyntaxNodePtr> names;
  do {
    // Read into a local first: ExpectIdentifier moves the cursor, and C++ does not fix the order
    // in which arguments of one call are evaluated.
    const SourcePos pos = Pos();
    names.push_back(Node(kind, pos, ExpectIdentifier()));
  } while (AcceptSymbol(u","));
  return names;
}

// Consumes nothing when there is no "=". For "a, b: Integer = 1" nameCount is 2 and the parse
// fails while "=" is still current. AttachNames relies on this check, since it can hand the value
// to one name only.
SyntaxNodePtr PascalParser::ParseSharedValue(std::size_t nameCount, const QString& tooMany) {
  if (!IsSymbol(u"=")) return nullptr;
  if (nameCount > 1) Fail(tooMany);
  Advance();
  return ParseExpression();
}

void PascalParser::AttachNames(SyntaxNode& owner, std::vector<SyntaxNodePtr>& names,
                               const SyntaxNodePtr& type, SyntaxNodePtr value) {
  for (SyntaxNodePtr& name : names) {
    // Type before value is the child order. A parameter declared without a type but with a default
    // has the value as its first child.
    if (type) Attach(*name, Clone(*type));
    if (value) Attach(*name, std::move(value));
    // The name goes in last because Attach takes complete children. This empties the entries of
    // `names`, so the vector is spent afterwards.
    Attach(owner, std::move(name));
  }
}

// Children come in source order: parameters, result type, nested declarations, then the body
// block.
SyntaxNodePtr PascalParser::ParseRoutine() {
  NestingGuard guard(*this);
  const bool isFunction = IsWord(u"function");
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr routine =
      Node(isFunction ? SyntaxKind::Function : SyntaxKind::Procedure, pos, ExpectIdentifier());
  if (IsSymbol(u"(")) ParseParameters(*routine);
  // The isFunction test comes first so that a procedure's ":" is left unread and fails at the ";"
  // expected next.
  if (isFunction && AcceptSymbol(u":")) Attach(*routine, ParseType());
  ExpectSymbol(u";");
  // A forward declaration returns without a Block child, which is what tells it from a routine
  // with a body.
  if (AcceptWord(u"forward")) {
    ExpectSymbol(u";");
    return routine;
  }
  ParseDeclarations(*routine);
  if (!IsWord(u"begin")) FailExpected(QStringLiteral("'begin'"));
  Attach(*routine, ParseCompound());
  ExpectSymbol(u";");
  return routine;
}

// Groups are separated by ";" and names within a group by ",": "(var a, b: Integer; c: String)"
// gives VarParam a, VarParam b and Param c. The modifier covers its whole group.
void PascalParser::ParseParameters(SyntaxNode& routine) {
  Advance();
  if (AcceptSymbol(u")")) return;
  do {
    SyntaxKind kind = SyntaxKind::Param;
    if (AcceptWord(u"var")) {
      kind = SyntaxKind::VarParam;
    } else if (AcceptWord(u"const")) {
      kind = SyntaxKind::ConstParam;
    } else if (IsWord(u"out") && Peek().kind == TokenKind::Word) {
      // "out" is not reserved, so the token after it decides: in "(out x: Integer)" a word follows
      // and it is a modifier, in "(out: Integer)" a symbol follows and it is the parameter's name.
      // The tree records it as it does "var".
      Advance();
      kind = SyntaxKind::VarParam;
    }
    std::vector<SyntaxNodePtr> names = ParseNames(kind);
    SyntaxNodePtr type;
    if (AcceptSymbol(u":")) type = ParseType();
    SyntaxNodePtr defaultValue = ParseSharedValue(
        names.size(), QStringLiteral("Only one parameter may have a default value"));
    AttachNames(routine, names, type, std::move(defaultValue));
  } while (AcceptSymbol(u";"));
  ExpectSymbol(u")");
}

// For "array[0..9, 1..3] of Integer" the children are two Ranges and then the element type; a
// consumer finds the element type last, and alone when there are no bounds. The guard bounds
// chains of "array of array of ...".
SyntaxNodePtr PascalParser::ParseType() {
  NestingGuard guard(*this);
  const SourcePos pos = Pos();
  if (AcceptWord(u"array")) {
    SyntaxNodePtr array = Node(SyntaxKind::TypeRef, pos, u"array");
    if (AcceptSymbol(u"[")) {
      do {
        Attach(*array, ParseRangeOrExpression(u".."));
      } while (AcceptSymbol(u","));
      ExpectSymbol(u"]");
    }
    ExpectWord(u"of");
    Attach(*array, ParseType());
    return array;
  }
  return Node(SyntaxKind::TypeRef, pos, ExpectDottedName());
}

// ---- statements

SyntaxNodePtr PascalParser::ParseCompound() {
  SyntaxNodePtr block = Node(SyntaxKind::Block, Pos());
  ExpectWord(u"begin");
  ParseStatementList(*block);
  ExpectWord(u"end");
  return block;
}

// Empty statements leave no node, so "a; ; b;" attaches two. The list does not check its
// terminator: in "a b" it stops at b, and the caller's test for its own closing word reports the
// missing ";".
void PascalParser::ParseStatementList(SyntaxNode& block) {
  do {
    if (SyntaxNodePtr statement = ParseStatement()) Attach(block, std::move(statement));
  } while (AcceptSymbol(u";"));
}

bool PascalParser::AtStatementEnd() const {
  return AtEnd() || IsSymbol(u";") || IsAnyWord({u"end", u"else", u"until", u"except", u"finally"});
}

// Gives the enclosing node a child even for an empty statement, so "while a do ;" still has
// condition and body, and child positions stay fixed.
SyntaxNodePtr PascalParser::ParseStatementOrEmpty() {
  const SourcePos pos = Pos();
  SyntaxNodePtr statement = ParseStatement();
  return statement ? std::move(statement) : Node(SyntaxKind::Block, pos);
}

// The dispatcher keeps no locals of its own across the recursion: each statement form lives in
// its own function, so deep nesting costs little stack per level.
SyntaxNodePtr PascalParser::ParseStatement() {
  NestingGuard guard(*this);
  if (AtStatementEnd()) return nullptr;
  using Form = SyntaxNodePtr (PascalParser::*)();
  // MatchKeyword does not consume the word, so each form reads its own keyword. The table is
  // consulted before identifiers: "exit := 1" is read as a jump and then fails at ":=", although
  // "exit" is not reserved.
  const Form form = MatchKeyword<Form>({{u"begin", &PascalParser::ParseCompound},
                                        {u"if", &PascalParser::ParseIf},
                                        {u"case", &PascalParser::ParseCase},
                                        {u"for", &PascalParser::ParseFor},
                                        {u"while", &PascalParser::ParseWhile},
                                        {u"repeat", &PascalParser::ParseRepeat},
                                        {u"try", &PascalParser::ParseTry},
                                        {u"with", &PascalParser::ParseWith},
                                        {u"break", &PascalParser::ParseJump},
                                        {u"continue", &PascalParser::ParseJump},
                                        {u"exit", &PascalParser::ParseJump},
                                        {u"raise", &PascalParser::ParseJump}})
                        .value_or(&PascalParser::ParseAssignmentOrCall);
  return (this->*form)();
}

SyntaxNodePtr PascalParser::ParseWhile() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr condition = ParseExpression();
  ExpectWord(u"do");
  return Node(SyntaxKind::While, pos, {}, std::move(condition), ParseStatementOrEmpty());
}

SyntaxNodePtr PascalParser::ParseRepeat() {
  const SourcePos pos = Pos();
  Advance();
  // "repeat" needs no "begin", so its statements get a Block of their own. The body is the first
  // child and the condition the second, the reverse of While.
  SyntaxNodePtr body = Node(SyntaxKind::Block, pos);
  ParseStatementList(*body);
  ExpectWord(u"until");
  return Node(SyntaxKind::Repeat, pos, {}, std::move(body), ParseExpression());
}

// One or more object expressions come first and the body is the last child; "with a, b do" makes a
// single node, not two nested ones.
SyntaxNodePtr PascalParser::ParseWith() {
  SyntaxNodePtr with = Node(SyntaxKind::With, Pos());
  Advance();
  do {
    Attach(*with, ParseExpression());
  } while (AcceptSymbol(u","));
  ExpectWord(u"do");
  Attach(*with, ParseStatementOrEmpty());
  return with;
}

SyntaxNodePtr PascalParser::ParseJump() {
  const SourcePos pos = Pos();
  if (AcceptWord(u"break")) return Node(SyntaxKind::Break, pos);
  if (AcceptWord(u"continue")) return Node(SyntaxKind::Continue, pos);
  if (AcceptWord(u"exit")) {
    SyntaxNodePtr exit = Node(SyntaxKind::Exit, pos);
    // "exit" and "exit()" give the same node without a child; "exit(x)" attaches the value.
    if (AcceptSymbol(u"(")) {
      if (!IsSymbol(u")")) Attach(*exit, ParseExpression());
      ExpectSymbol(u")");
    }
    return exit;
  }
  Advance();  // "raise"
  return WithValueIf(!AtStatementEnd(), Node(SyntaxKind::Raise, pos));
}

// Reads a primary rather than an expression, so "a + b;" stops at "+" and is rejected by the
// enclosing construct instead of passing as a statement. An Assign node is positioned at its ":=",
// an ExprStatement at its first token.
SyntaxNodePtr PascalParser::ParseAssignmentOrCall() {
  const SourcePos pos = Pos();
  SyntaxNodePtr target = ParsePrimary();
  const SourcePos assignPos = Pos();
  if (AcceptSymbol(u":="))
    return Node(SyntaxKind::Assign, assignPos, u":=", std::move(target), ParseExpression());
  return Node(SyntaxKind::ExprStatement, pos, {}, std::move(target));
}

SyntaxNodePtr PascalParser::ParseIf() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr condition = ParseExpression();
  ExpectWord(u"then");
  SyntaxNodePtr thenPart = ParseStatementOrEmpty();
  SyntaxNodePtr elsePart;
  // In "if a then if b then x else y" the inner call reaches "else" first and takes it, which
  // binds it to the nearest "if".
  if (AcceptWord(u"else")) elsePart = ParseStatementOrEmpty();
  return Node(SyntaxKind::If, pos, {}, std::move(condition), std::move(thenPart),
              std::move(elsePart));
}

SyntaxNodePtr PascalParser::ParseCase() {
  SyntaxNodePtr caseNode = Node(SyntaxKind::Case, Pos(), u"case");
  Advance();
  Attach(*caseNode, ParseExpression());
  ExpectWord(u"of");
  // Tested before each branch, so a ";" after the last branch and a case without branches are both
  // accepted.
  while (!IsAnyWord({u"else", u"otherwise", u"end"})) {
    SyntaxNodePtr branch = Node(SyntaxKind::CaseBranch, Pos());
    do {
      // For "1, 3..5: x" the branch gets the literal 1, a Range and then the statement, so the
      // labels are all children but the last.
      Attach(*branch, ParseRangeOrExpression(u".."));
    } while (AcceptSymbol(u","));
    ExpectSymbol(u":");
    Attach(*branch, ParseStatementOrEmpty());
    Attach(*caseNode, std::move(branch));
    // Without a ";" no further branch may follow, but "else" still may, as in "1: a else b end".
    if (!AcceptSymbol(u";")) break;
  }
  const SourcePos elsePos = Pos();
  if (AcceptWord(u"else") || AcceptWord(u"otherwise")) {
    SyntaxNodePtr body = Node(SyntaxKind::Block, elsePos);
    ParseStatementList(*body);
    Attach(*caseNode, Node(SyntaxKind::CaseElse, elsePos, {}, std::move(body)));
  }
  ExpectWord(u"end");
  return caseNode;
}

SyntaxNodePtr PascalParser::ParseFor() {
  const SourcePos pos = Pos();
  Advance();
  // An identifier rather than an expression, because "in" is also a binary operator:
  // ParseExpression would swallow "i in list" whole and leave no "in" to test for.
  SyntaxNodePtr counter = ParseIdentNode();
  if (AcceptWord(u"in")) {
    SyntaxNodePtr collection = ParseExpression();
    ExpectWord(u"do");
    return Node(SyntaxKind::ForIn, pos, {}, std::move(counter), std::move(collection),
                ParseStatementOrEmpty());
  }
  ExpectSymbol(u":=");
  SyntaxNodePtr start = ParseExpression();
  QStringView direction;
  if (AcceptWord(u"to"))
    direction = u"to";
  else if (AcceptWord(u"downto"))
    direction = u"downto";
  else
    FailExpected(QStringLiteral("'to' or 'downto'"));
  SyntaxNodePtr finish = ParseExpression();
  ExpectWord(u"do");
  SyntaxNodePtr loop = Node(SyntaxKind::ForTo, pos, direction, std::move(counter), std::move(start),
                            std::move(finish));
  // Node takes at most three children, so the body is attached separately, as the fourth.
  Attach(*loop, ParseStatementOrEmpty());
  return loop;
}

SyntaxNodePtr PascalParser::ParseTry() {
  SyntaxNodePtr tryNode = Node(SyntaxKind::Try, Pos());
  SyntaxNodePtr body = Node(SyntaxKind::Block, Pos());
  Advance();
  ParseStatementList(*body);
  Attach(*tryNode, std::move(body));
  // The empty name reader leaves the Except node without text. An "except" list stops at "finally"
  // as well as "end", so one Try can hold both handlers.
  ParseTryHandlers(
      *tryNode, u"except", [] { return QStringView(); },
      [this](SourcePos pos, bool) {
        SyntaxNodePtr handler = Node(SyntaxKind::Block, pos);
        ParseStatementList(*handler);
        return handler;
      },
      QStringLiteral("'except' or 'finally'"));
  ExpectWord(u"end");
  return tryNode;
}

// ---- expressions

std::optional<ParserBase::BinaryOperator> PascalParser::MatchBinary() const {
  // Comparisons bind loosest and "and" binds like "*": "a = 1 and b = 2" reads as "(a = (1 and b))
  // = 2", so scripts need parentheses around each comparison.
  if (auto op = MatchOperator({u"=", u"<>", u"<", u">", u"<=", u">=", u"in", u"is"}))
    return BinaryOperator{*op, 1};
  if (auto op = MatchOperator({u"+", u"-", u"or", u"xor"})) return BinaryOperator{*op, 2};
  if (auto op = MatchOperator({u"*", u"/", u"div", u"mod", u"and", u"shl", u"shr", u"as"}))
    return BinaryOperator{*op, 3};
  return std::nullopt;
}

std::optional<ParserBase::PrefixOperator> PascalParser::MatchPrefix() const {
  // Level 4 is above the binary levels 1 to 3, so the operand takes in no binary operator: "not a
  // = b" is "(not a) = b".
  if (auto op = MatchOperator({u"not", u"-", u"+", u"@"})) return PrefixOperator{*op, 4};
  return std::nullopt;
}

SyntaxNodePtr PascalParser::ParsePrimary() {
  if (SyntaxNodePtr literal = ParseLiteralOrReference())
    return ParsePostfixChain(std::move(literal), true);
  if (IsSymbol(u"(")) return ParsePostfixChain(ParseParenthesized(), true);
  // A set takes no postfix chain, so a "." or "[" after its "]" is left to the caller.
  if (IsSymbol(u"[")) return ParseSetConstructor();
  if (IsIdentifier()) return ParsePostfixChain(ParseIdentNode(), true);
  FailExpected(QStringLiteral("expression"));
}

SyntaxNodePtr PascalParser::ParseSetConstructor() {
  SyntaxNodePtr set = Node(SyntaxKind::ArrayLiteral, Pos());
  Advance();
  // "[1, 3..5]" gives a literal and a Range; "[]" gives a node without children. The "[" must
  // already be consumed, as ParseListUntil starts after the opener.
  ParseListUntil(*set, u"]", [this] { return ParseRangeOrExpression(u".."); });
  return set;
}

}  // namespace

ParseResult ParsePascalScript(const QString& text, const ParseOptions& options) {
  return PascalParser(text, options).Run();
}

// An empty result means the shortcut did not apply, not that the expression is wrong; the whole
// text must then go through a fresh parser, since this one is used up.
std::optional<ParseResult> ParsePascalWrapped(const QString& text, int suffixStart,
                                              const ParseOptions& options) {
  return PascalParser(text, options).RunWrapped(suffixStart);
}

}  // namespace zarvel::script
