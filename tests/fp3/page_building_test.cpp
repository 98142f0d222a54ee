#include "fp3_test_util.h"

#include "fp3/property_access.h"
#include "xml/xml_item.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

std::vector<std::pair<QString, QString>> Aliases(TfrxPreviewPages& pages) {
  std::vector<std::pair<QString, QString>> aliases;
  for (const auto& alias : pages.Dictionary().Names())
    aliases.emplace_back(alias.Name, pages.Dictionary().GetSourceName(alias.Name));
  return aliases;
}

// Each template object gets a source object and an alias counting up per class letter (bands
// "b"); objects that do not appear in prepared pages, and their children, get neither.
TEST(PageBuilding, SourcePagesAndAliases) {
  test::TemplateReport t;
  auto* sub = test::AddNew(*t.Page, "TfrxSubreport", QStringLiteral("Subreport1"));
  test::AddNew(*sub, "TfrxMemoView", QStringLiteral("Memo9"));
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  const std::vector<std::pair<QString, QString>> expected{
      {"b1", "Page0.PageHeader1"}, {"b2", "Page0.MasterData1"}, {"b3", "Page0.PageFooter1"},
      {"m1", "Page0.Memo1"},       {"m2", "Page0.Memo2"},       {"m3", "Page0.Memo3"},
      {"m4", "Page0.Memo4"},       {"p1", "Page0.Picture1"}};
  EXPECT_EQ(Aliases(pages), expected);

  const TfrxSourceLinks& links = pages.Links();
  TfrxComponent* source = pages.Dictionary().GetObject(QStringLiteral("m2"));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(links.OriginalComponent(t.Memo2), source);
  EXPECT_EQ(links.OriginalComponent(source), t.Memo2);
  EXPECT_EQ(links.AliasName(t.Memo2), "m2");
  EXPECT_EQ(links.AliasName(source), "m2");
  EXPECT_EQ(links.OriginalComponent(pages.SourcePages()[0].get()), t.Page);
  EXPECT_EQ(links.OriginalComponent(sub), nullptr);
  EXPECT_EQ(pages.SourcePages()[0]->FindObject(QStringLiteral("Memo9")), nullptr);
  // A memo's kept text is its whole component string; a source page's clone has no picture.
  EXPECT_TRUE(
      links.Find(source)->KeptText.startsWith(QLatin1StringView("TfrxMemoView Left=\"0\"")));

  // A second template page continues the numbering.
  auto* page2 = test::AddNew<TfrxReportPage>(*t.Report, "TfrxReportPage", QStringLiteral("Page2"));
  test::AddNew(*page2, "TfrxMasterData", QStringLiteral("MasterData2"));
  test::AddNew(*page2->Objects()[0], "TfrxMemoView", QStringLiteral("Memo10"));
  pages.AddSourcePage(page2);
  EXPECT_EQ(pages.Dictionary().GetSourceName(QStringLiteral("b4")), "Page1.MasterData2");
  EXPECT_EQ(pages.Dictionary().GetSourceName(QStringLiteral("m5")), "Page1.Memo10");

  // An object created during the run joins the last source page under a new name.
  auto* runtime = test::AddNew(*t.Data, "TfrxMemoView", QStringLiteral("RuntimeMemo"));
  pages.AddToSourcePage(runtime);
  EXPECT_EQ(pages.Dictionary().GetSourceName(QStringLiteral("m6")), "Page1.Memo1");
  EXPECT_EQ(links.AliasName(runtime), "m6");
}

// AddPage appends a page named after its source page, writes over pages that follow the current
// one unless asked to append, and marks pages from the third on as unloadable.
TEST(PageBuilding, AddPage) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  for (int i = 0; i < 3; ++i) pages.AddPage(t.Page);
  TfrxXMLItem* items = pages.Section(QStringLiteral("previewpages"));
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->GetItems(0)->Name(), "page0");
  EXPECT_FALSE(items->GetItems(1)->Unloadable());
  EXPECT_TRUE(items->GetItems(2)->Unloadable());
  EXPECT_EQ(pages.CurPage(), 2);

  pages.SetCurPage(0);
  pages.AddPage(t.Page);
  EXPECT_EQ(items->Count(), 3);
  EXPECT_EQ(pages.CurPage(), 1);
  pages.SetAddPageAction(TfrxAddPageAction::apAdd);
  pages.AddPage(t.Page);
  EXPECT_EQ(items->Count(), 4);
  EXPECT_EQ(pages.CurPage(), 3);
  EXPECT_EQ(pages.AddPageAction(), TfrxAddPageAction::apWriteOver);

  TfrxReportPage unknown;
  pages.AddPage(&unknown);
  EXPECT_EQ(items->GetItems(4)->Name(), "page-1");
}

// Cut records move to the end of the page shifted by the first one's offset: from l 10, t 500 to
// (10, 20) every record moves up by 480 and keeps its l; "cutted" is removed even when empty.
TEST(PageBuilding, CutAndPasteMoveByTheFirstRecord) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  pages.AddPage(t.Page);
  pages.AddObject(t.Header);
  t.Data->SetLeft(10);
  for (double top : {500.0, 520.5}) {
    t.Data->SetTop(top);
    pages.AddObject(t.Data);
  }
  EXPECT_EQ(pages.GetCurPosition(), 3);
  pages.CutObjects(1);
  EXPECT_EQ(pages.GetCurPosition(), 1);
  EXPECT_EQ(pages.Section(QStringLiteral("cutted"))->Count(), 2);
  pages.AddPage(t.Page);
  pages.PasteObjects(10, 20);
  EXPECT_EQ(pages.FindSection(QStringLiteral("cutted")), nullptr);
  const auto records = test::Records(pages, 1);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "b2 l=\"10\" t=\"20\"");
  EXPECT_EQ(records[1], "b2 l=\"10\" t=\"40.5\"");
  // The band's memos moved with it, unchanged.
  EXPECT_EQ(pages.Section(QStringLiteral("previewpages"))->GetItems(1)->GetItems(0)->Count(), 3);

  pages.CutObjects(5);
  EXPECT_NE(pages.FindSection(QStringLiteral("cutted")), nullptr);
  pages.PasteObjects(0, 0);
  EXPECT_EQ(pages.FindSection(QStringLiteral("cutted")), nullptr);
  EXPECT_EQ(pages.GetCurPosition(), 2);
}

// GetLastY with a column position looks only at bands of that column, and at page headers and
// report titles; page footers never count.
TEST(PageBuilding, LastYWithColumns) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  pages.AddPage(t.Page);
  EXPECT_EQ(pages.GetLastY(0), 0);
  pages.AddObject(t.Header);  // 0 + 40
  t.Data->SetBounds(0, 100, 350, 20);
  pages.AddObject(t.Data);  // first column: 120
  t.Data->SetBounds(360, 60, 350, 20);
  pages.AddObject(t.Data);    // second column: 80
  pages.AddObject(t.Footer);  // 1030, ignored
  EXPECT_DOUBLE_EQ(pages.GetLastY(0), 120);
  EXPECT_DOUBLE_EQ(pages.GetLastY(360), 80);
  EXPECT_DOUBLE_EQ(pages.GetLastY(360.0005), 80);
  EXPECT_DOUBLE_EQ(pages.GetLastY(700), 40);
}

// BandExists: output of the band itself, or any page footer for a page footer.
TEST(PageBuilding, BandExists) {
  test::TemplateReport t;
  auto* otherFooter = test::AddNew(*t.Report, "TfrxPageFooter", QStringLiteral("PageFooter9"));
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  pages.AddPage(t.Page);
  pages.AddObject(t.Header);
  EXPECT_TRUE(pages.BandExists(t.Header));
  EXPECT_FALSE(pages.BandExists(t.Data));
  EXPECT_FALSE(pages.BandExists(otherFooter));
  pages.AddObject(t.Footer);
  EXPECT_TRUE(pages.BandExists(otherFooter));
  pages.AddPage(t.Page);
  EXPECT_FALSE(pages.BandExists(t.Header));
}

// A custom page size reaches every page built from the source page, without building it; a
// template page without a source page changes nothing.
TEST(PageBuilding, UpdatePageDimensions) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  pages.AddPage(t.Page);
  pages.AddPage(t.Page);
  EXPECT_EQ(pages.GetPageSize(1), QPoint(794, 1123));
  pages.UpdatePageDimensions(t.Page, 500, 300);
  EXPECT_EQ(pages.GetPageSize(0), QPoint(500, 300));
  EXPECT_EQ(pages.GetPageSize(1), QPoint(500, 300));
  EXPECT_EQ(OrdProp(*pages.SourcePages()[0], "PaperSize"), 256);
  TfrxReportPage other;
  pages.UpdatePageDimensions(&other, 1, 1);
  EXPECT_EQ(pages.GetPageSize(0), QPoint(500, 300));
  // After the run the source page no longer knows its template page.
  pages.Finish();
  pages.UpdatePageDimensions(t.Page, 1, 1);
  EXPECT_EQ(pages.GetPageSize(0), QPoint(500, 300));
}

std::vector<std::string> LogicalNumbers(TfrxPreviewPages& pages) {
  std::vector<std::string> numbers;
  TfrxXMLItem* section = pages.Section(QStringLiteral("logicalpagenumbers"));
  for (int i = 0; i < section->Count(); ++i)
    numbers.push_back(section->GetItems(i)->Text().toStdString());
  return numbers;
}

// A group with its own numbering ends with its total on every page; the next group starts at 1.
// The final pass of a two-pass report leaves the first pass's numbers alone.
TEST(PageBuilding, LogicalPageNumbers) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  test::FakeEngine engine;
  engine.Total = 5;
  pages.SetEngine(&engine);
  pages.AddSourcePage(t.Page);
  pages.BeginPass();
  for (int i = 0; i < 3; ++i) pages.AddPage(t.Page);
  pages.ResetLogicalPageNumber();
  for (int i = 0; i < 2; ++i) pages.AddPage(t.Page);
  pages.ResetLogicalPageNumber();
  EXPECT_EQ(LogicalNumbers(pages),
            (std::vector<std::string>{"n=\"1\" t=\"3\"", "n=\"2\" t=\"3\"", "n=\"3\" t=\"3\"",
                                      "n=\"1\" t=\"2\"", "n=\"2\" t=\"2\""}));
  pages.SetCurPage(3);
  EXPECT_EQ(pages.GetLogicalPageNo(), 1);
  EXPECT_EQ(pages.GetLogicalTotalPages(), 2);
  pages.SetCurPage(7);
  pages.SetFirstPage(2);
  EXPECT_EQ(pages.GetLogicalPageNo(), 6);
  EXPECT_EQ(pages.GetLogicalTotalPages(), 3);

  engine.IsDoublePass = true;
  pages.SetCurPage(4);
  pages.AddPage(t.Page);
  pages.ResetLogicalPageNumber();
  EXPECT_EQ(LogicalNumbers(pages).size(), 5u);
  EXPECT_EQ(LogicalNumbers(pages)[4], "n=\"2\" t=\"2\"");
}

// Anchors: positions rounded half to even, the last match found ignoring case, unknown ones on
// page 1, and moving to the next page.
TEST(PageBuilding, Anchors) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  test::FakeEngine engine;
  pages.SetEngine(&engine);
  EXPECT_EQ(pages.GetAnchorCurPosition(), -1);
  pages.SetCurPage(0);
  engine.Y = 12.5;
  pages.AddAnchor(QStringLiteral("Итог"));
  pages.SetCurPage(2);
  engine.Y = 13.5;
  pages.AddAnchor(QStringLiteral("итог"));
  engine.Y = 500;
  pages.AddAnchor(QStringLiteral("<b>"));
  TfrxXMLItem* anchors = pages.Section(QStringLiteral("anchors"));
  EXPECT_EQ(anchors->GetItems(0)->Text(), "text=\"Итог\" page=\"0\" top=\"12\"");
  EXPECT_EQ(anchors->GetItems(1)->GetProp(QStringLiteral("top")), "14");
  EXPECT_EQ(anchors->GetItems(2)->Text(), "text=\"&#60;b&#62;\" page=\"2\" top=\"500\"");
  EXPECT_EQ(pages.FindAnchor(QStringLiteral("ИТОГ")), anchors->GetItems(1));
  EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("итог")), 3);
  EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("nowhere")), 1);
  EXPECT_EQ(pages.GetAnchorCurPosition(), 2);

  pages.ShiftAnchors(0, 30);
  EXPECT_EQ(anchors->GetItems(0)->Text(), "text=\"Итог\" page=\"0\" top=\"12\"");
  EXPECT_EQ(anchors->GetItems(1)->Text(), "text=\"итог\" page=\"3\" top=\"30\"");
  EXPECT_EQ(anchors->GetItems(2)->Text(), "text=\"&#60;b&#62;\" page=\"3\" top=\"516\"");
}

// The outline: items on the current page, walking levels, and moving one entry with its subtree
// to the next page while later siblings stay.
TEST(PageBuilding, Outline) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  TfrxOutline& outline = pages.Outline();
  EXPECT_EQ(outline.Count(), 0);
  EXPECT_EQ(pages.FindSection(QStringLiteral("outline")), nullptr);
  pages.SetCurPage(0);
  outline.AddItem(QStringLiteral("Group A"), 10);
  TfrxXMLItem* mark = outline.GetCurPosition();  // no children yet
  EXPECT_EQ(mark, nullptr);
  pages.SetCurPage(1);
  outline.AddItem(QStringLiteral("Item \"1\""), 100);
  outline.LevelUp();
  outline.AddItem(QStringLiteral("Item 2"), 150);
  outline.AddItem(QStringLiteral("Item 2.1"), 160);
  outline.LevelRoot();
  outline.AddItem(QStringLiteral("Group B"), 700);
  outline.LevelRoot();

  EXPECT_EQ(outline.Count(), 2);
  QString text;
  int page = -5;
  int top = -5;
  ASSERT_TRUE(outline.GetItem(1, text, page, top));
  EXPECT_EQ(text, "Group B");
  EXPECT_EQ(page, 1);
  EXPECT_EQ(top, 700);
  EXPECT_FALSE(outline.GetItem(2, text, page, top));
  outline.LevelDown(0);
  EXPECT_EQ(outline.Count(), 2);
  ASSERT_TRUE(outline.GetItem(0, text, page, top));
  EXPECT_EQ(text, "Item \"1\"");

  // Shift what follows the first item of Group A: Item 2 and its child go to page 2, Item 2 at
  // top 20 and its child by the same amount.
  outline.ShiftItems(outline.CurItem()->GetItems(0), 20);
  TfrxXMLItem* item2 = outline.CurItem()->GetItems(1);
  EXPECT_EQ(item2->Text(), "text=\"Item 2\" page=\"2\" top=\"20\"");
  EXPECT_EQ(item2->GetItems(0)->Text(), "text=\"Item 2.1\" page=\"2\" top=\"30\"");
  EXPECT_EQ(outline.CurItem()->GetItems(0)->GetProp(QStringLiteral("page")), "1");
  outline.LevelRoot();
  EXPECT_EQ(outline.Root()->GetItems(1)->GetProp(QStringLiteral("page")), "1");
}

// ClearFirstPassPages throws away what the pass added: everything but anchors and logical numbers
// when the pass began on an empty store, else the records, pages and outline entries after the
// marks BeginPass took.
TEST(PageBuilding, ClearFirstPassPages) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  pages.AddSourcePage(t.Page);
  pages.BeginPass();
  pages.AddPage(t.Page);
  pages.AddObject(t.Header);
  pages.Outline().AddItem(QStringLiteral("x"), 0);
  pages.AddAnchor(QStringLiteral("a"));
  pages.ClearFirstPassPages();
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(pages.Outline().Count(), 0);
  EXPECT_EQ(pages.Section(QStringLiteral("anchors"))->Count(), 1);
  EXPECT_EQ(pages.Section(QStringLiteral("logicalpagenumbers"))->Count(), 1);
  EXPECT_EQ(pages.CurPage(), -1);
  EXPECT_EQ(pages.Dictionary().Names().size(), 8u);

  pages.Section(QStringLiteral("logicalpagenumbers"))->Clear();
  pages.AddPage(t.Page);
  pages.AddObject(t.Header);
  pages.Outline().LevelRoot();
  pages.Outline().AddItem(QStringLiteral("kept"), 0);
  pages.Outline().LevelRoot();
  pages.BeginPass();
  pages.AddObject(t.Data);
  pages.Outline().AddItem(QStringLiteral("dropped"), 0);
  pages.AddPage(t.Page);
  pages.AddObject(t.Data);
  pages.ClearFirstPassPages();
  EXPECT_EQ(pages.Count(), 1);
  EXPECT_EQ(pages.GetCurPosition(), 1);
  EXPECT_EQ(pages.Outline().Count(), 1);
  EXPECT_EQ(pages.CurPage(), 0);
  EXPECT_EQ(pages.XMLSize(), 0);
}

// Editing: a modified page is stored whole and reads back modified.
TEST(PageBuilding, ModifyPage) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  test::BuildPages(t, pages, 3, 1);
  TfrxReportPage* page = pages.GetPage(2);
  auto* memo = static_cast<TfrxMemoView*>(page->FindObject(QStringLiteral("Memo2")));
  ASSERT_NE(memo, nullptr);
  memo->SetText(QStringLiteral("edited"));
  pages.ModifyPage(2, page);
  TfrxXMLItem* item = pages.Section(QStringLiteral("previewpages"))->GetItems(2);
  EXPECT_EQ(item->Name(), "TfrxReportPage");
  EXPECT_FALSE(item->Unloadable());
  EXPECT_TRUE(pages.CachedPages().empty());
  auto* again = static_cast<TfrxMemoView*>(pages.GetPage(2)->FindObject(QStringLiteral("Memo2")));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Text(), "edited");
  EXPECT_EQ(pages.GetPageSize(2), QPoint(794, 1123));
}

// Appending another prepared report: its pages stored whole, anchors and outline on shifted
// pages, and the last band's bottom as the position to continue from.
TEST(PageBuilding, AddFrom) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  test::BuildPages(t, pages, 2, 1);

  test::TemplateReport o;
  TfrxPreviewPages other(*o.Report);
  test::BuildPages(o, other, 2, 3);
  other.SetCurPage(1);
  other.AddAnchor(QStringLiteral("there"));
  other.Outline().AddItem(QStringLiteral("top"), 5);
  other.Outline().AddItem(QStringLiteral("child"), 6);

  pages.AddFrom(other);
  ASSERT_EQ(pages.Count(), 4);
  TfrxXMLItem* items = pages.Section(QStringLiteral("previewpages"));
  EXPECT_EQ(items->GetItems(3)->Name(), "TfrxReportPage");
  EXPECT_EQ(pages.GetPage(3)->Objects().size(), 5u);
  EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("there")), 4);
  pages.Outline().LevelRoot();
  QString text;
  int page = 0;
  int top = 0;
  ASSERT_TRUE(pages.Outline().GetItem(0, text, page, top));
  EXPECT_EQ(page, 3);
  pages.Outline().LevelDown(0);
  ASSERT_TRUE(pages.Outline().GetItem(0, text, page, top));
  EXPECT_EQ(text, "child");
  EXPECT_EQ(page, 3);
  EXPECT_EQ(other.CurPage(), -1);
  // Nothing on the current page yet: the appended report's last band bottom (row 3 at 100 + 20).
  pages.SetCurPage(3);
  pages.Section(QStringLiteral("previewpages"))->Add(QStringLiteral("page0"));
  pages.SetCurPage(4);
  EXPECT_DOUBLE_EQ(pages.GetLastY(0), 120);
}

}  // namespace
}  // namespace zarvel
