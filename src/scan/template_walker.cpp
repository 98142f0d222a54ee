/*
 * Walks a template's objects and passes the field uses and expressions in their attributes to a
 * ScanActions. ScanObject tries DataField, then bracketed text in TagStr, then the rule for the
 * element's name, and stops at the first of the two attributes that records something. Bracketed
 * text is cut into contents, each either a plain field reference or an expression. Native data set
 * names are reported as their elements are met, so file order affects how later uses are treated.
 */
#include "scan/template_walker.h"

#include "scan/bracket_text.h"
#include "xml/xml_item.h"

#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace zarvel {

namespace {

using namespace std::string_view_literals;

// The attributes the object rules read, found in one pass over an element's attribute text. Each
// value is unescaped only when a rule reads it, in the rules' order, as GetProp would be asked.
enum Attribute {
  DataField,
  DataSet,
  DataSetName,
  TagStr,
  AllowExpressions,
  Text,
  Expression,
  Condition,
  UserName
};
// Must keep the order of Attribute, whose values index the results in Get.
constexpr std::string_view kAttributeNames[] = {"DataField",  "DataSet",          "DataSetName",
                                                "TagStr",     "AllowExpressions", "Text",
                                                "Expression", "Condition",        "UserName"};

class ObjectAttributes {
public:
  explicit ObjectAttributes(const TfrxXMLItem& object) {
    object.FindPropsUtf8(kAttributeNames, FValues);
  }
  QString Get(Attribute attribute) const {
    return TfrxXMLItem::UnescapedPropValue(FValues[attribute]);
  }

private:
  std::optional<std::string_view> FValues[std::size(kAttributeNames)];
};

// The element-name rules, applied when neither DataField nor TagStr recorded anything. Names are
// compared exactly, letter case included; outcomes are not used.
void ApplyElementRule(std::string_view name, const ObjectAttributes& attributes,
                      ScanActions& actions) {
  if (name == "TfrxMemoView"sv || name == "TfrxSysMemoView"sv) {
    // Only the exact text "False" switches the scan off; any other value lets it run.
    if (attributes.Get(AllowExpressions) != u"False")
      ScanBracketedText(attributes.Get(Text), actions);
  } else if (name == "TfrxBarCodeView"sv || name == "TfrxCheckBoxView"sv) {
    ScanBracketedText(attributes.Get(Text), actions);
    actions.CheckExpressionReferences(attributes.Get(Expression));
  } else if (name == "TfrxGroupHeader"sv) {
    // The condition holds no brackets to strip: Customers."Name" is noted directly, while a text
    // that does not split completely is scanned as an expression.
    const QString condition = attributes.Get(Condition);
    const FieldReference reference = SplitFieldReference(condition);
    if (reference.IsComplete())
      actions.NoteFieldUse(reference.FieldName, reference.DataSetName, reference.DataSetName);
    else
      actions.CheckExpressionReferences(condition);
  } else if (name == "TfrxFDQuery"sv || name == "TfrxFDTable"sv || name == "TfrxADOQuery"sv ||
             name == "TfrxADOTable"sv) {
    actions.AddNativeDataSetName(attributes.Get(UserName));
  }
}

void ScanObject(const TfrxXMLItem& object, ScanActions& actions) {
  const ObjectAttributes attributes(object);
  // Stays false when the use was already known, so a repeated DataField still lets TagStr and the
  // element rule run.
  bool recorded = false;
  const QString dataField = attributes.Get(DataField);
  if (!dataField.isEmpty())
    recorded =
        actions.NoteFieldUse(dataField, attributes.Get(DataSet), attributes.Get(DataSetName));
  if (!recorded) recorded = ScanBracketedText(attributes.Get(TagStr), actions);
  if (!recorded) ApplyElementRule(object.NameUtf8(), attributes, actions);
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
    // `level` may dangle after this push; the next round fetches it again.
    if (child->Count() > 0) levels.push_back({child, 0});
  }
}

bool ScanBracketedText(QStringView text, ScanActions& actions) {
  bool outcome = false;
  if (text.isEmpty()) return outcome;
  const qsizetype last = text.size() - 1;
  qsizetype position = 0;
  for (;;) {
    // Stops on the next "[", or on the last character when none is left.
    while (position < last && text[position] != u'[') ++position;
    const std::optional<BracketMatch> bracket = MatchBracket(text, position);
    if (!bracket) break;
    // In [A."x"] [B."y"] the first match ends at 6, so the search resumes at 7 and stops at 8.
    // After a bracket that closes the text, position is one past the end, and the loop ends when
    // MatchBracket finds nothing there.
    position = bracket->End + 1;
    // Overwrites the earlier result: a new field followed by an already known one gives false.
    outcome = ScanBracketContent(bracket->Content, actions);
  }
  return outcome;
}

bool ScanBracketContent(QStringView content, ScanActions& actions) {
  // Customers."Name" splits completely, while SUM(<a."b">) does not end in a double quote and goes
  // on as an expression.
  const FieldReference reference = SplitFieldReference(content);
  if (reference.IsComplete())
    return actions.NoteFieldUse(reference.FieldName, reference.DataSetName, reference.DataSetName);
  return actions.CheckExpressionReferences(content.toString());
}

}  // namespace zarvel
