#include "scan/syntax_tree_walker.h"

#include "recording_actions.h"
#include "xml/xml_item.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using testing::RecordingActions;

// Builders for syntax trees written the way the script engine writes them.
TfrxXMLItem* Element(TfrxXMLItem* parent, const char* name, const QString& text = {}) {
  TfrxXMLItem* item = parent->Add(QString::fromUtf8(name));
  if (!text.isNull())
    item->SetProp(QStringLiteral("text"), text);
  return item;
}

// <dsgn><node text="Get"/><expr><string text="LITERAL"/></expr></dsgn>
TfrxXMLItem* ReferenceGroup(TfrxXMLItem* parent, const QString& literal) {
  TfrxXMLItem* group = Element(parent, "dsgn");
  Element(group, "node", QStringLiteral("Get"));
  Element(Element(group, "expr"), "string", literal);
  return group;
}

struct Tree {
  TfrxXMLItem Root;
  Tree() { Root.SetName(QStringLiteral("program")); }
};

// A reference group anywhere in the tree reaches NoteFieldUse with the data set name twice.
TEST(WalkSyntaxTree, FindsReferenceGroupsAtAnyDepth) {
  Tree tree;
  TfrxXMLItem* statement = Element(Element(&tree.Root, "function"), "if");
  ReferenceGroup(Element(statement, "expr"), QStringLiteral("'Orders.\"Total\"'"));
  ReferenceGroup(Element(&tree.Root, "call"), QStringLiteral("'Заказы.\"Сумма\"'"));
  RecordingActions actions;
  WalkSyntaxTree(tree.Root, actions);
  EXPECT_EQ(actions.Calls, QStringList({"use Total|Orders|Orders", "use Сумма|Заказы|Заказы"}));
}

// Every single quote at either end of the literal goes, not one per side.
TEST(WalkSyntaxTree, StripsAllQuotesAtBothEnds) {
  const struct {
    const char16_t* Literal;
    QStringList Expected;
  } cases[] = {
      {u"'Orders.\"Total\"'", {"use Total|Orders|Orders"}},
      {u"'''Orders.\"Total\"''", {"use Total|Orders|Orders"}},
      {u"Orders.\"Total\"", {"use Total|Orders|Orders"}},
      {u"'Orders.\"It's\"'", {"use It's|Orders|Orders"}},
      {u"'Orders.\"Total\" '", {}},
      {u"''", {}},
      {u"'plain text'", {}},
  };
  for (const auto& c : cases) {
    Tree tree;
    ReferenceGroup(Element(&tree.Root, "expr"), QString::fromUtf16(c.Literal));
    RecordingActions actions;
    WalkSyntaxTree(tree.Root, actions);
    EXPECT_EQ(actions.Calls, c.Expected) << QString::fromUtf16(c.Literal).toStdString();
  }
}

// Shapes that are not a reference group: other call names, wrong sibling, not exactly one string.
TEST(WalkSyntaxTree, IgnoresOtherShapes) {
  Tree tree;
  TfrxXMLItem* lowerCase = Element(&tree.Root, "dsgn");
  Element(lowerCase, "node", QStringLiteral("get"));
  Element(Element(lowerCase, "expr"), "string", QStringLiteral("'A.\"a\"'"));
  TfrxXMLItem* otherCall = Element(&tree.Root, "dsgn");
  Element(otherCall, "node", QStringLiteral("GetValue"));
  Element(Element(otherCall, "expr"), "string", QStringLiteral("'B.\"b\"'"));
  TfrxXMLItem* twoArguments = Element(&tree.Root, "dsgn");
  Element(twoArguments, "node", QStringLiteral("Get"));
  TfrxXMLItem* arguments = Element(twoArguments, "expr");
  Element(arguments, "string", QStringLiteral("'C.\"c\"'"));
  Element(arguments, "number", QStringLiteral("1"));
  TfrxXMLItem* numberArgument = Element(&tree.Root, "dsgn");
  Element(numberArgument, "node", QStringLiteral("Get"));
  Element(Element(numberArgument, "expr"), "number", QStringLiteral("'D.\"d\"'"));
  Element(Element(&tree.Root, "dsgn"), "node", QStringLiteral("Get"));  // no sibling after it
  TfrxXMLItem* stringAlone = Element(&tree.Root, "expr");
  Element(stringAlone, "string", QStringLiteral("'E.\"e\"'"));
  RecordingActions actions;
  EXPECT_FALSE(WalkSyntaxTree(tree.Root, actions));
  EXPECT_TRUE(actions.Calls.isEmpty()) << actions.Calls.join(u'\n').toStdString();
}

// A group ends the walk of its own element, even when its text is no reference; the walk goes on
// one level up with the group's later siblings.
TEST(WalkSyntaxTree, StopsAfterAGroup) {
  Tree tree;
  TfrxXMLItem* block = Element(&tree.Root, "block");
  TfrxXMLItem* first = Element(block, "dsgn");
  Element(first, "node", QStringLiteral("Get"));
  Element(Element(first, "expr"), "string", QStringLiteral("'not a reference'"));
  ReferenceGroup(first, QStringLiteral("'Hidden.\"x\"'"));  // after the group inside the same element
  ReferenceGroup(block, QStringLiteral("'Next.\"y\"'"));    // a later sibling of the group's element
  RecordingActions actions;
  WalkSyntaxTree(tree.Root, actions);
  EXPECT_EQ(actions.Calls, QStringList({"use y|Next|Next"}));
}

// Only a group that is a direct child of the walked element gives the outcome.
TEST(WalkSyntaxTree, OutcomeOnlyFromDirectChildren) {
  Tree nested;
  ReferenceGroup(Element(&nested.Root, "expr"), QStringLiteral("'Orders.\"Total\"'"));
  RecordingActions actions;
  EXPECT_FALSE(WalkSyntaxTree(nested.Root, actions));
  EXPECT_EQ(actions.Calls.size(), 1);

  Tree direct;
  TfrxXMLItem* group = ReferenceGroup(&direct.Root, QStringLiteral("'Orders.\"Total\"'"));
  EXPECT_TRUE(WalkSyntaxTree(*group, actions));
  actions.Recorded = [](const QString&, const QString&, const QString&) { return false; };
  EXPECT_FALSE(WalkSyntaxTree(*group, actions));
}

// A tree nested far deeper than a call stack allows is walked without recursion.
TEST(WalkSyntaxTree, DeepNestingIsSafe) {
  Tree tree;
  TfrxXMLItem* element = &tree.Root;
  for (int depth = 0; depth < 100000; ++depth)
    element = Element(element, "expr");
  ReferenceGroup(element, QStringLiteral("'Deep.\"Field\"'"));
  RecordingActions actions;
  WalkSyntaxTree(tree.Root, actions);
  EXPECT_EQ(actions.Calls, QStringList({"use Field|Deep|Deep"}));
}

}  // namespace
}  // namespace zarvel
