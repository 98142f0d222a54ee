#include "kit/script/syntax_xml.h"

#include "xml/xml_document.h"
#include "xml/xml_escape.h"

#include <QStringBuilder>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel::script {

namespace {

// Attribute texts are assembled directly in the stored form (escaped UTF-8 pairs separated by
// single blanks) for the fresh elements written here; a tree has thousands of them.
class AttributeText {
public:
  void Add(std::string_view name, const QString& value) {
    Start(name);
    FText += EscapeXmlValue(value).toUtf8().toStdString();
    FText += '"';
  }
  void AddPos(SourcePos pos) {
    Start("pos");
    FText += std::to_string(pos.line);
    FText += ':';
    FText += std::to_string(pos.column);
    FText += '"';
  }
  void StoreIn(TfrxXMLItem& item) const { item.SetTextUtf8(FText); }

private:
  void Start(std::string_view name) {
    if (!FText.empty()) FText += ' ';
    FText += name;
    FText += "=\"";
  }
  std::string FText;
};

std::string_view ElementName(SyntaxKind kind) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int k = 0; k <= static_cast<int>(SyntaxKind::ArrayLiteral); ++k)
      all.push_back(SyntaxKindName(static_cast<SyntaxKind>(k)).toStdString());
    return all;
  }();
  return names[static_cast<std::size_t>(kind)];
}

void SetElement(TfrxXMLItem& item, std::string_view name, const AttributeText& attributes) {
  item.SetNameUtf8(name);
  attributes.StoreIn(item);
}

QString QuotedValue(const SyntaxNode& string) { return u'\'' % string.StringValue() % u'\''; }

// The string argument when the node is a call Get('...'), else null.
const SyntaxNode* ReferenceString(const SyntaxNode& node) {
  if (node.Kind() != SyntaxKind::Call || node.Count() != 2) return nullptr;
  const SyntaxNode& callee = *node.Child(0);
  const SyntaxNode& argument = *node.Child(1);
  if (callee.Kind() != SyntaxKind::Ident || callee.Text().size() != 3 ||
      callee.Text().compare(u"Get", Qt::CaseInsensitive) != 0 ||
      argument.Kind() != SyntaxKind::String)
    return nullptr;
  return &argument;
}

void FillReferenceGroup(TfrxXMLItem& item, SourcePos groupPos, SourcePos namePos,
                        SourcePos stringPos, const QString& quotedText) {
  AttributeText group;
  group.AddPos(groupPos);
  SetElement(item, "dsgn", group);
  AttributeText name;
  name.Add("text", QStringLiteral("Get"));
  name.AddPos(namePos);
  SetElement(*item.Add(), "node", name);
  AttributeText exprAttributes;
  exprAttributes.AddPos(stringPos);
  TfrxXMLItem& expr = *item.Add();
  SetElement(expr, "expr", exprAttributes);
  AttributeText string;
  string.Add("text", quotedText);
  string.AddPos(stringPos);
  SetElement(*expr.Add(), "string", string);
}

// Writes the node's own element; returns false when its children are not written as elements
// (the reference group stands for the whole call or reference).
bool FillElement(const SyntaxNode& node, TfrxXMLItem& item) {
  if (node.Kind() == SyntaxKind::FieldRef) {
    FillReferenceGroup(item, node.Pos(), node.Pos(), node.Pos(), u'\'' % node.Text() % u'\'');
    return false;
  }
  if (const SyntaxNode* reference = ReferenceString(node)) {
    FillReferenceGroup(item, node.Pos(), node.Child(0)->Pos(), reference->Pos(),
                       QuotedValue(*reference));
    return false;
  }
  AttributeText attributes;
  const QString text =
      node.Kind() == SyntaxKind::String ? QuotedValue(node) : node.Text().toString();
  if (!text.isEmpty()) attributes.Add("text", text);
  if (node.Kind() == SyntaxKind::Directive) attributes.Add("value", node.StringValue().toString());
  attributes.AddPos(node.Pos());
  SetElement(item, ElementName(node.Kind()), attributes);
  return true;
}

}  // namespace

std::optional<QStringView> ReferenceOf(const SyntaxNode& node) {
  if (node.Kind() == SyntaxKind::FieldRef) return node.Text();
  if (const SyntaxNode* reference = ReferenceString(node)) return reference->StringValue();
  return std::nullopt;
}

bool ReferenceReadsBackUnchanged(QStringView reference) {
  // Only the six special characters are escaped, each to a numeric reference that reads back as
  // itself, and every UTF-16 unit other than a surrogate encodes and decodes alone; an ampersand
  // can start the one sequence that does not come back ("&quot;").
  return std::none_of(reference.begin(), reference.end(),
                      [](QChar c) { return c == u'&' || c.isSurrogate(); });
}

QString ReferenceLiteralAsRead(QStringView reference) {
  const QString literal = u'\'' % reference % u'\'';
  if (ReferenceReadsBackUnchanged(reference)) return literal;
  return UnescapeXmlValue(QString::fromUtf8(EscapeXmlValue(literal).toUtf8()));
}

void FillSyntaxXml(const SyntaxNode& node, TfrxXMLItem& item) {
  // A work list instead of recursion: the stack use does not grow with the tree's height.
  std::vector<std::pair<const SyntaxNode*, TfrxXMLItem*>> pending{{&node, &item}};
  std::vector<TfrxXMLItem*> children;
  while (!pending.empty()) {
    const auto [current, element] = pending.back();
    pending.pop_back();
    if (!FillElement(*current, *element)) continue;
    children.clear();
    for (int i = 0; i < current->Count(); ++i) children.push_back(element->Add());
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
