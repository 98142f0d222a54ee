#include "kit/script/syntax_tree.h"

#include <QStringBuilder>

#include <cassert>
#include <utility>

namespace zarvel::script {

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

SyntaxNode::SyntaxNode(SyntaxKind kind, SourcePos pos, QString text)
    : FKind(kind), FPos(pos), FText(std::move(text)) {}

SyntaxNode::~SyntaxNode() {
  // Detach the whole subtree into a work list so each node is destroyed childless.
  std::vector<std::unique_ptr<SyntaxNode>> pending = std::move(FChildren);
  while (!pending.empty()) {
    std::unique_ptr<SyntaxNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildren)
      pending.push_back(std::move(child));
    node->FChildren.clear();
  }
}

SyntaxNode* SyntaxNode::Child(int index) const {
  assert(index >= 0 && index < Count());
  return FChildren[static_cast<std::size_t>(index)].get();
}

SyntaxNode* SyntaxNode::FindChild(SyntaxKind kind) const {
  for (const auto& child : FChildren)
    if (child->Kind() == kind)
      return child.get();
  return nullptr;
}

void SyntaxNode::Add(std::unique_ptr<SyntaxNode> child) {
  assert(child);
  FHeight = std::max(FHeight, child->FHeight + 1);
  FChildren.push_back(std::move(child));
}

std::vector<std::unique_ptr<SyntaxNode>> SyntaxNode::TakeChildren() {
  std::vector<std::unique_ptr<SyntaxNode>> taken = std::move(FChildren);
  FChildren.clear();
  FHeight = 1;
  return taken;
}

namespace {

void DumpInto(const SyntaxNode& node, QString& out) {
  out += u'(' % SyntaxKindName(node.Kind());
  if (node.Kind() == SyntaxKind::String)
    out += u" '" % node.Value().toString() % u'\'';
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
