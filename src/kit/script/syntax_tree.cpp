/*
 * Stores syntax trees in memory that only grows: nodes and child lists are carved one after
 * another from a block inside the tree object, then from larger heap blocks chained through their
 * headers. Nothing is released singly; the tree's destructor frees the whole chain. Nodes hold
 * views, not copies, so decoded or joined texts must first be handed to the tree, which keeps them
 * as long as the nodes. Subtrees have to be complete before they are linked, because heights are
 * computed at that moment.
 */
#include "kit/script/syntax_tree.h"

#include <QStringBuilder>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace zarvel::script {

// The XML view builds its element names by calling this for each value from 0 to ArrayLiteral, so
// a new kind needs a case here and must stand before ArrayLiteral in the enum. The empty result is
// left for values outside the enum.
QString SyntaxKindName(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::Program: return QStringLiteral("program");
    case SyntaxKind::Uses: return QStringLiteral("uses");
    case SyntaxKind::Directive: return QStringLiteral("directive");
    case SyntaxKind::Procedure: return QStringLiteral("procedure");
    case SyntaxKind::Function: return QStringLiteral("function");
    case SyntaxKind::Param: return QStringLiteral("param");
    case SyntaxKind::VarParam: return QStringLiteral("varparam");
    case SyntaxKind::ConstParam: return QStringLiteral("constparam");
    case SyntaxKind::TypeRef: return QStringLiteral("type");
    case SyntaxKind::VarDecl: return QStringLiteral("var");
    case SyntaxKind::ConstDecl: return QStringLiteral("const");
    case SyntaxKind::Block: return QStringLiteral("block");
    case SyntaxKind::ExprStatement: return QStringLiteral("exprstmt");
    case SyntaxKind::Assign: return QStringLiteral("assign");
    case SyntaxKind::If: return QStringLiteral("if");
    case SyntaxKind::Case: return QStringLiteral("case");
    case SyntaxKind::CaseBranch: return QStringLiteral("branch");
    case SyntaxKind::CaseIs: return QStringLiteral("caseis");
    case SyntaxKind::CaseElse: return QStringLiteral("caseelse");
    case SyntaxKind::While: return QStringLiteral("while");
    case SyntaxKind::Until: return QStringLiteral("until");
    case SyntaxKind::DoWhile: return QStringLiteral("dowhile");
    case SyntaxKind::Repeat: return QStringLiteral("repeat");
    case SyntaxKind::Loop: return QStringLiteral("loop");
    case SyntaxKind::ForTo: return QStringLiteral("for");
    case SyntaxKind::ForC: return QStringLiteral("cfor");
    case SyntaxKind::ForIn: return QStringLiteral("forin");
    case SyntaxKind::Try: return QStringLiteral("try");
    case SyntaxKind::Except: return QStringLiteral("except");
    case SyntaxKind::Finally: return QStringLiteral("finally");
    case SyntaxKind::With: return QStringLiteral("with");
    case SyntaxKind::Break: return QStringLiteral("break");
    case SyntaxKind::Continue: return QStringLiteral("continue");
    case SyntaxKind::Exit: return QStringLiteral("exit");
    case SyntaxKind::Return: return QStringLiteral("return");
    case SyntaxKind::Raise: return QStringLiteral("raise");
    case SyntaxKind::Empty: return QStringLiteral("empty");
    case SyntaxKind::Ident: return QStringLiteral("ident");
    case SyntaxKind::Number: return QStringLiteral("number");
    case SyntaxKind::String: return QStringLiteral("string");
    case SyntaxKind::FieldRef: return QStringLiteral("fieldref");
    case SyntaxKind::Binary: return QStringLiteral("binary");
    case SyntaxKind::Unary: return QStringLiteral("unary");
    case SyntaxKind::Postfix: return QStringLiteral("postfix");
    case SyntaxKind::Conditional: return QStringLiteral("conditional");
    case SyntaxKind::Call: return QStringLiteral("call");
    case SyntaxKind::Index: return QStringLiteral("index");
    case SyntaxKind::Member: return QStringLiteral("member");
    case SyntaxKind::Range: return QStringLiteral("range");
    case SyntaxKind::ArrayLiteral: return QStringLiteral("array");
  }
  return QString();
}

// A text is copied into a QString of its own here, so the result may outlive the tree, unlike the
// view from StringValue.
QVariant SyntaxNode::Value() const {
  switch (FValueType) {
    case ValueType::None: return QVariant();
    case ValueType::Integer: return QVariant(FIntegerValue);
    case ValueType::Real: return QVariant(FRealValue);
    case ValueType::Text: return QVariant(FStringValue.toString());
  }
  return QVariant();
}

// Only the view is stored: its characters must live as long as the node, for instance in the
// source text or in a text given to Keep.
void SyntaxNode::SetStringValue(QStringView value) {
  FValueType = ValueType::Text;
  FStringValue = value;
}

void SyntaxNode::SetIntegerValue(qlonglong value) {
  FValueType = ValueType::Integer;
  FIntegerValue = value;
}

void SyntaxNode::SetRealValue(double value) {
  FValueType = ValueType::Real;
  FRealValue = value;
}

// The three values share a union, so the type tag decides which member may be read. A text is
// passed on as a view, and both nodes then depend on the same characters.
void SyntaxNode::CopyValueFrom(const SyntaxNode& other) {
  switch (other.FValueType) {
    case ValueType::None: FValueType = ValueType::None; break;
    case ValueType::Integer: SetIntegerValue(other.FIntegerValue); break;
    case ValueType::Real: SetRealValue(other.FRealValue); break;
    case ValueType::Text: SetStringValue(other.FStringValue); break;
  }
}

SyntaxNode* SyntaxNode::Child(int index) const {
  assert(index >= 0 && index < Count());
  return FChildren[index];
}

// Looks at direct children only, in order, and does not descend.
SyntaxNode* SyntaxNode::FindChild(SyntaxKind kind) const {
  for (int i = 0; i < FCount; ++i)
    if (FChildren[i]->Kind() == kind) return FChildren[i];
  return nullptr;
}

// A block of node memory: this header, then the bytes nodes are carved from.
struct SyntaxTree::Block {
  // Null in the block allocated first, which ends the destructor's walk.
  Block* previous;
};

namespace {

// The header takes a full alignment unit, more than its one pointer may need, so that the bytes
// after it are as strictly aligned as the start malloc returns.
constexpr std::size_t kBlockHeaderSize = alignof(std::max_align_t);
static_assert(sizeof(SyntaxTree::Block) <= kBlockHeaderSize);

// Whole scripts grow the blocks after the first one up to the largest size.
constexpr std::size_t kSecondBlockSize = std::size_t{8} << 10;
constexpr std::size_t kLargestBlockSize = std::size_t{256} << 10;

}  // namespace

// The cursor starts inside the tree object itself, so small trees need no heap block for their
// nodes. As nodes then lie within the object, it must stay at its address.
SyntaxTree::SyntaxTree(QString source)
    : FSource(std::move(source)),
      FNext(FFirstBlock),
      FEnd(FFirstBlock + kFirstBlockSize),
      FNextBlockSize(kSecondBlockSize) {}

SyntaxTree::~SyntaxTree() {
  while (FBlocks) {
    // Read before the free, since the link lies in the memory being released.
    Block* previous = FBlocks->previous;
    std::free(FBlocks);
    FBlocks = previous;
  }
}

void* SyntaxTree::Allocate(std::size_t size) {
  // Rounds up to a multiple of the alignment, which keeps FNext aligned for the next request: with
  // an alignment of 16, 40 becomes 48 and 48 stays 48.
  size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (static_cast<std::size_t>(FEnd - FNext) < size) {
    // A request larger than the planned block, such as a very long child list, gets a block of
    // exactly its size. What remained of the current block is not used again.
    const std::size_t bytes = std::max(FNextBlockSize, size);
    char* memory = static_cast<char*>(std::malloc(kBlockHeaderSize + bytes));
    if (!memory) throw std::bad_alloc();
    FBlocks = new (memory) Block{FBlocks};
    FNext = memory + kBlockHeaderSize;
    FEnd = FNext + bytes;
    // Block sizes run 8, 16, 32, 64, 128 and 256 KB, then stay at 256 KB.
    FNextBlockSize = std::min(FNextBlockSize * 2, kLargestBlockSize);
  }
  void* result = FNext;
  FNext += size;
  return result;
}

SyntaxNode* SyntaxTree::NewNode(SyntaxKind kind, SourcePos pos, QStringView text) {
  static_assert(std::is_trivially_destructible_v<SyntaxNode>, "nodes are freed with their blocks");
  return new (Allocate(sizeof(SyntaxNode))) SyntaxNode(kind, pos, text);
}

void SyntaxTree::Add(SyntaxNode& parent, SyntaxNode* child) {
  assert(child);
  // Capacity goes 0, 2, 4, 8 and so on; a leaf never allocates a list.
  if (parent.FCount == parent.FCapacity) {
    // The old list stays behind in the block: lists only grow, so at most half the list memory is
    // left unused.
    const int capacity = parent.FCapacity ? parent.FCapacity * 2 : 2;
    auto** children = static_cast<SyntaxNode**>(
        Allocate(sizeof(SyntaxNode*) * static_cast<std::size_t>(capacity)));
    std::copy_n(parent.FChildren, parent.FCount, children);
    parent.FChildren = children;
    parent.FCapacity = capacity;
  }
  parent.FChildren[parent.FCount++] = child;
  // The child's height is read once, here. Adding to the child later would leave this parent and
  // its ancestors with too small a height. A new parent given a leaf has height 2, and a further
  // child of height 3 makes it 4.
  parent.FHeight = std::max(parent.FHeight, child->FHeight + 1);
}

QStringView SyntaxTree::Keep(QString text) {
  // Moving a QString keeps its characters where they are, so earlier views stay valid.
  FTexts.push_back(std::move(text));
  return FTexts.back();
}

// Views taken of these texts before the call stay valid, as in Keep; the caller's vector is left
// empty.
void SyntaxTree::KeepAll(std::vector<QString>&& texts) {
  for (QString& text : texts) FTexts.push_back(std::move(text));
  texts.clear();
}

namespace {

void DumpInto(const SyntaxNode& node, QString& out) {
  out += u'(' % SyntaxKindName(node.Kind());
  // A string prints its quotes even when empty, as (string ''), whereas other kinds leave out an
  // empty text.
  if (node.Kind() == SyntaxKind::String)
    out += u" '" % node.StringValue() % u'\'';
  else if (!node.Text().isEmpty())
    out += u' ' % node.Text();
  for (int i = 0; i < node.Count(); ++i) {
    out += u' ';
    DumpInto(*node.Child(i), out);
  }
  out += u')';
}

}  // namespace

QString DumpSyntaxTree(const SyntaxNode& node) {
  QString out;
  DumpInto(node, out);
  return out;
}

}  // namespace zarvel::script
