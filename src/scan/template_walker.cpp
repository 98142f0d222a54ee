#include "scan/template_walker.h"

#include "scan/bracket_text.h"
#include "xml/xml_item.h"

#include <string_view>
#include <vector>

namespace zarvel {

namespace {

using namespace std::string_view_literals;

// The element-name rules, applied when neither DataField nor TagStr recorded anything. Names are
// compared exactly, letter case included; outcomes are not used.
void ApplyElementRule(const TfrxXMLItem& object, ScanActions& actions) {
  const std::string_view name = object.NameUtf8();
  if (name == "TfrxMemoView"sv || name == "TfrxSysMemoView"sv) {
    if (object.GetProp(QStringLiteral("AllowExpressions")) != u"False")
      ScanBracketedText(object.GetProp(QStringLiteral("Text")), actions);
  } else if (name == "TfrxBarCodeView"sv || name == "TfrxCheckBoxView"sv) {
    ScanBracketedText(object.GetProp(QStringLiteral("Text")), actions);
    actions.CheckExpressionReferences(object.GetProp(QStringLiteral("Expression")));
  } else if (name == "TfrxGroupHeader"sv) {
    const QString condition = object.GetProp(QStringLiteral("Condition"));
    const FieldReference reference = SplitFieldReference(condition);
    if (reference.IsComplete())
      actions.NoteFieldUse(reference.FieldName, reference.DataSetName, reference.DataSetName);
    else
      actions.CheckExpressionReferences(condition);
  } else if (name == "TfrxFDQuery"sv || name == "TfrxFDTable"sv || name == "TfrxADOQuery"sv ||
             name == "TfrxADOTable"sv) {
    actions.AddNativeDataSetName(object.GetProp(QStringLiteral("UserName")));
  }
}

void ScanObject(const TfrxXMLItem& object, ScanActions& actions) {
  bool recorded = false;
  const QString dataField = object.GetProp(QStringLiteral("DataField"));
  if (!dataField.isEmpty())
    recorded = actions.NoteFieldUse(dataField, object.GetProp(QStringLiteral("DataSet")),
                                    object.GetProp(QStringLiteral("DataSetName")));
  if (!recorded)
    recorded = ScanBracketedText(object.GetProp(QStringLiteral("TagStr")), actions);
  if (!recorded)
    ApplyElementRule(object, actions);
}

}  // namespace

void WalkTemplateObjects(const TfrxXMLItem& element, ScanActions& actions) {
  struct Level {
    const TfrxXMLItem* Element;
    int NextChild;
  };
  std::vector<Level> levels{{&element, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.NextChild >= level.Element->Count()) {
      levels.pop_back();
      continue;
    }
    const TfrxXMLItem* child = level.Element->GetItems(level.NextChild++);
    ScanObject(*child, actions);
    if (child->Count() > 0)
      levels.push_back({child, 0});
  }
}

bool ScanBracketedText(QStringView text, ScanActions& actions) {
  bool outcome = false;
  if (text.isEmpty())
    return outcome;
  const qsizetype last = text.size() - 1;
  qsizetype position = 0;
  for (;;) {
    // Stops on the next "[", or on the last character when none is left.
    while (position < last && text[position] != u'[')
      ++position;
    const std::optional<BracketMatch> bracket = MatchBracket(text, position);
    if (!bracket)
      break;
    position = bracket->End + 1;
    outcome = ScanBracketContent(bracket->Content, actions);
  }
  return outcome;
}

bool ScanBracketContent(QStringView content, ScanActions& actions) {
  const FieldReference reference = SplitFieldReference(content);
  if (reference.IsComplete())
    return actions.NoteFieldUse(reference.FieldName, reference.DataSetName, reference.DataSetName);
  return actions.CheckExpressionReferences(content.toString());
}

}  // namespace zarvel
