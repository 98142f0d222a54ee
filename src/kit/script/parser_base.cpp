#include "kit/script/parser_base.h"

#include <QStringBuilder>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include <pthread.h>

namespace zarvel::script {

namespace {

// Stack that must stay free below the deepest nesting level: the syntax error is built and thrown
// from there and unwinds through every level, and the levels themselves call into the lexer.
constexpr std::uintptr_t kStackReserve = 48 * 1024;

// The lowest address this thread's stack may grow down to, or 0 when it cannot be told.
std::uintptr_t StackLowEnd() {
  thread_local const std::uintptr_t lowEnd = [] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return std::uintptr_t{0};
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &low, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<std::uintptr_t>(low) : std::uintptr_t{0};
  }();
  return lowEnd;
}

// Hosts call from worker threads with small stacks (128 KB and less), where the nesting limit
// alone would let a script exhaust the stack: nesting ends where the stack would run short.
bool StackNearlyFull() {
  const std::uintptr_t lowEnd = StackLowEnd();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return lowEnd != 0 && here < lowEnd + kStackReserve;
}

}  // namespace

ParserBase::ParserBase(const QString& text, const LexerDialect& dialect,
                       const ParseOptions& options, bool caseSensitiveKeywords)
    : FTree(std::make_unique<SyntaxTree>(text)),
      FLexer(FTree->Source(), dialect, options.extendedCharset),
      FCaseSensitive(caseSensitiveKeywords) {}

ParseResult ParserBase::Run() {
  try {
    Advance();
    FTree->SetRoot(ParseProgram().get());
  } catch (const detail::SyntaxErrorSignal& signal) {
    return ParseResult(signal.error);
  }
  FTree->KeepAll(FLexer.TakeDecodedTexts());
  return ParseResult(std::move(FTree));
}

std::optional<ParseResult> ParserBase::RunWrapped(int suffixStart) {
  try {
    SyntaxNodePtr program = ParseWrappedProgram(suffixStart);
    if (!program) return std::nullopt;
    FTree->SetRoot(program.get());
  } catch (const detail::SyntaxErrorSignal& signal) {
    // Raised while reading the text from the first token read on: the whole parse meets the same
    // error at the same place, since the wrapping before that token cannot fail.
    return ParseResult(signal.error);
  }
  FTree->KeepAll(FLexer.TakeDecodedTexts());
  return ParseResult(std::move(FTree));
}

void ParserBase::StartAt(int offset) {
  FLexer.Seek(offset);
  FPeek.reset();
  Advance();
}

// ---- token cursor

const Token& ParserBase::Peek() {
  if (!FPeek) FLexer.Next(FPeek.emplace());
  return *FPeek;
}

void ParserBase::Advance() {
  if (FPeek) {
    FTok = *FPeek;
    FPeek.reset();
  } else {
    FLexer.Next(FTok);
  }
  if (FTok.kind == TokenKind::Invalid) FailAt(FTok.offset, FTok.message.toString());
}

bool ParserBase::IsAnyWord(std::initializer_list<QStringView> words) const {
  for (QStringView word : words)
    if (IsWord(word)) return true;
  return false;
}

bool ParserBase::AcceptSymbol(QStringView symbol) {
  if (!IsSymbol(symbol)) return false;
  Advance();
  return true;
}

bool ParserBase::AcceptWord(QStringView word) {
  if (!IsWord(word)) return false;
  Advance();
  return true;
}

void ParserBase::ExpectSymbol(QStringView symbol) {
  if (!AcceptSymbol(symbol)) FailExpected(u'\'' % symbol % u'\'');
}

void ParserBase::ExpectWord(QStringView word) {
  if (!AcceptWord(word)) FailExpected(u'\'' % word % u'\'');
}

bool ParserBase::IsIdentifier() const {
  return FTok.kind == TokenKind::Word && !IsReserved(FTok.text);
}

QStringView ParserBase::ExpectIdentifier() {
  if (!IsIdentifier()) FailExpected(QStringLiteral("identifier"));
  const QStringView name = FTok.text;
  Advance();
  return name;
}

SyntaxNodePtr ParserBase::ParseIdentNode() {
  const SourcePos pos = Pos();
  return Node(SyntaxKind::Ident, pos, ExpectIdentifier());
}

QStringView ParserBase::ExpectAnyWord() {
  if (FTok.kind != TokenKind::Word) FailExpected(QStringLiteral("identifier"));
  const QStringView name = FTok.text;
  Advance();
  return name;
}

QStringView ParserBase::ExpectDottedName() {
  const QStringView first = ExpectIdentifier();
  if (!IsSymbol(u".")) return first;
  QString name = first.toString();
  while (AcceptSymbol(u".")) {
    name += u'.';
    name += ExpectAnyWord();
  }
  return Keep(std::move(name));
}

ParserBase::CursorState ParserBase::SaveCursor() const {
  return CursorState{FTok, FPeek, FLexer.Offset()};
}

void ParserBase::RestoreCursor(const CursorState& state) {
  FTok = state.tok;
  FPeek = state.peek;
  FLexer.Seek(state.lexerOffset);
}

// ---- errors

void ParserBase::Fail(const QString& message) const { FailAt(FTok.offset, message); }

void ParserBase::FailAt(int offset, const QString& message) const {
  throw detail::SyntaxErrorSignal{SyntaxError{FLexer.PositionOf(offset), message}};
}

void ParserBase::FailExpected(const QString& what) const {
  QString found;
  switch (FTok.kind) {
    case TokenKind::End: found = QStringLiteral("end of script"); break;
    case TokenKind::Newline: found = QStringLiteral("end of line"); break;
    case TokenKind::String: found = QStringLiteral("string"); break;
    case TokenKind::FieldRef: found = QStringLiteral("field reference"); break;
    case TokenKind::Directive: found = u'#' % FTok.text; break;
    default: found = u'\'' % FTok.text % u'\''; break;
  }
  Fail(u"Expected " % what % u" but found " % found);
}

ParserBase::NestingGuard::NestingGuard(ParserBase& parser) : FParser(parser) {
  if (++FParser.FDepth > MaxNestingDepth || StackNearlyFull()) {
    --FParser.FDepth;  // the destructor does not run when the constructor throws
    FParser.Fail(QStringLiteral("Nesting too deep"));
  }
}

// ---- nodes

SyntaxNodePtr ParserBase::Node(SyntaxKind kind, SourcePos pos, QStringView text) const {
  return SyntaxNodePtr(FTree->NewNode(kind, pos, text));
}

void ParserBase::Attach(SyntaxNode& parent, SyntaxNodePtr child) const {
  if (child->Height() + 1 > MaxTreeHeight)
    throw detail::SyntaxErrorSignal{SyntaxError{child->Pos(), QStringLiteral("Nesting too deep")}};
  FTree->Add(parent, child.get());
}

SyntaxNodePtr ParserBase::Node(SyntaxKind kind, SourcePos pos, QStringView text, SyntaxNodePtr a,
                               SyntaxNodePtr b, SyntaxNodePtr c) const {
  SyntaxNodePtr node = Node(kind, pos, text);
  for (SyntaxNodePtr* child : {&a, &b, &c})
    if (*child) Attach(*node, std::move(*child));
  return node;
}

SyntaxNodePtr ParserBase::Clone(const SyntaxNode& node) const {
  // Types are a few nodes deep (array of array of ...), bounded by the nesting limit.
  SyntaxNodePtr copy = Node(node.Kind(), node.Pos(), node.Text());
  copy->CopyValueFrom(node);
  for (int i = 0; i < node.Count(); ++i) FTree->Add(*copy, Clone(*node.Child(i)).get());
  return copy;
}

SyntaxNodePtr ParserBase::Unwrap(SyntaxNodePtr block) {
  // The block itself is dropped; its memory goes with the tree.
  if (block->Count() != 1) return block;
  return SyntaxNodePtr(block->Child(0));
}

void ParserBase::SetNumberValue(SyntaxNode& node) const {
  if (FTok.integral)
    node.SetIntegerValue(FTok.integerValue);
  else
    node.SetRealValue(FTok.realValue);
}

// ---- expressions

SyntaxNodePtr ParserBase::ParseExpression() {
  NestingGuard guard(*this);
  return ParseBinary(1);
}

const std::optional<ParserBase::BinaryOperator>& ParserBase::BinaryAtToken() {
  // A token is known by its place and kind: the text at a place always lexes the same way.
  if (FBinaryOffset != FTok.offset || FBinaryKind != FTok.kind) {
    FBinary = MatchBinary();
    FBinaryOffset = FTok.offset;
    FBinaryKind = FTok.kind;
  }
  return FBinary;
}

SyntaxNodePtr ParserBase::ParseBinary(int minPrecedence) {
  SyntaxNodePtr left = ParseUnary();
  for (;;) {
    const std::optional<BinaryOperator> op = BinaryAtToken();
    if (!op || op->precedence < minPrecedence) return left;
    const SourcePos pos = Pos();
    Advance();
    // Recursion here is bounded by the number of precedence levels; a chain of one level is a loop.
    SyntaxNodePtr right = ParseBinary(op->precedence + 1);
    left = Node(SyntaxKind::Binary, pos, op->text, std::move(left), std::move(right));
  }
}

SyntaxNodePtr ParserBase::ParseUnary() {
  const std::optional<PrefixOperator> op = MatchPrefix();
  if (!op) return ParsePrimary();
  NestingGuard guard(*this);
  const SourcePos pos = Pos();
  Advance();
  return Node(SyntaxKind::Unary, pos, op->text, ParseBinary(op->precedence));
}

SyntaxNodePtr ParserBase::ParseLiteralOrReference(bool quoteStrings) {
  const SourcePos pos = Pos();
  if (quoteStrings && FTok.quoteCommentOffset >= 0) {
    // What the plain token stream took for a comment is a string where an operand is expected.
    FPeek.reset();
    FLexer.ReadSingleQuotedString(FTok, FTok.quoteCommentOffset);
    if (FTok.kind == TokenKind::Invalid) FailAt(FTok.offset, FTok.message.toString());
    SyntaxNodePtr node = Node(SyntaxKind::String, FLexer.PositionOf(FTok.offset));
    node->SetStringValue(FTok.stringValue);
    Advance();
    return node;
  }
  switch (FTok.kind) {
    case TokenKind::Number: {
      SyntaxNodePtr node = Node(SyntaxKind::Number, pos, FTok.text);
      SetNumberValue(*node);
      Advance();
      return node;
    }
    case TokenKind::String: {
      SyntaxNodePtr node = Node(SyntaxKind::String, pos, FTok.text);
      node->SetStringValue(FTok.stringValue);
      Advance();
      return node;
    }
    case TokenKind::Symbol:
      if (FTok.text.startsWith(u'<')) {
        // "<" where an operand is expected opens a field reference; the plain token stream may
        // have read it as "<", "<>", "<=" or "<<".
        FPeek.reset();
        FLexer.ReadFieldReference(FTok, FTok.offset);
        if (FTok.kind == TokenKind::Invalid) FailAt(FTok.offset, FTok.message.toString());
        SyntaxNodePtr node = Node(SyntaxKind::FieldRef, pos, FTok.text);
        Advance();
        return node;
      }
      return nullptr;
    default: return nullptr;
  }
}

SyntaxNodePtr ParserBase::ParsePostfixChain(SyntaxNodePtr operand, bool bracketIndex) {
  for (;;) {
    const SourcePos pos = Pos();
    if (AcceptSymbol(u".")) {
      operand = Node(SyntaxKind::Member, pos, ExpectAnyWord(), std::move(operand));
    } else if (bracketIndex && IsSymbol(u"[")) {
      SyntaxNodePtr index = Node(SyntaxKind::Index, pos);
      Attach(*index, std::move(operand));
      ParseExpressionList(*index, u"]");
      if (index->Count() < 2) FailAt(FTok.offset, QStringLiteral("Expected index"));
      operand = std::move(index);
    } else if (IsSymbol(u"(")) {
      operand = ParseCall(std::move(operand));
    } else {
      return operand;
    }
  }
}

void ParserBase::ParseExpressionList(SyntaxNode& target, QStringView close) {
  Advance();  // the opener
  ParseListUntil(target, close, [this] { return ParseExpression(); });
}

SyntaxNodePtr ParserBase::ParseCall(SyntaxNodePtr callee) {
  SyntaxNodePtr call = Node(SyntaxKind::Call, Pos());
  Attach(*call, std::move(callee));
  ParseExpressionList(*call, u")");
  return call;
}

SyntaxNodePtr ParserBase::ParseParenthesized() {
  ExpectSymbol(u"(");
  SyntaxNodePtr inner = ParseExpression();
  ExpectSymbol(u")");
  return inner;
}

SyntaxNodePtr ParserBase::ParseRangeOrExpression(QStringView rangeMark) {
  SyntaxNodePtr low = ParseExpression();
  const SourcePos pos = Pos();
  const bool isWord = rangeMark.front().isLetter();
  if (!(isWord ? AcceptWord(rangeMark) : AcceptSymbol(rangeMark))) return low;
  return Node(SyntaxKind::Range, pos, {}, std::move(low), ParseExpression());
}

// ---- statement shapes

SyntaxNodePtr ParserBase::WithValueIf(bool valueFollows, SyntaxNodePtr node) {
  if (valueFollows) Attach(*node, ParseExpression());
  return node;
}

SyntaxNodePtr ParserBase::ParseUnitList() {
  SyntaxNodePtr uses = Node(SyntaxKind::Uses, Pos());
  Advance();  // the keyword
  do {
    const SourcePos pos = Pos();
    SyntaxNodePtr unit = Node(SyntaxKind::String, pos);
    if (FTok.kind == TokenKind::String) {
      unit->SetStringValue(FTok.stringValue);
      Advance();
    } else {
      unit->SetStringValue(ExpectDottedName());
    }
    Attach(*uses, std::move(unit));
  } while (AcceptSymbol(u","));
  return uses;
}

std::optional<QStringView> ParserBase::MatchOperator(
    std::initializer_list<QStringView> table) const {
  // Word operators (in lower case) match words, the others symbols; the first character and the
  // length sort out almost every entry.
  const bool word = FTok.kind == TokenKind::Word;
  if (!word && FTok.kind != TokenKind::Symbol) return std::nullopt;
  const QStringView text = FTok.text;
  char16_t first = text.front().unicode();
  if (word && !FCaseSensitive && first >= u'A' && first <= u'Z')
    first = static_cast<char16_t>(first + 32);
  for (QStringView op : table) {
    const char16_t opFirst = op.front().unicode();
    if (opFirst != first || op.size() != text.size() ||
        (opFirst >= u'a' && opFirst <= u'z') != word)
      continue;
    if (word ? EqualsKeyword(text, op, !FCaseSensitive)
             : std::equal(op.begin(), op.end(), text.begin()))
      return op;
  }
  return std::nullopt;
}

ReservedWords::ReservedWords(std::initializer_list<std::u16string_view> words, bool caseSensitive)
    : FCaseSensitive(caseSensitive) {
  for (std::u16string_view word : words) {
    assert(!word.empty() && word.size() <= kMaxLength);
    FByLength[word.size()].push_back(word);
  }
}

bool ReservedWords::Contains(QStringView word) const {
  if (word.isEmpty() || static_cast<std::size_t>(word.size()) > kMaxLength) return false;
  for (std::u16string_view reserved : FByLength[static_cast<std::size_t>(word.size())])
    if (EqualsKeyword(word, QStringView(reserved.data(), static_cast<qsizetype>(reserved.size())),
                      !FCaseSensitive))
      return true;
  return false;
}

}  // namespace zarvel::script
