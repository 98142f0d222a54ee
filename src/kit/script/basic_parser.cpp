// BasicScript: a Visual Basic subset. Statements end at a line break or ":", " _" continues a
// line, keywords are case-insensitive. A program is a sequence of Sub and Function definitions,
// Dim and Const declarations, Imports lines and statements (the main program).
//
// A "'" starts a comment, except where an operand is expected: there it opens a single-quoted
// string ('it''s' included), so wrapped expressions such as IIF(x, 'Y', 'N') read as they do in
// the other languages. "Return" followed by "'" tries the string reading first and falls back to
// the comment.

#include "kit/script/parser_base.h"

#include <tuple>

namespace zarvel::script {

namespace {

// Built once and shared by the parsers. Line breaks come as tokens because AtSeparator relies on
// them to end a statement, and the list names the two-character operators that must arrive as one
// token for "<>" or "+=" to be matched.
const LexerDialect& BasicDialect() {
  static const LexerDialect dialect{
      LexerDialect::Strings::Basic,
      LexerDialect::Comments::Basic,
      LexerDialect::HexPrefix::AmpersandH,
      /*newlineTokens=*/true,
      /*directives=*/false,
      /*leadingDotNumbers=*/true,
      {u"<>", u"<=", u">=", u"+=", u"-=", u"*=", u"/=", u"&=", u"\\="}};
  return dialect;
}

// Recursive descent over the current token: a method expects its first word to be current and
// leaves the token after its construct current. ParseProgram and Body loop over
// ParseStatementInto, which picks a method by the leading word; that method calls Body again for
// its blocks. Expressions come from the base class, with operator levels given by MatchBinary and
// MatchPrefix and operands by ParsePrimary.
class BasicParser final : public ParserBase {
public:
  BasicParser(const QString& text, const ParseOptions& options)
      : ParserBase(text, BasicDialect(), options, /*caseSensitiveKeywords=*/false) {}

protected:
  SyntaxNodePtr ParseProgram() override;
  SyntaxNodePtr ParseWrappedProgram(int suffixStart) override;
  bool IsReserved(QStringView word) const override;
  std::optional<BinaryOperator> MatchBinary() const override;
  std::optional<PrefixOperator> MatchPrefix() const override;
  SyntaxNodePtr ParsePrimary() override;

private:
  bool AtSeparator() const { return Tok().kind == TokenKind::Newline || IsSymbol(u":") || AtEnd(); }
  void SkipSeparators();
  void ExpectSeparator();
  // A block of statements up to one of the terminator words (not consumed); `closer` names what
  // is missing when the text ends first.
  SyntaxNodePtr Body(std::initializer_list<QStringView> terminators, QStringView closer);
  enum class StatementForm {
    Dim,
    Const,
    Routine,
    Imports,
    If,
    For,
    While,
    Do,
    Select,
    Try,
    Return,
    Jump,
    Designator
  };
  // Which statement starts at the current token; routines and Imports only at the top level.
  StatementForm ClassifyStatement(bool topLevel) const;
  // Takes the parent instead of returning a node because one statement can yield several: "Dim a,
  // b" attaches two declarations.
  void ParseStatementInto(SyntaxNode& parent, bool topLevel);
  // Statements on the rest of the line, joined by ":", as in a one-line If.
  SyntaxNodePtr ParseInlineStatements();
  void ExpectEnd(QStringView what);

  SyntaxNodePtr ParseTypeName();
  void ParseDim(SyntaxNode& parent);
  void ParseConst(SyntaxNode& parent);
  SyntaxNodePtr ParseRoutine();
  SyntaxNodePtr ParseParameter();

  SyntaxNodePtr ParseIf();
  SyntaxNodePtr ParseFor();
  SyntaxNodePtr ParseWhile();
  SyntaxNodePtr ParseDo();
  SyntaxNodePtr ParseSelect();
  SyntaxNodePtr ParseCaseLabel();
  SyntaxNodePtr ParseTry();
  SyntaxNodePtr ParseReturn();
  // Exit, Continue and Throw.
  SyntaxNodePtr ParseJump();
  // Call, assignment (with Set or Let) or a call without parentheses.
  SyntaxNodePtr ParseDesignatorStatement();
  SyntaxNodePtr ParseNew();
};

bool BasicParser::IsReserved(QStringView word) const {
  // "Set" and "Let" are not in this list; ParseDesignatorStatement decides by the next token
  // whether they are keywords or names.
  static const ReservedWords reserved(
      {u"and",     u"andalso", u"as",       u"byref",    u"byval", u"call",     u"case",
       u"catch",   u"const",   u"continue", u"dim",      u"do",    u"each",     u"else",
       u"elseif",  u"end",     u"exit",     u"finally",  u"for",   u"function", u"if",
       u"imports", u"in",      u"is",       u"isnot",    u"like",  u"loop",     u"mod",
       u"new",     u"next",    u"not",      u"optional", u"or",    u"orelse",   u"private",
       u"public",  u"return",  u"select",   u"step",     u"sub",   u"then",     u"throw",
       u"to",      u"try",     u"until",    u"wend",     u"while", u"xor"},
      /*caseSensitive=*/false);
  return reserved.Contains(word);
}

// ---- structure

SyntaxNodePtr BasicParser::ParseProgram() {
  SyntaxNodePtr program = Node(SyntaxKind::Program, Pos(), u"BasicScript");
  for (;;) {
    SkipSeparators();
    if (AtEnd()) return program;
    ParseStatementInto(*program, /*topLevel=*/true);
    ExpectSeparator();
  }
}

// "function fr3ScanExpression" CR LF "return " E CR LF "end function": ParseProgram reads the
// function as a top-level statement (ParseRoutine); its body, from the line break after the name
// to the "end" of the suffix, is read here by Body as ParseRoutine reads it.
SyntaxNodePtr BasicParser::ParseWrappedProgram(int suffixStart) {
  constexpr int name = OffsetOf(BasicWrapping.prefix, u"fr3ScanExpression");
  constexpr int lineBreak = OffsetOf(BasicWrapping.prefix, u"\r\n");
  SyntaxNodePtr program = Node(SyntaxKind::Program, PositionAt(0), u"BasicScript");
  NestingGuard guard(*this);  // ParseStatementInto's at the top level
  // 17 is the length of "fr3ScanExpression", so the node carries the bare name, while its position
  // is that of the word "function" at offset 0.
  SyntaxNodePtr routine = Node(SyntaxKind::Function, PositionAt(0), SourceText(name, 17));
  StartAt(lineBreak);
  // An "end" at the start of a statement inside the wrapped text also stops Body; the offset is
  // then not that of the suffix, and null is returned instead of a tree. The 2 added to
  // suffixStart skips the suffix's CR LF.
  SyntaxNodePtr body = Body({u"end"}, u"End Function");
  // The suffix's line break ended the body; its "end function" must be next.
  if (!AtOffset(suffixStart + 2)) return nullptr;
  Attach(*routine, std::move(body));
  Attach(*program, std::move(routine));
  return program;
}

void BasicParser::SkipSeparators() {
  while (Tok().kind == TokenKind::Newline || IsSymbol(u":")) Advance();
}

// Checks but does not consume; the separator is left for the SkipSeparators that follows in the
// loops of ParseProgram and Body.
void BasicParser::ExpectSeparator() {
  if (!AtSeparator()) FailExpected(QStringLiteral("end of statement"));
}

SyntaxNodePtr BasicParser::Body(std::initializer_list<QStringView> terminators,
                                QStringView closer) {
  SyntaxNodePtr block = Node(SyntaxKind::Block, Pos());
  for (;;) {
    SkipSeparators();
    // Terminators are tested at statement starts, before the dispatch; otherwise "next" or "end"
    // would be taken as the start of a designator. The word stays current so that the caller can
    // tell which one it was, as ParseIf does with ElseIf and Else.
    if (IsAnyWord(terminators)) return block;
    if (AtEnd()) FailExpected(u'\'' + closer.toString() + u'\'');
    ParseStatementInto(*block, /*topLevel=*/false);
    ExpectSeparator();
  }
}

void BasicParser::ExpectEnd(QStringView what) {
  ExpectWord(u"end");
  ExpectWord(what);
}

BasicParser::StatementForm BasicParser::ClassifyStatement(bool topLevel) const {
  using enum StatementForm;
  // Inside a block these words get no form of their own and fall through to Designator, so a
  // routine is never parsed inside another.
  if (topLevel && IsAnyWord({u"sub", u"function", u"public", u"private"})) return Routine;
  if (topLevel && IsWord(u"imports")) return Imports;
  return MatchKeyword<StatementForm>({{u"dim", Dim},
                                      {u"const", Const},
                                      {u"if", If},
                                      {u"for", For},
                                      {u"while", While},
                                      {u"do", Do},
                                      {u"select", Select},
                                      {u"try", Try},
                                      {u"return", Return},
                                      {u"exit", Jump},
                                      {u"continue", Jump},
                                      {u"throw", Jump}})
      .value_or(Designator);
}

// The dispatcher holds almost nothing across the recursion (the choice is made by
// ClassifyStatement, each form is parsed in its own function), so deep nesting costs little stack
// per level.
void BasicParser::ParseStatementInto(SyntaxNode& parent, bool topLevel) {
  // Blocks, one-line Ifs and routine bodies reach their statements through this function, so one
  // guard here covers each level of them.
  NestingGuard guard(*this);
  SyntaxNodePtr statement;
  switch (ClassifyStatement(topLevel)) {
    case StatementForm::Dim: ParseDim(parent); break;
    case StatementForm::Const: ParseConst(parent); break;
    case StatementForm::Routine: statement = ParseRoutine(); break;
    case StatementForm::Imports: statement = ParseUnitList(); break;
    case StatementForm::If: statement = ParseIf(); break;
    case StatementForm::For: statement = ParseFor(); break;
    case StatementForm::While: statement = ParseWhile(); break;
    case StatementForm::Do: statement = ParseDo(); break;
    case StatementForm::Select: statement = ParseSelect(); break;
    case StatementForm::Try: statement = ParseTry(); break;
    case StatementForm::Return: statement = ParseReturn(); break;
    case StatementForm::Jump: statement = ParseJump(); break;
    case StatementForm::Designator: statement = ParseDesignatorStatement(); break;
  }
  // Null after Dim and Const, which have attached their declarations to the parent themselves.
  if (statement) Attach(parent, std::move(statement));
}

SyntaxNodePtr BasicParser::ParseJump() {
  const SourcePos pos = Pos();
  if (AcceptWord(u"throw")) return WithValueIf(!AtSeparator(), Node(SyntaxKind::Raise, pos));
  const bool isExit = IsWord(u"exit");
  Advance();
  // Stays empty when no block word follows. The text is taken from the list below, not from the
  // source, so "EXIT FOR" also gives "for".
  QStringView what;  // the left block in lower case
  for (QStringView block : {u"sub", u"function", u"for", u"do", u"while", u"select", u"try"}) {
    if (IsWord(block)) {
      what = block;
      Advance();
      break;
    }
  }
  return Node(isExit ? SyntaxKind::Exit : SyntaxKind::Continue, pos, what);
}

SyntaxNodePtr BasicParser::ParseInlineStatements() {
  SyntaxNodePtr block = Node(SyntaxKind::Block, Pos());
  for (;;) {
    ParseStatementInto(*block, /*topLevel=*/false);
    // The ":" is consumed before the other tests, so a trailing one is allowed, and "If c Then a :
    // Else b" closes the first list at Else, leaving that word for ParseIf.
    if (!AcceptSymbol(u":") || Tok().kind == TokenKind::Newline || AtEnd() || IsWord(u"else"))
      return Unwrap(std::move(block));
  }
}

// ---- declarations

SyntaxNodePtr BasicParser::ParseTypeName() {
  const SourcePos pos = Pos();
  return Node(SyntaxKind::TypeRef, pos, ExpectDottedName());
}

// A VarDecl gets its type first and its initial value second, both optional. "Dim a(10) As
// Integer, b = 2" attaches a with a TypeRef "array" holding 10 and Integer, then b with the value
// 2 and no type.
void BasicParser::ParseDim(SyntaxNode& parent) {
  Advance();
  do {
    const SourcePos pos = Pos();
    SyntaxNodePtr decl = Node(SyntaxKind::VarDecl, pos, ExpectIdentifier());
    SyntaxNodePtr array;
    if (IsSymbol(u"(")) {
      array = Node(SyntaxKind::TypeRef, Pos(), u"array");
      ParseExpressionList(*array, u")");
    }
    SyntaxNodePtr type;
    SyntaxNodePtr initial;
    if (AcceptWord(u"as")) {
      if (IsWord(u"new")) {
        // "As New T(1)" supplies both the type and the value: the class name inside the New node
        // is used again for a TypeRef. `made` points into `initial`, so it must be read before
        // `initial` is moved into the declaration.
        initial = ParseNew();
        const SyntaxNode* made = initial->Child(0);  // the class, or a Call of it with arguments
        if (made->Kind() == SyntaxKind::Call) made = made->Child(0);
        type = Node(SyntaxKind::TypeRef, made->Pos(), made->Text());
      } else {
        type = ParseTypeName();
      }
    }
    if (array) {
      if (type) Attach(*array, std::move(type));
      type = std::move(array);
    }
    if (type) Attach(*decl, std::move(type));
    if (AcceptSymbol(u"=")) {
      if (initial) Fail(QStringLiteral("A variable made with New has no other initial value"));
      initial = ParseExpression();
    }
    if (initial) Attach(*decl, std::move(initial));
    Attach(parent, std::move(decl));
  } while (AcceptSymbol(u","));
}

void BasicParser::ParseConst(SyntaxNode& parent) {
  Advance();
  do {
    Attach(parent,
           ParseConstDeclarator([this] { return AcceptWord(u"as") ? ParseTypeName() : nullptr; }));
  } while (AcceptSymbol(u","));
}

SyntaxNodePtr BasicParser::ParseRoutine() {
  while (AcceptWord(u"public") || AcceptWord(u"private")) continue;
  const bool isFunction = IsWord(u"function");
  if (!isFunction && !IsWord(u"sub")) FailExpected(QStringLiteral("'Sub' or 'Function'"));
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr routine =
      Node(isFunction ? SyntaxKind::Function : SyntaxKind::Procedure, pos, ExpectIdentifier());
  if (AcceptSymbol(u"(")) ParseListUntil(*routine, u")", [this] { return ParseParameter(); });
  // A Sub does not look for "As", so a type after it is caught by ExpectSeparator. The children
  // are the parameters, the type of a function if given, and the body last.
  if (isFunction && AcceptWord(u"as")) Attach(*routine, ParseTypeName());
  ExpectSeparator();
  Attach(*routine, Body({u"end"}, isFunction ? u"End Function" : u"End Sub"));
  ExpectEnd(isFunction ? u"function" : u"sub");
  return routine;
}

// ByRef makes a VarParam; ByVal or neither word makes a Param. The type and the default value are
// attached in that order, and either may be absent.
SyntaxNodePtr BasicParser::ParseParameter() {
  AcceptWord(u"optional");
  SyntaxKind kind = SyntaxKind::Param;
  if (AcceptWord(u"byref"))
    kind = SyntaxKind::VarParam;
  else
    AcceptWord(u"byval");
  const SourcePos pos = Pos();
  SyntaxNodePtr param = Node(kind, pos, ExpectIdentifier());
  if (IsSymbol(u"(")) {  // an array parameter "a()"
    Advance();
    ExpectSymbol(u")");
  }
  if (AcceptWord(u"as")) Attach(*param, ParseTypeName());
  if (AcceptSymbol(u"=")) Attach(*param, ParseExpression());
  return param;
}

// ---- statements

SyntaxNodePtr BasicParser::ParseIf() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr condition = ParseExpression();
  ExpectWord(u"then");
  // A line break or the end of the text after Then selects the block form; otherwise the branches
  // are read from the rest of the line and no End If is expected.
  if (!AtSeparator() || IsSymbol(u":")) {
    // One-line form: If c Then a : b Else d
    SyntaxNodePtr thenPart = ParseInlineStatements();
    SyntaxNodePtr elsePart;
    if (AcceptWord(u"else")) elsePart = ParseInlineStatements();
    return Node(SyntaxKind::If, pos, {}, std::move(condition), std::move(thenPart),
                std::move(elsePart));
  }
  // Block form: the ElseIf chain is built from its end, so each If is complete when nested.
  std::vector<std::tuple<SourcePos, SyntaxNodePtr, SyntaxNodePtr>> arms;
  arms.emplace_back(pos, std::move(condition), Body({u"elseif", u"else", u"end"}, u"End If"));
  while (IsWord(u"elseif")) {
    const SourcePos armPos = Pos();
    Advance();
    SyntaxNodePtr armCondition = ParseExpression();
    ExpectWord(u"then");
    arms.emplace_back(armPos, std::move(armCondition),
                      Body({u"elseif", u"else", u"end"}, u"End If"));
  }
  SyntaxNodePtr elsePart;
  if (AcceptWord(u"else")) elsePart = Body({u"end"}, u"End If");
  ExpectEnd(u"if");
  // For arms a and b with an Else, the first round makes If(b, B, Else) and the second If(a, A,
  // If(b, B, Else)). There is at least one arm, so the result is the If of the first condition and
  // not null.
  for (auto arm = arms.rbegin(); arm != arms.rend(); ++arm)
    elsePart = Node(SyntaxKind::If, std::get<0>(*arm), {}, std::move(std::get<1>(*arm)),
                    std::move(std::get<2>(*arm)), std::move(elsePart));
  return elsePart;
}

SyntaxNodePtr BasicParser::ParseFor() {
  const SourcePos pos = Pos();
  Advance();
  const bool each = AcceptWord(u"each");
  SyntaxNodePtr counter = ParseIdentNode();
  if (each) {
    ExpectWord(u"in");
    SyntaxNodePtr collection = ParseExpression();
    SyntaxNodePtr body = Body({u"next"}, u"Next");
    ExpectWord(u"next");
    if (IsIdentifier()) Advance();
    return Node(SyntaxKind::ForIn, pos, {}, std::move(counter), std::move(collection),
                std::move(body));
  }
  ExpectSymbol(u"=");
  SyntaxNodePtr loop = Node(SyntaxKind::ForTo, pos, u"to");
  // Children go in as they are read: counter, start, end, step if given, body. The body is
  // therefore last, at index 3 without Step and 4 with it.
  Attach(*loop, std::move(counter));
  Attach(*loop, ParseExpression());
  ExpectWord(u"to");
  Attach(*loop, ParseExpression());
  if (AcceptWord(u"step")) Attach(*loop, ParseExpression());
  Attach(*loop, Body({u"next"}, u"Next"));
  ExpectWord(u"next");
  if (IsIdentifier()) Advance();
  return loop;
}

SyntaxNodePtr BasicParser::ParseWhile() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr condition = ParseExpression();
  SyntaxNodePtr body = Body({u"wend", u"end"}, u"Wend");
  if (!AcceptWord(u"wend")) ExpectEnd(u"while");
  return Node(SyntaxKind::While, pos, {}, std::move(condition), std::move(body));
}

// The place of the condition picks the node: "Do While" gives While and "Do Until" gives Until,
// with the condition before the body; "Loop While" gives DoWhile and "Loop Until" gives Repeat,
// with the body first. Without a condition it is a Loop holding just the body.
SyntaxNodePtr BasicParser::ParseDo() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxKind kind = SyntaxKind::Loop;
  SyntaxNodePtr condition;
  if (AcceptWord(u"while")) {
    kind = SyntaxKind::While;
    condition = ParseExpression();
  } else if (AcceptWord(u"until")) {
    kind = SyntaxKind::Until;
    condition = ParseExpression();
  }
  SyntaxNodePtr body = Body({u"loop"}, u"Loop");
  ExpectWord(u"loop");
  const bool postWhile = IsWord(u"while");
  if (postWhile || IsWord(u"until")) {
    if (condition) Fail(QStringLiteral("Loop condition given twice"));
    Advance();
    return Node(postWhile ? SyntaxKind::DoWhile : SyntaxKind::Repeat, pos, {}, std::move(body),
                ParseExpression());
  }
  if (!condition) return Node(SyntaxKind::Loop, pos, {}, std::move(body));
  return Node(kind, pos, {}, std::move(condition), std::move(body));
}

SyntaxNodePtr BasicParser::ParseSelect() {
  SyntaxNodePtr select = Node(SyntaxKind::Case, Pos(), u"select");
  Advance();
  ExpectWord(u"case");
  Attach(*select, ParseExpression());
  for (;;) {
    // Body stops in front of the next "case" or "end", so later rounds start at one of the two;
    // the skip is needed for the line break after the selector and blank lines before the first
    // Case.
    SkipSeparators();
    if (IsWord(u"end")) break;
    const SourcePos pos = Pos();
    ExpectWord(u"case");
    if (AcceptWord(u"else")) {
      Attach(*select, Node(SyntaxKind::CaseElse, pos, {}, Body({u"case", u"end"}, u"End Select")));
      continue;
    }
    SyntaxNodePtr branch = Node(SyntaxKind::CaseBranch, pos);
    do {
      Attach(*branch, ParseCaseLabel());
    } while (AcceptSymbol(u","));
    Attach(*branch, Body({u"case", u"end"}, u"End Select"));
    Attach(*select, std::move(branch));
  }
  ExpectEnd(u"select");
  return select;
}

// Three label forms: "Is > 5" becomes a CaseIs with the operator as its text, "1 To 5" is read as
// a range, and the rest as a plain expression.
SyntaxNodePtr BasicParser::ParseCaseLabel() {
  const SourcePos pos = Pos();
  if (AcceptWord(u"is")) {
    const std::optional<QStringView> op = MatchOperator({u"=", u"<>", u"<", u">", u"<=", u">="});
    if (!op) FailExpected(QStringLiteral("comparison operator"));
    Advance();
    return Node(SyntaxKind::CaseIs, pos, *op, ParseExpression());
  }
  return ParseRangeOrExpression(u"to");
}

SyntaxNodePtr BasicParser::ParseTry() {
  SyntaxNodePtr tryNode = Node(SyntaxKind::Try, Pos());
  Advance();
  Attach(*tryNode, Body({u"catch", u"finally", u"end"}, u"End Try"));
  const auto catchName = [this] {
    const QStringView name = IsIdentifier() ? ExpectIdentifier() : QStringView();
    if (AcceptWord(u"as")) ParseTypeName();  // the exception class filters nothing in a parse
    return name;
  };
  // A Catch block can be closed by Finally or End Try, a Finally block by End Try alone.
  const auto handler = [this](SourcePos, bool isFinally) {
    return isFinally ? Body({u"end"}, u"End Try") : Body({u"finally", u"end"}, u"End Try");
  };
  ParseTryHandlers(*tryNode, u"catch", catchName, handler, QStringLiteral("'Catch' or 'Finally'"));
  ExpectEnd(u"try");
  return tryNode;
}

SyntaxNodePtr BasicParser::ParseReturn() {
  SyntaxNodePtr returnNode = Node(SyntaxKind::Return, Pos());
  Advance();
  if (!AtSeparator()) {
    Attach(*returnNode, ParseExpression());
  } else if (Tok().quoteCommentOffset >= 0) {
    // "Return 'text' & x" or "Return ' comment": the value if one reads to the statement's end.
    SyntaxNodePtr value = Try([this] {
      SyntaxNodePtr expression = ParseExpression();
      // This check inside the attempt makes a partial reading fail: in "Return 'it' works" the
      // string is followed by a word, so the attempt yields null and the Return node has no value.
      ExpectSeparator();
      return expression;
    });
    if (value) Attach(*returnNode, std::move(value));
  }
  return returnNode;
}

SyntaxNodePtr BasicParser::ParseDesignatorStatement() {
  const SourcePos pos = Pos();
  if (AcceptWord(u"call")) return Node(SyntaxKind::ExprStatement, pos, {}, ParsePrimary());
  // The words count as keywords only before another word: "Set x = y" drops Set, while "set = 1"
  // keeps it as the name assigned to.
  if ((IsWord(u"set") || IsWord(u"let")) && Peek().kind == TokenKind::Word) Advance();
  // The target is a primary, not an expression, because "=" is also a comparison operator:
  // ParseExpression would read "a = b" as one comparison. On the right side it is one, so "a = b =
  // c" assigns the result of b = c to a.
  SyntaxNodePtr target = ParsePrimary();
  const SourcePos opPos = Pos();
  if (const std::optional<QStringView> op =
          MatchOperator({u"=", u"+=", u"-=", u"*=", u"/=", u"&=", u"\\="})) {
    Advance();
    return Node(SyntaxKind::Assign, opPos, *op, std::move(target), ParseExpression());
  }
  // Else is excluded so that "If c Then Beep Else Halt" does not take Else for an argument of
  // Beep. As the target was read as a primary, "Foo -1" arrives here as a call with the argument
  // -1, not as a subtraction.
  if (!AtSeparator() && !IsWord(u"else")) {
    // A call without parentheses: "MsgBox "Total: " & x, 0".
    SyntaxNodePtr call = Node(SyntaxKind::Call, opPos);
    Attach(*call, std::move(target));
    do {
      Attach(*call, ParseExpression());
    } while (AcceptSymbol(u","));
    target = std::move(call);
  }
  // A lone name such as "Beep" stays an Ident without a Call around it.
  return Node(SyntaxKind::ExprStatement, pos, {}, std::move(target));
}

// ---- expressions

std::optional<ParserBase::BinaryOperator> BasicParser::MatchBinary() const {
  if (auto op = MatchOperator({u"xor"})) return BinaryOperator{*op, 1};
  if (auto op = MatchOperator({u"or", u"orelse"})) return BinaryOperator{*op, 2};
  if (auto op = MatchOperator({u"and", u"andalso"})) return BinaryOperator{*op, 3};
  if (auto op = MatchOperator({u"=", u"<>", u"<", u">", u"<=", u">=", u"is", u"isnot", u"like"}))
    return BinaryOperator{*op, 5};
  if (auto op = MatchOperator({u"&"})) return BinaryOperator{*op, 6};
  if (auto op = MatchOperator({u"+", u"-"})) return BinaryOperator{*op, 7};
  if (auto op = MatchOperator({u"mod"})) return BinaryOperator{*op, 8};
  if (auto op = MatchOperator({u"\\"})) return BinaryOperator{*op, 9};
  if (auto op = MatchOperator({u"*", u"/"})) return BinaryOperator{*op, 10};
  if (auto op = MatchOperator({u"^"})) return BinaryOperator{*op, 12};
  return std::nullopt;
}

std::optional<ParserBase::PrefixOperator> BasicParser::MatchPrefix() const {
  // Not binds looser than comparisons ("Not a = b" is "Not (a = b)"); a sign binds tighter than
  // everything but "^" ("-2 ^ 2" is "-(2 ^ 2)").
  if (auto op = MatchOperator({u"not"})) return PrefixOperator{*op, 4};
  if (auto op = MatchOperator({u"-", u"+"})) return PrefixOperator{*op, 11};
  return std::nullopt;
}

SyntaxNodePtr BasicParser::ParsePrimary() {
  // Whatever the operand is, the postfix chain runs on it, so the same postfix parts can follow a
  // literal, a parenthesis or a New as well as a name.
  if (SyntaxNodePtr literal = ParseLiteralOrReference(/*quoteStrings=*/true))
    return ParsePostfixChain(std::move(literal), false);
  if (IsSymbol(u"(")) return ParsePostfixChain(ParseParenthesized(), false);
  if (IsWord(u"new")) return ParsePostfixChain(ParseNew(), false);
  if (IsIdentifier()) return ParsePostfixChain(ParseIdentNode(), false);
  FailExpected(QStringLiteral("expression"));
}

SyntaxNodePtr BasicParser::ParseNew() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr type = ParseTypeName();
  // The class name becomes an Ident because it stands where a called name would: "New T(1)" is
  // Unary "new" over a Call of T, and "New T" is Unary over T itself. ParseDim relies on these two
  // shapes.
  SyntaxNodePtr target = Node(SyntaxKind::Ident, type->Pos(), type->Text());
  if (IsSymbol(u"(")) target = ParseCall(std::move(target));
  return Node(SyntaxKind::Unary, pos, u"new", std::move(target));
}

}  // namespace

ParseResult ParseBasicScript(const QString& text, const ParseOptions& options) {
  return BasicParser(text, options).Run();
}

// The text must already hold the expression between the prefix and suffix of BasicWrapping, and
// suffixStart is the offset at which that suffix begins; ParseWrappedProgram works out its
// positions from both.
std::optional<ParseResult> ParseBasicWrapped(const QString& text, int suffixStart,
                                             const ParseOptions& options) {
  return BasicParser(text, options).RunWrapped(suffixStart);
}

}  // namespace zarvel::script
