// C++Script and JScript: C-like syntax, case-sensitive keywords. A program is a sequence of
// statements and declarations; the statements among them (C++Script's "{ ... }" main block
// included) form the main program.
//
// C++Script: typed declarations "Type a, b = 1, c[10];", typed functions "Type Name(Type p) {...}"
// at the top level ("void" ones are procedures), "const Type Name = value;", "#include" and
// "#define" lines, statements that end with ";".
// JScript: "var" declarations, "function Name(p, q) {...}" anywhere and as an expression, "===",
// "!==", ">>>", typeof/instanceof/in, for-in loops, and a line break ending a statement where a
// ";" is missing.

#include "kit/script/parser_base.h"

namespace zarvel::script {

namespace {

enum class Flavor { Cpp, JScript };

// Built once, on first use, and handed out by reference, so every C++Script parser shares one
// table. Line breaks produce no tokens in either dialect; a rule that depends on them has to look
// at the token's newlineBefore flag.
const LexerDialect& CppDialect() {
  static const LexerDialect dialect{
      LexerDialect::Strings::C,
      LexerDialect::Comments::C,
      LexerDialect::HexPrefix::ZeroX,
      /*newlineTokens=*/false,
      /*directives=*/true,
      /*leadingDotNumbers=*/true,
      {u"==", u"!=", u"<=", u">=", u"&&", u"||", u"<<", u">>", u"++",  u"--",
       u"+=", u"-=", u"*=", u"/=", u"%=", u"&=", u"|=", u"^=", u"<<=", u">>="}};
  return dialect;
}

// Differs from the C++Script table in two ways: directives are off, and "===", "!==", ">>>" and
// ">>>=" are added. An operator that the matching code below tests for in JScript has to be in
// this list if it is longer than one character.
const LexerDialect& JScriptDialect() {
  static const LexerDialect dialect{
      LexerDialect::Strings::C,
      LexerDialect::Comments::C,
      LexerDialect::HexPrefix::ZeroX,
      /*newlineTokens=*/false,
      /*directives=*/false,
      /*leadingDotNumbers=*/true,
      {u"==", u"!=", u"===", u"!==", u"<=", u">=", u"&&", u"||", u"<<", u">>",  u">>>", u"++",
       u"--", u"+=", u"-=",  u"*=",  u"/=", u"%=", u"&=", u"|=", u"^=", u"<<=", u">>=", u">>>="}};
  return dialect;
}

class CFamilyParser final : public ParserBase {
public:
  // The base is constructed before FFlavor, so its arguments must use the flavor parameter;
  // IsJScript() would read a member that is not yet set.
  CFamilyParser(const QString& text, const ParseOptions& options, Flavor flavor)
      : ParserBase(text, flavor == Flavor::Cpp ? CppDialect() : JScriptDialect(), options,
                   /*caseSensitiveKeywords=*/true),
        FFlavor(flavor) {}

protected:
  SyntaxNodePtr ParseProgram() override;
  SyntaxNodePtr ParseWrappedProgram(int suffixStart) override;
  bool IsReserved(QStringView word) const override;
  std::optional<BinaryOperator> MatchBinary() const override;
  std::optional<PrefixOperator> MatchPrefix() const override;
  SyntaxNodePtr ParsePrimary() override;
  SyntaxNodePtr ParseExpression() override;

private:
  bool IsJScript() const { return FFlavor == Flavor::JScript; }
  // Keywords that share a parsing function share a form: "if" with "while", and the four jumps.
  // JsVar, CppConst and CppDeclaration are the forms that can add several nodes to the parent.
  enum class StatementForm {
    Directive,
    Block,
    Empty,
    IfOrWhile,
    DoWhile,
    For,
    Switch,
    Try,
    Jump,
    JsVar,
    JsFunction,
    CppConst,
    CppDeclaration,
    Expression
  };
  // Which statement starts at the current token.
  StatementForm ClassifyStatement();
  // Statements may add several nodes (a declaration of several names), hence "into".
  void ParseStatementInto(SyntaxNode& parent, bool topLevel);
  SyntaxNodePtr ParseSingleStatement();
  SyntaxNodePtr ParseBlock();
  void ExpectStatementEnd();
  bool AtOptionalValueEnd() const;
  SyntaxNodePtr ExpressionStatement(SyntaxNodePtr expression) const;
  SyntaxNodePtr ParseExpressionStatement();
  SyntaxNodePtr ParseDirective();
  // break, continue, return and throw.
  SyntaxNodePtr ParseJump();

  bool AtCppDeclaration();
  // Declarators after the type, up to (not including) the terminator; at the top level a
  // "Type Name(" is a function definition instead, and true is returned.
  bool ParseCppDeclaration(SyntaxNode& parent, bool topLevel);
  // "const Type A = 1, B = 2" (without the terminator).
  void ParseCppConst(SyntaxNode& parent);
  SyntaxNodePtr ParseCppFunction(QStringView typeName, QStringView name, SourcePos pos);
  SyntaxNodePtr ParseCppParameter();
  void ParseJsVarList(SyntaxNode& parent);
  SyntaxNodePtr ParseJsFunction();

  SyntaxNodePtr ParseIfOrWhile();
  SyntaxNodePtr ParseDoWhile();
  SyntaxNodePtr ParseFor();
  SyntaxNodePtr ParseSwitch();
  SyntaxNodePtr ParseTry();

  SyntaxNodePtr ParseConditional();
  SyntaxNodePtr ParseOperand();
  SyntaxNodePtr ParseNew();

  Flavor FFlavor;
};

// "void" is reserved in JScript, where it is a prefix operator, but not in C++Script, where
// ParseCppFunction has to receive it as an ordinary type name. "const" is the reverse: it starts a
// declaration in C++Script and is no keyword in JScript.
bool CFamilyParser::IsReserved(QStringView word) const {
  static const ReservedWords cpp(
      {u"if", u"else", u"for", u"while", u"do", u"switch", u"case", u"default", u"break",
       u"continue", u"return", u"try", u"catch", u"finally", u"new", u"delete", u"throw", u"const"},
      /*caseSensitive=*/true);
  static const ReservedWords js(
      {u"if",       u"else",    u"for",        u"while",    u"do",     u"switch",
       u"case",     u"default", u"break",      u"continue", u"return", u"try",
       u"catch",    u"finally", u"new",        u"delete",   u"throw",  u"var",
       u"function", u"typeof",  u"instanceof", u"in",       u"void"},
      /*caseSensitive=*/true);
  return (IsJScript() ? js : cpp).Contains(word);
}

SyntaxNodePtr CFamilyParser::ParseProgram() {
  SyntaxNodePtr program = Node(SyntaxKind::Program, Pos(), IsJScript() ? u"JScript" : u"C++Script");
  while (!AtEnd()) ParseStatementInto(*program, /*topLevel=*/true);
  return program;
}

// C++Script "Variant fr3ScanExpression() { return " E "; } {}": ParseProgram reads the function as
// a declaration statement (ParseCppDeclaration, ParseCppFunction), then the main block "{}".
// JScript "function fr3ScanExpression() { return " E "; }": a function statement (ParseJsFunction).
// The function's block, from "{" to the "}" of the suffix, is read here by ParseBlock.
SyntaxNodePtr CFamilyParser::ParseWrappedProgram(int suffixStart) {
  // The offsets are worked out at compile time from the wrapping prefixes. With the C++Script
  // prefix quoted above, the name is at 8 and the brace at 28 (8 + 17 for the name, 2 for "()", 1
  // for the space).
  constexpr int cppName = OffsetOf(CppWrapping.prefix, u"fr3ScanExpression");
  constexpr int cppBrace = OffsetOf(CppWrapping.prefix, u"{");
  constexpr int jsName = OffsetOf(JScriptWrapping.prefix, u"fr3ScanExpression");
  constexpr int jsBrace = OffsetOf(JScriptWrapping.prefix, u"{");
  const int name = IsJScript() ? jsName : cppName;
  const int brace = IsJScript() ? jsBrace : cppBrace;
  SyntaxNodePtr program =
      Node(SyntaxKind::Program, PositionAt(0), IsJScript() ? u"JScript" : u"C++Script");
  {
    NestingGuard guard(*this);  // ParseStatementInto's at the top level
    // The tree must match what ParseProgram would build. A function's position is that of its
    // first word (the type or "function"), hence offset 0 and not the name's. The 17 is the length
    // of "fr3ScanExpression".
    SyntaxNodePtr routine = Node(SyntaxKind::Function, PositionAt(0), SourceText(name, 17));
    if (!IsJScript())
      Attach(*routine, Node(SyntaxKind::TypeRef, PositionAt(0), SourceText(0, 7)));  // "Variant"
    StartAt(brace);
    // An expression can close the block itself. In JScript, "1 } { 2" makes the block end after
    // the 1, so the next token is not at the expected offset and null is returned instead of a
    // tree. In the C++Script suffix "; } {}" the main block's "{" is 4 characters in; JScript's ";
    // }" ends after 3.
    SyntaxNodePtr block = ParseBlock();
    // The suffix "; }" closed the block; C++Script's main block "{}" or JScript's end is next.
    if (!AtOffset(IsJScript() ? suffixStart + 3 : suffixStart + 4)) return nullptr;
    Attach(*routine, std::move(block));
    Attach(*program, std::move(routine));
  }
  // The main block is known to be empty, so its node is made without reading tokens. The guard
  // stands for the one ParseStatementInto would take, and the braces above have already released
  // the function's guard, so the two levels are siblings and do not add up.
  if (!IsJScript()) {
    NestingGuard guard(*this);
    Attach(*program, Node(SyntaxKind::Block, PositionAt(suffixStart + 4)));
  }
  return program;
}

// ---- statements

void CFamilyParser::ExpectStatementEnd() {
  // For JScript the token that ends the statement is left in place, because the caller still needs
  // it: ParseBlock has to see the "}", and in "a = 1\nb = 2" the b starts the next statement. "a =
  // 1 b = 2" on one line fails.
  if (AcceptSymbol(u";")) return;
  if (IsJScript() && (IsSymbol(u"}") || AtEnd() || Tok().newlineBefore)) return;
  FailExpected(QStringLiteral("';'"));
}

// Tells ParseJump whether a value follows. In JScript "return\nx" is a bare return followed by the
// statement x. For C++Script "}" and the end of the text count too, so that "return }" is reported
// by ExpectStatementEnd as a missing ";" and not as a missing expression.
bool CFamilyParser::AtOptionalValueEnd() const {
  return IsSymbol(u";") || IsSymbol(u"}") || AtEnd() || (IsJScript() && Tok().newlineBefore);
}

SyntaxNodePtr CFamilyParser::ExpressionStatement(SyntaxNodePtr expression) const {
  // An assignment already stands as a statement in the tree; other expressions get an
  // ExprStatement around them.
  if (expression->Kind() == SyntaxKind::Assign) return expression;
  // Read before the call, since the order in which arguments are evaluated is not fixed and the
  // pointer may already have been moved from.
  const SourcePos pos = expression->Pos();
  return Node(SyntaxKind::ExprStatement, pos, {}, std::move(expression));
}

// One statement can yield no node (";"), one, or several ("var a, b"), while callers such as
// ParseIfOrWhile need exactly one child. The statement is therefore collected in a holder block,
// which Unwrap turns into the result.
SyntaxNodePtr CFamilyParser::ParseSingleStatement() {
  SyntaxNodePtr holder = Node(SyntaxKind::Block, Pos());
  ParseStatementInto(*holder, /*topLevel=*/false);
  return Unwrap(std::move(holder));
}

// Takes no NestingGuard of its own: nested blocks are reached through ParseStatementInto, which
// counts the level.
SyntaxNodePtr CFamilyParser::ParseBlock() {
  SyntaxNodePtr block = Node(SyntaxKind::Block, Pos());
  ExpectSymbol(u"{");
  while (!AcceptSymbol(u"}")) {
    // Checked before each statement, so that an unclosed block is reported as a missing "}" and
    // not as whatever the next statement would have needed.
    if (AtEnd()) FailExpected(QStringLiteral("'}'"));
    ParseStatementInto(*block, /*topLevel=*/false);
  }
  return block;
}

// Only looks at tokens and consumes none; the chosen function starts at the same token. The order
// of the tests matters: keywords come before the declaration test, and Expression is what remains
// when nothing else fits.
CFamilyParser::StatementForm CFamilyParser::ClassifyStatement() {
  if (Tok().kind == TokenKind::Directive) return StatementForm::Directive;
  if (IsSymbol(u"{")) return StatementForm::Block;
  if (IsSymbol(u";")) return StatementForm::Empty;
  using enum StatementForm;
  if (const auto form = MatchKeyword<StatementForm>({{u"if", IfOrWhile},
                                                     {u"while", IfOrWhile},
                                                     {u"do", DoWhile},
                                                     {u"for", For},
                                                     {u"switch", Switch},
                                                     {u"try", Try},
                                                     {u"break", Jump},
                                                     {u"continue", Jump},
                                                     {u"return", Jump},
                                                     {u"throw", Jump}}))
    return *form;
  if (IsJScript() && IsWord(u"var")) return StatementForm::JsVar;
  // A word after "function" makes it a declaration. "function (" falls through to Expression and
  // reaches ParseJsFunction by way of ParseOperand.
  if (IsJScript() && IsWord(u"function") && Peek().kind == TokenKind::Word)
    return StatementForm::JsFunction;
  if (!IsJScript() && IsWord(u"const")) return StatementForm::CppConst;
  if (!IsJScript() && AtCppDeclaration()) return StatementForm::CppDeclaration;
  return StatementForm::Expression;
}

// The dispatcher holds almost nothing across the recursion (the choice is made by
// ClassifyStatement, each form is parsed in its own function), so deep nesting costs little stack
// per level.
void CFamilyParser::ParseStatementInto(SyntaxNode& parent, bool topLevel) {
  NestingGuard guard(*this);
  // Stays null for ";" and for the forms that attach their nodes to the parent themselves, so
  // nothing is attached a second time at the end.
  SyntaxNodePtr statement;
  switch (ClassifyStatement()) {
    case StatementForm::Directive: statement = ParseDirective(); break;
    case StatementForm::Block: statement = ParseBlock(); break;
    case StatementForm::Empty: Advance(); break;
    case StatementForm::IfOrWhile: statement = ParseIfOrWhile(); break;
    case StatementForm::DoWhile: statement = ParseDoWhile(); break;
    case StatementForm::For: statement = ParseFor(); break;
    case StatementForm::Switch: statement = ParseSwitch(); break;
    case StatementForm::Try: statement = ParseTry(); break;
    case StatementForm::Jump: statement = ParseJump(); break;
    case StatementForm::JsVar:
      ParseJsVarList(parent);
      ExpectStatementEnd();
      break;
    // A function ends at the "}" of its block, so no terminator is asked for.
    case StatementForm::JsFunction: statement = ParseJsFunction(); break;
    case StatementForm::CppConst:
      ParseCppConst(parent);
      ExpectStatementEnd();
      break;
    case StatementForm::CppDeclaration:
      // True means a function definition was read, which needs no ";" after its "}". A variable
      // declaration stops in front of its terminator.
      if (!ParseCppDeclaration(parent, topLevel)) ExpectStatementEnd();
      break;
    case StatementForm::Expression: statement = ParseExpressionStatement(); break;
  }
  if (statement) Attach(parent, std::move(statement));
}

SyntaxNodePtr CFamilyParser::ParseDirective() {
  SyntaxNodePtr directive = Node(SyntaxKind::Directive, Pos(), Tok().text);
  // The token's values have to be taken before Advance moves on to the next one.
  directive->SetStringValue(Tok().stringValue);
  Advance();
  return directive;
}

SyntaxNodePtr CFamilyParser::ParseJump() {
  const SourcePos pos = Pos();
  SyntaxNodePtr jump;
  // The node's kind is chosen from the current token, so it is made before Advance in both
  // branches. "break" and "continue" take no label: "break x;" fails in ExpectStatementEnd. The
  // value of "return" and of "throw" is optional.
  if (IsWord(u"break") || IsWord(u"continue")) {
    jump = Node(IsWord(u"break") ? SyntaxKind::Break : SyntaxKind::Continue, pos);
    Advance();
  } else {
    jump = Node(IsWord(u"return") ? SyntaxKind::Return : SyntaxKind::Raise, pos);
    Advance();
    jump = WithValueIf(!AtOptionalValueEnd(), std::move(jump));
  }
  ExpectStatementEnd();
  return jump;
}

// There is no comma operator: "i = 0, j = 0;" stops at the comma and fails here. ParseFor splits
// its comma lists itself.
SyntaxNodePtr CFamilyParser::ParseExpressionStatement() {
  SyntaxNodePtr statement = ExpressionStatement(ParseExpression());
  ExpectStatementEnd();
  return statement;
}

SyntaxNodePtr CFamilyParser::ParseIfOrWhile() {
  const SourcePos pos = Pos();
  const bool isIf = IsWord(u"if");
  Advance();
  SyntaxNodePtr condition = ParseParenthesized();
  SyntaxNodePtr body = ParseSingleStatement();
  if (!isIf) return Node(SyntaxKind::While, pos, {}, std::move(condition), std::move(body));
  SyntaxNodePtr elsePart;
  // An "else" belongs to the nearest "if", because the inner call gets to it first: in "if (a) if
  // (b) x; else y;" the y is attached to the test of b.
  if (AcceptWord(u"else")) elsePart = ParseSingleStatement();
  return Node(SyntaxKind::If, pos, {}, std::move(condition), std::move(body), std::move(elsePart));
}

SyntaxNodePtr CFamilyParser::ParseDoWhile() {
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr body = ParseSingleStatement();
  ExpectWord(u"while");
  SyntaxNodePtr condition = ParseParenthesized();
  // JScript accepts a do-while without ";" even on the same line.
  if (IsJScript())
    AcceptSymbol(u";");
  else
    ExpectStatementEnd();
  // The children are body, then condition, in source order; a While node has them the other way
  // round.
  return Node(SyntaxKind::DoWhile, pos, {}, std::move(body), std::move(condition));
}

SyntaxNodePtr CFamilyParser::ParseFor() {
  const SourcePos pos = Pos();
  Advance();
  ExpectSymbol(u"(");

  // Initialisation: declarations or expressions; JScript "var x in o" / "x in o" make a for-in.
  SyntaxNodePtr init = Node(SyntaxKind::Block, Pos());
  const SourcePos initPos = Pos();
  if (IsJScript() && IsWord(u"var")) {
    ParseJsVarList(*init);
    // A for-in takes exactly one variable without a value. A JScript VarDecl has a child only when
    // "=" was given, so a count of 0 means there is no initial value. Anything else goes on to the
    // ";" test below and fails there if "in" is still the current token.
    if (IsWord(u"in") && init->Count() == 1 && init->Child(0)->Count() == 0) {
      Advance();
      SyntaxNodePtr variable(init->Child(0));  // the init block is dropped
      SyntaxNodePtr collection = ParseExpression();
      ExpectSymbol(u")");
      return Node(SyntaxKind::ForIn, pos, {}, std::move(variable), std::move(collection),
                  ParseSingleStatement());
    }
  } else if (!IsJScript() && AtCppDeclaration()) {
    // Not being at the top level, this cannot become a function definition, so the result is
    // always false and can be ignored. The ";" is left for the check below.
    ParseCppDeclaration(*init, /*topLevel=*/false);
  } else if (!IsSymbol(u";")) {
    do {
      SyntaxNodePtr expression = ParseExpression();
      // MatchBinary treats "in" as an ordinary operator, so "k in o" arrives as one Binary node.
      // It is a for-in header only if it is the first expression and ")" follows directly; "for (k
      // in o; ...)" stays a counting loop with a test as its initialisation.
      if (IsJScript() && IsSymbol(u")") && init->Count() == 0 &&
          expression->Kind() == SyntaxKind::Binary && expression->Text() == u"in") {
        Advance();
        // The "in" expression is dropped; its operands become the loop's.
        return Node(SyntaxKind::ForIn, pos, {}, SyntaxNodePtr(expression->Child(0)),
                    SyntaxNodePtr(expression->Child(1)), ParseSingleStatement());
      }
      Attach(*init, ExpressionStatement(std::move(expression)));
    } while (AcceptSymbol(u","));
  }
  ExpectSymbol(u";");
  // A part that is left out becomes an Empty node, so a ForC always has its four children in the
  // same places: initialisation, condition, step, body. "for (;;)" gives three Empty nodes and the
  // body.
  if (init->Count() == 0) init = Node(SyntaxKind::Empty, initPos);

  SyntaxNodePtr condition = IsSymbol(u";") ? Node(SyntaxKind::Empty, Pos()) : ParseExpression();
  ExpectSymbol(u";");

  SyntaxNodePtr step = Node(SyntaxKind::Block, Pos());
  if (!IsSymbol(u")")) {
    do {
      Attach(*step, ExpressionStatement(ParseExpression()));
    } while (AcceptSymbol(u","));
  } else {
    step = Node(SyntaxKind::Empty, Pos());
  }
  ExpectSymbol(u")");

  SyntaxNodePtr loop = Node(SyntaxKind::ForC, pos, {}, Unwrap(std::move(init)),
                            std::move(condition), Unwrap(std::move(step)));
  Attach(*loop, ParseSingleStatement());
  return loop;
}

// The result is a Case node marked "switch". Its first child is the tested value, followed by one
// child per branch; a branch holds its labels first and the Block of its statements last.
SyntaxNodePtr CFamilyParser::ParseSwitch() {
  SyntaxNodePtr switchNode = Node(SyntaxKind::Case, Pos(), u"switch");
  Advance();
  Attach(*switchNode, ParseParenthesized());
  ExpectSymbol(u"{");

  // A branch collects the labels in front of its statements ("case 1: case 2: ...").
  SyntaxNodePtr branch;
  SyntaxNodePtr body;
  // Moving branch leaves it null, and the loop relies on that to know that a new branch must be
  // started. The body has to be attached last, after all the labels.
  const auto finishBranch = [&] {
    if (!branch) return;
    Attach(*branch, std::move(body));
    Attach(*switchNode, std::move(branch));
  };
  while (!AcceptSymbol(u"}")) {
    const SourcePos pos = Pos();
    if (IsWord(u"case") || IsWord(u"default")) {
      const bool isDefault = IsWord(u"default");
      // "case 1: case 2: a; case 3: b;" gives two branches, {1, 2} and {3}, as a label joins the
      // open branch while its body is still empty. "default" never shares: "case 1: default: a;"
      // gives a branch for 1 with an empty body and then a CaseElse holding a.
      if (branch && (body->Count() > 0 || isDefault || branch->Kind() == SyntaxKind::CaseElse))
        finishBranch();
      if (!branch) {
        branch = Node(isDefault ? SyntaxKind::CaseElse : SyntaxKind::CaseBranch, pos);
        body = Node(SyntaxKind::Block, pos);
      }
      Advance();
      if (!isDefault) Attach(*branch, ParseExpression());
      ExpectSymbol(u":");
    } else if (AtEnd()) {
      FailExpected(QStringLiteral("'}'"));
    } else if (!branch) {
      FailExpected(QStringLiteral("'case'"));
    } else {
      ParseStatementInto(*body, /*topLevel=*/false);
    }
  }
  // A branch is closed by the next label or, for the last one, here. For "switch (a) {}" there is
  // no branch and nothing happens.
  finishBranch();
  return switchNode;
}

SyntaxNodePtr CFamilyParser::ParseTry() {
  SyntaxNodePtr tryNode = Node(SyntaxKind::Try, Pos());
  Advance();
  Attach(*tryNode, ParseBlock());
  // "catch (e)", "catch (Exception e)" or "catch (...)": the last name is the variable.
  const auto catchName = [this] {
    // Stays empty for "catch {" and "catch (...)". Each word overwrites the one before, so
    // "Exception e" leaves e. A token that is neither a word nor "." fails, which also ends the
    // loop when the text runs out.
    QStringView name;
    if (AcceptSymbol(u"(")) {
      while (!AcceptSymbol(u")")) {
        if (Tok().kind == TokenKind::Word)
          name = Tok().text;
        else if (!IsSymbol(u"."))
          FailExpected(QStringLiteral("')'"));
        Advance();
      }
    }
    return name;
  };
  ParseTryHandlers(
      *tryNode, u"catch", catchName, [this](SourcePos, bool) { return ParseBlock(); },
      QStringLiteral("'catch' or 'finally'"));
  return tryNode;
}

// ---- declarations

bool CFamilyParser::AtCppDeclaration() {
  // Two words in a row, the second not reserved, make a declaration; whether the first names a
  // known type is not asked. "Foo bar" is therefore a declaration, "foo(bar)" a call and "a * b" a
  // multiplication. The type is always a single word.
  if (!IsIdentifier()) return false;
  const Token& next = Peek();
  return next.kind == TokenKind::Word && !IsReserved(next.text);
}

bool CFamilyParser::ParseCppDeclaration(SyntaxNode& parent, bool topLevel) {
  const SourcePos typePos = Pos();
  const QStringView typeName = ExpectIdentifier();
  SourcePos namePos = Pos();
  QStringView name = ExpectIdentifier();
  // Inside a block or a for header "Type Name(" is not accepted as a function: the "(" is left
  // over and the caller's check for the terminator fails.
  if (topLevel && IsSymbol(u"(")) {
    Attach(parent, ParseCppFunction(typeName, name, typePos));
    return true;
  }
  for (;;) {
    SyntaxNodePtr decl = Node(SyntaxKind::VarDecl, namePos, name);
    // Each name gets a TypeRef of its own, since the node is moved into its declaration: in "int
    // a, b[2]" only b has an array type.
    SyntaxNodePtr type = Node(SyntaxKind::TypeRef, typePos, typeName);
    if (IsSymbol(u"[")) {
      // All dimensions go into one "array" node, with the element type as the last child: "int
      // c[3][4]" gives the children 3, 4, int. "c[]" adds no size, leaving int alone.
      SyntaxNodePtr array = Node(SyntaxKind::TypeRef, Pos(), u"array");
      while (AcceptSymbol(u"[")) {
        if (!IsSymbol(u"]")) Attach(*array, ParseExpression());
        ExpectSymbol(u"]");
      }
      Attach(*array, std::move(type));
      type = std::move(array);
    }
    Attach(*decl, std::move(type));
    if (AcceptSymbol(u"=")) Attach(*decl, ParseExpression());
    Attach(parent, std::move(decl));
    if (!AcceptSymbol(u",")) return false;
    namePos = Pos();
    name = ExpectIdentifier();
  }
}

void CFamilyParser::ParseCppConst(SyntaxNode& parent) {
  Advance();  // "const"
  const SourcePos typePos = Pos();
  // The type is read once, but the lambda makes a new TypeRef each time it is called, so that
  // declarators do not share a node.
  const QStringView typeName = ExpectIdentifier();
  do {
    Attach(parent,
           ParseConstDeclarator([&] { return Node(SyntaxKind::TypeRef, typePos, typeName); }));
  } while (AcceptSymbol(u","));
}

// The children are the parameters, then the return type (left out for a procedure), then the
// block. ParseWrappedProgram builds the same shape by hand, so a change here has to be made there
// as well. The comparison with "void" is case-sensitive.
SyntaxNodePtr CFamilyParser::ParseCppFunction(QStringView typeName, QStringView name,
                                              SourcePos pos) {
  const bool isProcedure = typeName == u"void";
  SyntaxNodePtr routine =
      Node(isProcedure ? SyntaxKind::Procedure : SyntaxKind::Function, pos, name);
  Advance();  // "("
  ParseListUntil(*routine, u")", [this] { return ParseCppParameter(); });
  if (!isProcedure) Attach(*routine, Node(SyntaxKind::TypeRef, pos, typeName));
  Attach(*routine, ParseBlock());
  return routine;
}

SyntaxNodePtr CFamilyParser::ParseCppParameter() {
  // [const] [Type] [&] name [= default]
  SyntaxKind kind = AcceptWord(u"const") ? SyntaxKind::ConstParam : SyntaxKind::Param;
  const SourcePos firstPos = Pos();
  const QStringView first = ExpectIdentifier();
  // A "&" overrides "const": "const Type& x" becomes a VarParam.
  if (AcceptSymbol(u"&")) kind = SyntaxKind::VarParam;
  SyntaxNodePtr param;
  // Only now is it clear what the first word was. If another identifier follows, the first was the
  // type; if not, it was the name and the parameter has no type. In that case a default value is
  // the first child and not the second.
  if (IsIdentifier()) {
    const SourcePos namePos = Pos();
    param = Node(kind, namePos, ExpectIdentifier());
    Attach(*param, Node(SyntaxKind::TypeRef, firstPos, first));
  } else {
    param = Node(kind, firstPos, first);
  }
  if (AcceptSymbol(u"=")) Attach(*param, ParseExpression());
  return param;
}

void CFamilyParser::ParseJsVarList(SyntaxNode& parent) {
  Advance();  // "var"
  do {
    // Taken before the call below, because ExpectIdentifier moves past the name and arguments may
    // be evaluated in either order.
    const SourcePos pos = Pos();
    SyntaxNodePtr decl = Node(SyntaxKind::VarDecl, pos, ExpectIdentifier());
    if (AcceptSymbol(u"=")) Attach(*decl, ParseExpression());
    Attach(parent, std::move(decl));
  } while (AcceptSymbol(u","));
}

SyntaxNodePtr CFamilyParser::ParseJsFunction() {
  const SourcePos pos = Pos();
  Advance();  // "function"
  // Serves both the statement and the expression form; without a name the node gets an empty one.
  SyntaxNodePtr function =
      Node(SyntaxKind::Function, pos, IsIdentifier() ? ExpectIdentifier() : QStringView());
  ExpectSymbol(u"(");
  ParseListUntil(*function, u")", [this] {
    const SourcePos paramPos = Pos();
    return Node(SyntaxKind::Param, paramPos, ExpectIdentifier());
  });
  Attach(*function, ParseBlock());
  return function;
}

// ---- expressions

SyntaxNodePtr CFamilyParser::ParseExpression() {
  // Every nested expression, such as a right-hand side or a branch of "?:", comes back through
  // here, so this guard counts the depth of expressions as ParseStatementInto's does for
  // statements.
  NestingGuard guard(*this);
  SyntaxNodePtr target = ParseConditional();
  const SourcePos pos = Pos();
  // The list serves both flavors, though ">>>=" is only in JScript's operator table. The right
  // side is read by recursion, which groups from the right: "a = b = 1" is a = (b = 1).
  const std::optional<QStringView> op = MatchOperator(
      {u"=", u"+=", u"-=", u"*=", u"/=", u"%=", u"&=", u"|=", u"^=", u"<<=", u">>=", u">>>="});
  if (!op) return target;
  Advance();
  return Node(SyntaxKind::Assign, pos, *op, std::move(target), ParseExpression());
}

SyntaxNodePtr CFamilyParser::ParseConditional() {
  // 1 is the lowest level MatchBinary hands out, so this reads a complete binary expression.
  SyntaxNodePtr condition = ParseBinary(1);
  const SourcePos pos = Pos();
  if (!AcceptSymbol(u"?")) return condition;
  // Both branches are full expressions. "a ? b : c ? d : e" therefore nests in the last branch,
  // and "a ? b : c = 1" puts the assignment there too.
  SyntaxNodePtr thenValue = ParseExpression();
  ExpectSymbol(u":");
  return Node(SyntaxKind::Conditional, pos, {}, std::move(condition), std::move(thenValue),
              ParseExpression());
}

// The levels follow C: a higher number binds tighter, so "a | b == c" is a | (b == c), with 3
// against 6. They run from the 1 that ParseConditional starts with to 10, just below the prefix
// operators.
std::optional<ParserBase::BinaryOperator> CFamilyParser::MatchBinary() const {
  const bool js = IsJScript();
  if (auto op = MatchOperator({u"||"})) return BinaryOperator{*op, 1};
  if (auto op = MatchOperator({u"&&"})) return BinaryOperator{*op, 2};
  if (auto op = MatchOperator({u"|"})) return BinaryOperator{*op, 3};
  if (auto op = MatchOperator({u"^"})) return BinaryOperator{*op, 4};
  if (auto op = MatchOperator({u"&"})) return BinaryOperator{*op, 5};
  if (auto op = js ? MatchOperator({u"==", u"!=", u"===", u"!=="}) : MatchOperator({u"==", u"!="}))
    return BinaryOperator{*op, 6};
  // In C++Script "in" and "instanceof" are not operators and stay usable as names.
  if (auto op = js ? MatchOperator({u"<", u">", u"<=", u">=", u"in", u"instanceof"})
                   : MatchOperator({u"<", u">", u"<=", u">="}))
    return BinaryOperator{*op, 7};
  if (auto op = js ? MatchOperator({u"<<", u">>", u">>>"}) : MatchOperator({u"<<", u">>"}))
    return BinaryOperator{*op, 8};
  if (auto op = MatchOperator({u"+", u"-"})) return BinaryOperator{*op, 9};
  if (auto op = MatchOperator({u"*", u"/", u"%"})) return BinaryOperator{*op, 10};
  return std::nullopt;
}

std::optional<ParserBase::PrefixOperator> CFamilyParser::MatchPrefix() const {
  const auto op =
      IsJScript()
          ? MatchOperator({u"!", u"-", u"+", u"~", u"++", u"--", u"typeof", u"void", u"delete"})
          : MatchOperator({u"!", u"-", u"+", u"~", u"++", u"--", u"delete"});
  // Above every binary level, so "-a * b" is (-a) * b. Suffixes are read in ParsePrimary and bind
  // tighter still: "-a[0]" negates the element. "new" is missing from the lists because ParseNew
  // handles it.
  if (op) return PrefixOperator{*op, 11};
  return std::nullopt;
}

// Reads one operand without its suffixes. FailExpected does not return, which is why nothing
// follows it at the end.
SyntaxNodePtr CFamilyParser::ParseOperand() {
  const SourcePos pos = Pos();
  if (SyntaxNodePtr literal = ParseLiteralOrReference()) return literal;
  if (IsSymbol(u"(")) return ParseParenthesized();
  if (IsSymbol(u"[")) {
    SyntaxNodePtr array = Node(SyntaxKind::ArrayLiteral, pos);
    ParseExpressionList(*array, u"]");
    return array;
  }
  if (IsWord(u"new")) return ParseNew();
  if (IsJScript() && IsWord(u"function")) return ParseJsFunction();
  if (IsIdentifier()) return ParseIdentNode();
  FailExpected(QStringLiteral("expression"));
}

SyntaxNodePtr CFamilyParser::ParsePrimary() {
  SyntaxNodePtr operand = ParsePostfixChain(ParseOperand(), true);
  // A line break before "++" ends a JScript statement: "a\n++b" is "a; ++b".
  while ((IsSymbol(u"++") || IsSymbol(u"--")) && !(IsJScript() && Tok().newlineBefore)) {
    const SourcePos opPos = Pos();
    const QStringView op = Tok().text;
    Advance();
    operand = Node(SyntaxKind::Postfix, opPos, op, std::move(operand));
  }
  return operand;
}

SyntaxNodePtr CFamilyParser::ParseNew() {
  // "new Name.Name(args)": the constructor call binds to "new"; later suffixes apply to the result.
  const SourcePos pos = Pos();
  Advance();
  SyntaxNodePtr target = ParseIdentNode();
  // "new A.B(1).c" takes A.B and the argument list into the "new" node; ".c" is left for the
  // suffix chain in ParsePrimary. The position is saved before AcceptSymbol consumes the ".", so
  // each Member node points at its own dot.
  for (SourcePos memberPos = Pos(); AcceptSymbol(u"."); memberPos = Pos())
    target = Node(SyntaxKind::Member, memberPos, ExpectAnyWord(), std::move(target));
  if (IsSymbol(u"(")) target = ParseCall(std::move(target));
  return Node(SyntaxKind::Unary, pos, u"new", std::move(target));
}

}  // namespace

ParseResult ParseCppScript(const QString& text, const ParseOptions& options) {
  return CFamilyParser(text, options, Flavor::Cpp).Run();
}

ParseResult ParseJScript(const QString& text, const ParseOptions& options) {
  return CFamilyParser(text, options, Flavor::JScript).Run();
}

// The text must start with CppWrapping's prefix, and suffixStart is the offset at which the suffix
// begins, since ParseWrappedProgram takes fixed offsets from both. With the prefix quoted there,
// 37 characters long, the expression "a+b" gives a suffixStart of 40 and a main block at 44.
std::optional<ParseResult> ParseCppWrapped(const QString& text, int suffixStart,
                                           const ParseOptions& options) {
  return CFamilyParser(text, options, Flavor::Cpp).RunWrapped(suffixStart);
}

// The same contract with JScriptWrapping: the text has to end with the suffix, since nothing but
// the end may follow the function.
std::optional<ParseResult> ParseJScriptWrapped(const QString& text, int suffixStart,
                                               const ParseOptions& options) {
  return CFamilyParser(text, options, Flavor::JScript).RunWrapped(suffixStart);
}

}  // namespace zarvel::script
