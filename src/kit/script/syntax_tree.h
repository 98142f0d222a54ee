#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarvel::script {

// A place in the script text: 1-based line and column (columns count UTF-16 code units; a tab is
// one column). Line breaks are CR LF, CR or LF.
struct SourcePos {
  int line = 0;
  int column = 0;
  friend bool operator==(const SourcePos&, const SourcePos&) = default;
};

// The grammar constructs of the four script languages, shared by all of them. Each kind fixes the
// meaning of a node's `Text`, `Value` and children; optional children are told apart by their
// kind, so no placeholder nodes are needed except `Empty` in a C-style for loop.
enum class SyntaxKind {
  // --- units and declarations
  Program,     // children: top-level items in source order (Uses, Directive, declarations,
               // routines, statements); the statements among them are the main program
  Uses,        // children: String nodes naming the units (PascalScript uses, BasicScript imports)
  Directive,   // C++Script "#name rest": Text = name ("include", "define", ...), Value = rest
  Procedure,   // a routine without result. Text = name; children: parameters, then local
               // declarations and routines, then the body Block (absent for a forward declaration)
  Function,    // a routine with a result: as Procedure, with an optional TypeRef for the result
               // type right after the parameters; Text is empty for a JScript function expression
  Param,       // by-value parameter. Text = name; children: optional TypeRef, optional default
  VarParam,    // by-reference parameter (var, out, ByRef); children as Param
  ConstParam,  // const parameter; children as Param
  TypeRef,     // Text = type name as written (dotted names joined by "."), or "array" with the
               // dimensions (expressions or Range nodes) followed by the element TypeRef when the
               // element type is given; an open array has no dimensions
  VarDecl,     // Text = name; children: optional TypeRef, optional initial value expression
  ConstDecl,   // Text = name; children: optional TypeRef, value expression

  // --- statements
  Block,  // children: statements (and local declarations in C++Script, JScript, BasicScript)
  ExprStatement,  // one child: an expression evaluated for its effect (usually a call)
  Assign,         // Text = operator (":=", "=", "+=", ...); children: target, value. Also an
                  // expression in C++Script and JScript
  If,             // children: condition, then-statement, optional else-statement
  Case,           // case/switch/select case. Text = "case", "switch" or "select"; children: the
                  // selector, then CaseBranch and CaseElse nodes in source order (a switch falls
                  // through them in this order; elsewhere CaseElse comes last)
  CaseBranch,     // children: labels (expressions, Range, CaseIs), then the body statement last
  CaseIs,    // BasicScript "Case Is > 5": Text = comparison operator; child: the compared value
  CaseElse,  // one child: the body statement
  While,     // children: condition, body. Runs while the condition holds, tested first
  Until,     // children: condition, body. Runs until the condition holds, tested first
  DoWhile,   // children: body, condition. Tested after each run, repeats while it holds
  Repeat,    // children: body, condition. Tested after each run, repeats until it holds
  Loop,      // child: body. Runs until left by break/exit
  ForTo,     // Text = "to" or "downto"; children: counter, start, end, optional step, body
  ForC,      // C-style for: children: init, condition, step (each possibly Empty), body
  ForIn,     // children: variable (Ident or VarDecl), collection, body
  Try,       // children: body Block, optional Except, optional Finally
  Except,    // Text = exception variable name or empty; child: handler Block
  Finally,   // child: Block
  With,      // children: object expressions, then the body statement last
  Break,
  Continue,  // Text = the loop kind continued in BasicScript ("for", "do", ...), else empty
  Exit,      // Text = what is left in BasicScript ("sub", "for", ...); optional child: result
  Return,    // optional child: returned value
  Raise,     // raise/throw; optional child: the raised object
  Empty,     // an omitted part of a C-style for loop

  // --- expressions
  Ident,        // Text = name as written
  Number,       // Text = literal as written; Value = qlonglong or double
  String,       // Value = the text after decoding escapes, doubled quotes and character codes
  FieldRef,     // a reference in angle brackets; Text = the content between "<" and ">"
  Binary,       // Text = operator (word operators in lower case); children: left, right
  Unary,        // prefix operator: Text = operator ("-", "not", "new", "++", ...); child: operand
  Postfix,      // "++" or "--" after the operand: Text = operator; child: operand
  Conditional,  // c ? a : b: children: condition, then-value, else-value
  Call,         // children: callee, arguments...
  Index,        // children: object, indices...
  Member,       // Text = member name; child: object
  Range,        // lo..hi in sets and case labels, "a To b" in BasicScript; children: lo, hi
  ArrayLiteral  // [a, b, 1..3]: children: elements
};

// The lower-case name of a kind: the XML element it is written as (except FieldRef, which the XML
// view writes as the reference group) and the head of its DumpSyntaxTree form.
QString SyntaxKindName(SyntaxKind kind);

class SyntaxTree;

// One node of a syntax tree. Nodes live in their tree's memory and go with it; texts are views into
// the parsed text or into texts the tree keeps, so building a node allocates nothing of its own.
// The tree is built bottom-up: a child is complete when it is added, so every node's height is
// known as soon as it is built.
class SyntaxNode {
public:
  SyntaxNode(const SyntaxNode&) = delete;
  SyntaxNode& operator=(const SyntaxNode&) = delete;

  SyntaxKind Kind() const { return FKind; }
  SourcePos Pos() const { return FPos; }
  // See SyntaxKind; a view that lives as long as the tree.
  QStringView Text() const { return FText; }
  // A Number's value (qlonglong or double), a String's text after decoding escapes, doubled quotes
  // and character codes, a Directive's rest of line; invalid for other nodes.
  QVariant Value() const;
  // The text of a String or Directive value without conversion; empty for other nodes.
  QStringView StringValue() const {
    return FValueType == ValueType::Text ? FStringValue : QStringView();
  }
  void SetStringValue(QStringView value);
  void SetIntegerValue(qlonglong value);
  void SetRealValue(double value);
  void CopyValueFrom(const SyntaxNode& other);

  int Count() const { return FCount; }
  // Child at a 0-based index; an index outside 0..Count()-1 is the caller's error (asserted).
  SyntaxNode* Child(int index) const;
  // The first child of that kind, or null.
  SyntaxNode* FindChild(SyntaxKind kind) const;
  // Number of nodes on the longest path down from this node, itself included (a leaf has 1).
  int Height() const { return FHeight; }

private:
  friend class SyntaxTree;
  enum class ValueType : std::uint8_t { None, Integer, Real, Text };

  SyntaxNode(SyntaxKind kind, SourcePos pos, QStringView text)
      : FKind(kind), FPos(pos), FText(text) {}

  SyntaxKind FKind;
  ValueType FValueType = ValueType::None;
  int FHeight = 1;
  SourcePos FPos;
  QStringView FText;
  union {
    qlonglong FIntegerValue = 0;
    double FRealValue;
    QStringView FStringValue;
  };
  SyntaxNode** FChildren = nullptr;
  int FCount = 0;
  int FCapacity = 0;
};

// The nodes of one parse and the memory they live in: the parsed text, which node texts view, the
// texts made while parsing (decoded literals, joined names), and blocks of node memory freed
// together with the tree. A parser creates the nodes and links them; readers get const nodes.
class SyntaxTree {
public:
  explicit SyntaxTree(QString source);
  ~SyntaxTree();
  SyntaxTree(const SyntaxTree&) = delete;
  SyntaxTree& operator=(const SyntaxTree&) = delete;

  // The parsed text; node texts view it.
  const QString& Source() const { return FSource; }
  // The root (a Program node once a parse is complete); null before it is set.
  const SyntaxNode* Root() const { return FRoot; }
  void SetRoot(SyntaxNode* root) { FRoot = root; }

  // A new childless node. `text` must live as long as the tree: a view into the parsed text, a
  // literal, or a text the tree keeps.
  SyntaxNode* NewNode(SyntaxKind kind, SourcePos pos, QStringView text = {});
  // Appends a complete subtree to `parent`.
  void Add(SyntaxNode& parent, SyntaxNode* child);
  // Keeps `text` for the tree's lifetime and returns a view of it.
  QStringView Keep(QString text);
  void KeepAll(std::vector<QString>&& texts);

  struct Block;

private:
  void* Allocate(std::size_t size);

  // A wrapped expression's nodes fit the first block, which is part of the tree itself.
  static constexpr std::size_t kFirstBlockSize = std::size_t{3} << 10;

  QString FSource;
  SyntaxNode* FRoot = nullptr;
  std::vector<QString> FTexts;
  Block* FBlocks =
      nullptr;  // the allocated blocks: the last one first, each holding the one before
  char* FNext;
  char* FEnd;
  std::size_t FNextBlockSize;
  alignas(std::max_align_t) char FFirstBlock[kFirstBlockSize];
};

// A handle on a node being built: the tree owns the node, but the handle moves like a unique
// owner (a moved-from handle is null), which is how the parsers hand subtrees on.
class SyntaxNodePtr {
public:
  SyntaxNodePtr() = default;
  SyntaxNodePtr(std::nullptr_t) {}
  explicit SyntaxNodePtr(SyntaxNode* node) : FNode(node) {}
  SyntaxNodePtr(SyntaxNodePtr&& other) noexcept : FNode(std::exchange(other.FNode, nullptr)) {}
  SyntaxNodePtr& operator=(SyntaxNodePtr&& other) noexcept {
    FNode = std::exchange(other.FNode, nullptr);
    return *this;
  }
  SyntaxNodePtr(const SyntaxNodePtr&) = delete;
  SyntaxNodePtr& operator=(const SyntaxNodePtr&) = delete;

  SyntaxNode* get() const { return FNode; }
  SyntaxNode* operator->() const { return FNode; }
  SyntaxNode& operator*() const { return *FNode; }
  explicit operator bool() const { return FNode != nullptr; }

private:
  SyntaxNode* FNode = nullptr;
};

// A compact one-line view of a subtree for diagnostics and tests: "(kind text child...)", where
// text is the node's Text (a String shows its value in single quotes, a Number its spelling), e.g.
// "(binary + (ident a) (binary * (ident b) (ident c)))". Positions are left out. Recurses as deep
// as the tree is tall.
QString DumpSyntaxTree(const SyntaxNode& node);

}  // namespace zarvel::script
