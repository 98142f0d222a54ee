#include "scan/template_walker.h"

#include "recording_actions.h"
#include "xml/xml_item.h"
#include "xml_fixture.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using testing::LoadXml;
using testing::RecordingActions;
using testing::TemplateXml;

QStringList Walk(const QString& body, RecordingActions actions = {}) {
  const auto document = LoadXml(TemplateXml(body));
  WalkTemplateObjects(*document->Root(), actions);
  return actions.Calls;
}

// Each element rule of the object walk, with what it hands on and in which order.
TEST(WalkTemplateObjects, ElementRules) {
  const struct {
    const char* Element;
    QStringList Expected;
  } cases[] = {
      {R"(<TfrxMemoView Text="[Customers.«Name»] [Orders.«Sum»]"/>)",
       {"use Name|Customers|Customers", "use Sum|Orders|Orders"}},
      {R"(<TfrxMemoView AllowExpressions="False" Text="[Customers.«Name»]"/>)", {}},
      {R"(<TfrxMemoView AllowExpressions="false" Text="[Customers.«Name»]"/>)",
       {"use Name|Customers|Customers"}},
      {R"(<TfrxMemoView Text="Total: [IIF(&lt;Customers.«Active»&gt;, 'Y', 'N')]"/>)",
       {R"(expr IIF(<Customers."Active">, 'Y', 'N'))"}},
      {R"(<TfrxMemoView Text="[Customers.«Name»"/>)", {R"(expr Customers."Name)"}},
      {R"(<TfrxSysMemoView Text="[SUM(&lt;Orders.«Sum»&gt;)]"/>)", {R"(expr SUM(<Orders."Sum">))"}},
      {R"(<TfrxBarCodeView Text="[Item.«Code»]" Expression="&lt;Item.«Ean»&gt;"/>)",
       {"use Code|Item|Item", R"(expr <Item."Ean">)"}},
      {R"(<TfrxBarCodeView Text="12345"/>)", {"expr "}},
      {R"(<TfrxCheckBoxView Expression="&lt;Item.«Flag»&gt; = 1"/>)",
       {R"(expr <Item."Flag"> = 1)"}},
      {R"(<TfrxGroupHeader Condition="Orders.«Date»"/>)", {"use Date|Orders|Orders"}},
      {R"(<TfrxGroupHeader Condition="&lt;Orders.«Date»&gt;"/>)", {R"(expr <Orders."Date">)"}},
      {R"(<TfrxGroupHeader/>)", {"expr "}},
      {R"(<TfrxFDQuery UserName="Orders"/>)", {"native Orders"}},
      {R"(<TfrxFDTable UserName="Items"/>)", {"native Items"}},
      {R"(<TfrxADOQuery UserName="Заказы"/>)", {"native Заказы"}},
      {R"(<TfrxADOTable/>)", {"native "}},
      {R"(<tfrxmemoview Text="[Customers.«Name»]"/>)", {}},  // element names match exactly
      {R"(<TfrxPictureView Text="[Customers.«Name»]"/>)", {}},
      {R"(<TfrxPictureView DataField="Photo" DataSet="frxDBDataset1" DataSetName="Customers"/>)",
       {"use Photo|frxDBDataset1|Customers"}},
      {R"(<TfrxMasterData DataSet="frxDBDataset1" DataSetName="Customers"/>)", {}},
      {R"(<TfrxLineView TagStr="[Cust.«Id»]"/>)", {"use Id|Cust|Cust"}},
  };
  for (const auto& c : cases) {
    const QString body =
        QStringLiteral("<TfrxReport><TfrxReportPage>%1</TfrxReportPage></TfrxReport>")
            .arg(QString::fromUtf8(c.Element));
    EXPECT_EQ(Walk(body), c.Expected) << c.Element;
  }
}

// A recorded DataField ends the object's own scan (TagStr, Text), never the walk of its children.
TEST(WalkTemplateObjects, RecordedUseStopsOnlyTheObject) {
  const QString body =
      QStringLiteral(R"(<TfrxReport><TfrxMemoView DataField="Name" DataSet="frxDBDataset1"
      DataSetName="Customers" TagStr="[Tags.«A»]" Text="[Customers.«City»]">
      <TfrxMemoView Text="[Orders.«Sum»]"/></TfrxMemoView></TfrxReport>)");

  EXPECT_EQ(Walk(body), QStringList({"use Name|frxDBDataset1|Customers", "use Sum|Orders|Orders"}));

  RecordingActions nothingNew;
  nothingNew.Recorded = [](const QString&, const QString&, const QString&) { return false; };
  EXPECT_EQ(Walk(body, nothingNew),
            QStringList({"use Name|frxDBDataset1|Customers", "use A|Tags|Tags",
                         "use City|Customers|Customers", "use Sum|Orders|Orders"}));

  RecordingActions onlyTags;
  onlyTags.Recorded = [](const QString&, const QString& name, const QString&) {
    return name == u"Tags";
  };
  EXPECT_EQ(Walk(body, onlyTags), QStringList({"use Name|frxDBDataset1|Customers",
                                               "use A|Tags|Tags", "use Sum|Orders|Orders"}));
}

// The outcome of TagStr is that of its last bracket: an earlier recorded one does not stop the
// object.
TEST(WalkTemplateObjects, TagStrOutcomeIsTheLastBracket) {
  RecordingActions firstOnly;
  firstOnly.Recorded = [](const QString& field, const QString&, const QString&) {
    return field == u"A";
  };
  const QString body = QStringLiteral(
      R"(<TfrxReport><TfrxMemoView TagStr="[T.«A»] [T.«B»]" Text="[T.«C»]"/></TfrxReport>)");
  EXPECT_EQ(Walk(body, firstOnly), QStringList({"use A|T|T", "use B|T|T", "use C|T|T"}));
}

// The root is never an object: its attributes are not read by the walk. Order is depth first.
TEST(WalkTemplateObjects, RootSkippedAndDepthFirstOrder) {
  const QString body =
      QStringLiteral(R"(<TfrxReport DataField="X" DataSet="R" DataSetName="R" TagStr="[R.«T»]">
      <TfrxReportPage><TfrxMasterData><TfrxMemoView Text="[A.«1»]"/><TfrxMemoView Text="[A.«2»]"/></TfrxMasterData>
      <TfrxFooter><TfrxMemoView Text="[A.«3»]"/></TfrxFooter></TfrxReportPage>
      <TfrxReportPage><TfrxMemoView Text="[A.«4»]"/></TfrxReportPage></TfrxReport>)");
  EXPECT_EQ(Walk(body), QStringList({"use 1|A|A", "use 2|A|A", "use 3|A|A", "use 4|A|A"}));
}

// Brackets in a text: nested ones stay in the outer content, an empty one is still a bracket.
TEST(ScanBracketedText, SplitsTextIntoBrackets) {
  const struct {
    const char16_t* Text;
    QStringList Expected;
  } cases[] = {
      {u"no brackets at all", {}},
      {u"", {}},
      {u"[a[b]c] and [x.\"y\"]", {"expr a[b]c", "use y|x|x"}},
      {u"[] [Customers.\"Name\"]", {"expr ", "use Name|Customers|Customers"}},
      {u"[Customers.\"Na]me\"]", {"use Na]me|Customers|Customers"}},
      {u"'[quoted]' still counts", {"expr quoted"}},  // quotes outside a bracket hide nothing
      {u"text ends with [", {}},
      {u"[1st.\"a\"]", {"use a|1st|1st"}},  // names are checked by NoteFieldUse, not here
  };
  for (const auto& c : cases) {
    RecordingActions actions;
    ScanBracketedText(QString::fromUtf16(c.Text), actions);
    EXPECT_EQ(actions.Calls, c.Expected) << QString::fromUtf16(c.Text).toStdString();
  }
}

// The outcome is the last bracket's; an expression never counts as recorded.
TEST(ScanBracketedText, OutcomeOfTheLastBracket) {
  RecordingActions actions;
  EXPECT_TRUE(ScanBracketedText(u"[a.\"b\"]", actions));
  EXPECT_FALSE(ScanBracketedText(u"[a.\"b\"] [1 + 2]", actions));
  EXPECT_TRUE(ScanBracketedText(u"[1 + 2] [a.\"b\"]", actions));
  EXPECT_FALSE(ScanBracketedText(u"plain", actions));
}

// Nesting far beyond any call stack's depth is walked without recursion.
TEST(WalkTemplateObjects, DeepNestingIsSafe) {
  TfrxXMLItem root;
  root.SetName(QStringLiteral("TfrxReport"));
  TfrxXMLItem* element = &root;
  for (int depth = 0; depth < 100000; ++depth) element = element->Add(QStringLiteral("TfrxChild"));
  element->Add(QStringLiteral("TfrxMemoView"))
      ->SetProp(QStringLiteral("Text"), QStringLiteral("[Deep.\"Field\"]"));
  RecordingActions actions;
  WalkTemplateObjects(root, actions);
  EXPECT_EQ(actions.Calls, QStringList({"use Field|Deep|Deep"}));
}

}  // namespace
}  // namespace zarvel
