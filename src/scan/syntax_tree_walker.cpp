#include "scan/syntax_tree_walker.h"

#include "scan/bracket_text.h"
#include "xml/xml_item.h"

#include <string_view>
#include <vector>

namespace zarvel {

namespace {

using namespace std::string_view_literals;

// The "string" element of a reference group starting at child `index` of `parent`, or null.
const TfrxXMLItem* ReferenceGroupString(const TfrxXMLItem& parent, int index) {
  const TfrxXMLItem* node = parent.GetItems(index);
  if (node->NameUtf8() != "node"sv || index + 1 >= parent.Count())
    return nullptr;
  const TfrxXMLItem* expr = parent.GetItems(index + 1);
  if (expr->NameUtf8() != "expr"sv || expr->Count() != 1 || expr->GetItems(0)->NameUtf8() != "string"sv)
    return nullptr;
  if (node->GetProp(QStringLiteral("text")) != u"Get")
    return nullptr;
  return expr->GetItems(0);
}

bool NoteReference(const TfrxXMLItem& string, ScanActions& actions) {
  const QString literal = string.GetProp(QStringLiteral("text"));
  qsizetype begin = 0;
  qsizetype end = literal.size();
  while (begin < end && literal[begin] == u'\'')
    ++begin;
  while (end > begin && literal[end - 1] == u'\'')
    --end;
  const FieldReference reference = SplitFieldReference(QStringView(literal).sliced(begin, end - begin));
  if (!reference.IsComplete())
    return false;
  return actions.NoteFieldUse(reference.FieldName, reference.DataSetName, reference.DataSetName);
}

}  // namespace

bool WalkSyntaxTree(const TfrxXMLItem& element, ScanActions& actions) {
  struct Level {
    const TfrxXMLItem* Element;
    int NextChild;
  };
  bool outcome = false;
  std::vector<Level> levels{{&element, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.NextChild >= level.Element->Count()) {
      levels.pop_back();
      continue;
    }
    const TfrxXMLItem& parent = *level.Element;
    const int index = level.NextChild++;
    if (const TfrxXMLItem* string = ReferenceGroupString(parent, index)) {
      const bool recorded = NoteReference(*string, actions);
      if (levels.size() == 1)
        outcome = recorded;
      levels.pop_back();
      continue;
    }
    const TfrxXMLItem* child = parent.GetItems(index);
    if (child->Count() > 0)
      levels.push_back({child, 0});
  }
  return outcome;
}

}  // namespace zarvel
