#include "kit/script/syntax_xml.h"

#include "xml/xml_document.h"

#include <QStringBuilder>

#include <utility>
#include <vector>

namespace zarvel::script {

namespace {

QString PosText(SourcePos pos) { return QString::number(pos.line) % u':' % QString::number(pos.column); }

QString QuotedValue(const SyntaxNode& string) { return u'\'' % string.Value().toString() % u'\''; }

// The reference text when the node is a field reference or a call Get('...'), else null.
const SyntaxNode* ReferenceString(const SyntaxNode& node) {
  if (node.Kind() != SyntaxKind::Call || node.Count() != 2)
    return nullptr;
  const SyntaxNode& callee = *node.Child(0);
  const SyntaxNode& argument = *node.Child(1);
  if (callee.Kind() != SyntaxKind::Ident || callee.Text().compare(u"Get", Qt::CaseInsensitive) != 0 ||
      argument.Kind() != SyntaxKind::String)
    return nullptr;
  return &argument;
}

void FillReferenceGroup(TfrxXMLItem& item, SourcePos groupPos, SourcePos namePos, SourcePos stringPos,
                        const QString& quotedText) {
  item.SetName(QStringLiteral("dsgn"));
  item.SetProp(QStringLiteral("pos"), PosText(groupPos));
  TfrxXMLItem* name = item.Add(QStringLiteral("node"));
  name->SetProp(QStringLiteral("text"), QStringLiteral("Get"));
  name->SetProp(QStringLiteral("pos"), PosText(namePos));
  TfrxXMLItem* expr = item.Add(QStringLiteral("expr"));
  expr->SetProp(QStringLiteral("pos"), PosText(stringPos));
  TfrxXMLItem* string = expr->Add(QStringLiteral("string"));
  string->SetProp(QStringLiteral("text"), quotedText);
  string->SetProp(QStringLiteral("pos"), PosText(stringPos));
}

// Writes the node's own element; returns false when its children are not written as elements
// (the reference group stands for the whole call or reference).
bool FillElement(const SyntaxNode& node, TfrxXMLItem& item) {
  if (node.Kind() == SyntaxKind::FieldRef) {
    FillReferenceGroup(item, node.Pos(), node.Pos(), node.Pos(), u'\'' % node.Text() % u'\'');
    return false;
  }
  if (const SyntaxNode* reference = ReferenceString(node)) {
    FillReferenceGroup(item, node.Pos(), node.Child(0)->Pos(), reference->Pos(), QuotedValue(*reference));
    return false;
  }
  item.SetName(SyntaxKindName(node.Kind()));
  const QString text = node.Kind() == SyntaxKind::String ? QuotedValue(node) : node.Text();
  if (!text.isEmpty())
    item.SetProp(QStringLiteral("text"), text);
  if (node.Kind() == SyntaxKind::Directive)
    item.SetProp(QStringLiteral("value"), node.Value().toString());
  item.SetProp(QStringLiteral("pos"), PosText(node.Pos()));
  return true;
}

}  // namespace

void FillSyntaxXml(const SyntaxNode& node, TfrxXMLItem& item) {
  // A work list instead of recursion: the stack use does not grow with the tree's height.
  std::vector<std::pair<const SyntaxNode*, TfrxXMLItem*>> pending{{&node, &item}};
  std::vector<TfrxXMLItem*> children;
  while (!pending.empty()) {
    const auto [current, element] = pending.back();
    pending.pop_back();
    if (!FillElement(*current, *element))
      continue;
    children.clear();
    for (int i = 0; i < current->Count(); ++i)
      children.push_back(element->Add());
    for (int i = current->Count() - 1; i >= 0; --i)
      pending.emplace_back(current->Child(i), children[static_cast<std::size_t>(i)]);
  }
}

void WriteSyntaxXml(const SyntaxNode& tree, QIODevice& stream) {
  TfrxXMLDocument document;
  FillSyntaxXml(tree, *document.Root());
  document.SaveToStream(stream);
}

}  // namespace zarvel::script
