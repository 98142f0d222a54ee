// The report engine in process: drill-down groups prepared again with a changed drill state, and
// outline items and anchors that move with kept bands to the next page.

#include "engine_test_util.h"
#include "loaded_template.h"

#include "fp3/outline.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "kit/engine/csv_data.h"
#include "kit/engine/engine_data_set.h"
#include "kit/engine/report_engine.h"
#include "xml/xml_item.h"

#include <gtest/gtest.h>


namespace zarvel::test {
namespace {

const QString kOrdersCsv = QStringLiteral(
    "Category,Item,Amount\n"
    "Fruit,Apple,3\n"
    "Fruit,Pear,4\n"
    "Veg,Leek,10\n"
    "Veg,Kale,2\n"
    "Veg,Okra,1\n");

// The Orders sample data; a base of Prepared so that it outlives the report that reads it.
struct OrdersData {
  Files Data;
  std::unique_ptr<TfrxEngineDataSet> Orders;
};

// A template with the Orders sample data, prepared in process.
struct Prepared : OrdersData, LoadedTemplate {
  explicit Prepared(const QByteArray& bytes) : LoadedTemplate(bytes) {
    QString error;
    Orders = LoadCsvDataSet(Data.Write(QStringLiteral("orders.csv"), kOrdersCsv.toUtf8()),
                            QStringLiteral("Orders"), error);
    EXPECT_TRUE(Orders) << error.toStdString();
    Options.DataSets = {Orders.get()};
  }
  // "NAME: text" of every visible text object, pages as "=== page N ===".
  QString Text() {
    QString out;
    for (int i = 0; i < Pages.Count(); ++i) {
      out += QStringLiteral("=== page %1 ===\n").arg(i + 1);
      if (const TfrxReportPage* page = Pages.GetPage(i)) AddTexts(*page, out);
    }
    return out;
  }
  static void AddTexts(const TfrxComponent& parent, QString& out) {
    for (const TfrxComponent* object : parent.Objects()) {
      if (!object->Visible()) continue;
      if (object->InheritsFrom(TfrxCustomMemoView::StaticClass()))
        out += object->Name() + QStringLiteral(": ") +
               static_cast<const TfrxCustomMemoView*>(object)->Text() + u'\n';
      AddTexts(*object, out);
    }
  }
  // DrillName of every drill-down group header on page `index`.
  QStringList DrillNames(int index) {
    QStringList names;
    for (const TfrxComponent* band : Pages.GetPage(index)->Objects())
      if (OrdProp(*band, "DrillDown") != 0) names << StrProp(*band, "DrillName");
    return names;
  }

  PrepareOptions Options;
};

QString GroupedOrders(const QString& groupFlags, const QString& footerMemo) {
  return Band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("GroupHeader1"), 40, 20,
              QStringLiteral("Condition=\"Orders.&#34;Category&#34;\" ") + groupFlags,
              Memo(QStringLiteral("GroupName"), QStringLiteral("[Orders.\"Category\"]"))) +
         Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 80, 20,
              QStringLiteral("DataSetName=\"Orders\" RowCount=\"0\""),
              Memo(QStringLiteral("Row"), QStringLiteral("[Orders.\"Item\"]"))) +
         Band(QStringLiteral("TfrxGroupFooter"), QStringLiteral("GroupFooter1"), 120, 20, {},
              Memo(QStringLiteral("GroupTotal"), footerMemo));
}

TEST(EngineFlow, DrillDownGroupsFollowTheDrillState) {
  const QString total = QStringLiteral("Total [SUM(<Orders.\"Amount\">,MasterData1)]");
  Prepared collapsed(Template(
      GroupedOrders(QStringLiteral("DrillDown=\"True\" ShowFooterIfDrillDown=\"True\""), total)));
  PrepareResult result = PrepareReport(collapsed.Report, collapsed.Pages, collapsed.Options);
  ASSERT_TRUE(result.Prepared) << result.Errors.join(u'\n').toStdString();
  // Collapsed: the headers and (asked for) the footers with the totals of the hidden records.
  EXPECT_EQ(collapsed.Text(), QStringLiteral("=== page 1 ===\nGroupName: Fruit\nGroupTotal: Total "
                                             "7\nGroupName: Veg\nGroupTotal: Total 13\n"));
  const QStringList names = collapsed.DrillNames(0);
  ASSERT_EQ(names.size(), 2);
  EXPECT_NE(names[0], names[1]);

  // The preview's click: the first group opens, the other stays closed; a second click closes it.
  QStringList state;
  result = ToggleDrillDown(collapsed.Report, collapsed.Pages, state, names[0], collapsed.Options);
  ASSERT_TRUE(result.Prepared);
  EXPECT_EQ(state, QStringList{names[0]});
  EXPECT_EQ(collapsed.Text(),
            QStringLiteral("=== page 1 ===\nGroupName: Fruit\nRow: Apple\nRow: Pear\nGroupTotal: "
                           "Total 7\nGroupName: Veg\nGroupTotal: Total 13\n"));
  EXPECT_EQ(collapsed.DrillNames(0), names);
  result = ToggleDrillDown(collapsed.Report, collapsed.Pages, state, names[0], collapsed.Options);
  EXPECT_TRUE(state.isEmpty());
  EXPECT_EQ(collapsed.Text().count(QStringLiteral("Row: ")), 0);

  // Expanded at first (ExpandDrillDown), and without ShowFooterIfDrillDown a closed group shows
  // its header alone.
  Prepared expanded(Template(
      GroupedOrders(QStringLiteral("DrillDown=\"True\" ExpandDrillDown=\"True\""), total)));
  ASSERT_TRUE(PrepareReport(expanded.Report, expanded.Pages, expanded.Options).Prepared);
  EXPECT_EQ(expanded.Text().count(QStringLiteral("Row: ")), 5);
  state.clear();
  ToggleDrillDown(expanded.Report, expanded.Pages, state, expanded.DrillNames(0)[1],
                  expanded.Options);
  EXPECT_EQ(expanded.Text(),
            QStringLiteral("=== page 1 ===\nGroupName: Fruit\nRow: Apple\nRow: Pear\nGroupTotal: "
                           "Total 7\nGroupName: Veg\n"));
}

// A kept group that moves to the next page takes its outline item and its anchor along: both
// name the page it lands on and its place there.
TEST(EngineFlow, KeptGroupsMoveTheirOutlineAndAnchors) {
  const QString script = QStringLiteral(
      "procedure GroupHeader1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
      "  Engine.AddAnchor(&lt;Orders.&#34;Category&#34;&gt;);&#13;&#10;end;&#13;&#10;"
      "&#13;&#10;begin&#13;&#10;end.");
  QString bands = GroupedOrders(
      QStringLiteral("KeepTogether=\"True\" OutlineText=\"Orders.&#34;Category&#34;\" "
                     "OnBeforePrint=\"GroupHeader1OnBeforePrint\""),
      QStringLiteral("Total"));
  Prepared prepared(
      Template(bands, QStringLiteral("ScriptText.Text=\"%1\"").arg(script),
               QStringLiteral("PaperWidth=\"210\" PaperHeight=\"60\" PaperSize=\"256\"")));
  const PrepareResult result = PrepareReport(prepared.Report, prepared.Pages, prepared.Options);
  ASSERT_TRUE(result.Prepared) << result.Errors.join(u'\n').toStdString();
  // 151 pixels a page: Fruit takes 80; Veg's header and a row would fit below it, the whole
  // group (100) not, so it starts page 2.
  ASSERT_EQ(prepared.Pages.Count(), 2) << prepared.Text().toStdString();
  EXPECT_TRUE(prepared.Text().contains(QStringLiteral("=== page 2 ===\nGroupName: Veg\n")));

  TfrxXMLItem* outline = prepared.Pages.Outline().Root();
  ASSERT_EQ(outline->Count(), 2);
  EXPECT_EQ(outline->GetItems(0)->GetProp(QStringLiteral("page")), QStringLiteral("0"));
  EXPECT_EQ(outline->GetItems(1)->GetProp(QStringLiteral("text")), QStringLiteral("Veg"));
  EXPECT_EQ(outline->GetItems(1)->GetProp(QStringLiteral("page")), QStringLiteral("1"));
  EXPECT_EQ(outline->GetItems(1)->GetProp(QStringLiteral("top")), QStringLiteral("0"));

  TfrxXMLItem* anchors = prepared.Pages.FindSection(QStringLiteral("anchors"));
  ASSERT_TRUE(anchors);
  ASSERT_EQ(anchors->Count(), 2);
  EXPECT_EQ(anchors->GetItems(1)->GetProp(QStringLiteral("page")), QStringLiteral("1"));
  EXPECT_EQ(anchors->GetItems(1)->GetProp(QStringLiteral("top")), QStringLiteral("0"));
  EXPECT_EQ(prepared.Pages.GetAnchorPage(QStringLiteral("veg")), 2);
}

// Sample data reads its own values by column; a host that replaces the data set's OnGetValue is
// heard instead, for every field.
TEST(EngineFlow, ReplacedValueCallbackOfSampleDataIsHeard) {
  const QByteArray bytes = Template(
      Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
           QStringLiteral("DataSetName=\"Orders\" RowCount=\"0\""),
           Memo(QStringLiteral("Row"), QStringLiteral("[Orders.\"Item\"] [Orders.\"Amount\"]"))));
  Prepared own(bytes);
  ASSERT_TRUE(PrepareReport(own.Report, own.Pages, own.Options).Prepared);
  EXPECT_EQ(own.Text(), QStringLiteral("=== page 1 ===\nRow: Apple 3\nRow: Pear 4\nRow: Leek "
                                       "10\nRow: Kale 2\nRow: Okra 1\n"));

  Prepared replaced(bytes);
  replaced.Orders->OnGetValue = [&replaced](const QString& field, QVariant& value) {
    value = field + QString::number(replaced.Orders->RecNo());
  };
  ASSERT_TRUE(PrepareReport(replaced.Report, replaced.Pages, replaced.Options).Prepared);
  EXPECT_EQ(replaced.Text(),
            QStringLiteral("=== page 1 ===\nRow: Item0 Amount0\nRow: Item1 Amount1\nRow: Item2 "
                           "Amount2\nRow: Item3 Amount3\nRow: Item4 Amount4\n"));
}

}  // namespace
}  // namespace zarvel::test
