#include "fp3_test_util.h"

#include "fp3/object_records.h"
#include "fp3/property_access.h"
#include "fr3/io/defined_properties.h"
#include "xml/xml_item.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// A store with the template registered and one page open, as the engine has it in its last pass.
struct Open {
  test::TemplateReport T;
  TfrxPreviewPages Pages{*T.Report};
  test::FakeEngine Engine;

  Open() {
    Pages.SetEngine(&Engine);
    Pages.AddSourcePage(T.Page);
    Pages.AddPage(T.Page);
  }
  // Writes the object and returns its record's name and text (children left out).
  std::string Write(TfrxComponent* obj) {
    Pages.AddObject(obj);
    const auto records = test::Records(Pages, Pages.CurPage());
    return records.back();
  }
  // The record of the object's child `index` in the last record written.
  std::string Child(int index) {
    TfrxXMLItem* page = Pages.Section(QStringLiteral("previewpages"))->GetItems(Pages.CurPage());
    TfrxXMLItem* child = page->GetItems(page->Count() - 1)->GetItems(index);
    return (child->Name() + u' ' + child->Text()).toStdString();
  }
};

// Memo records: the text is always written (also when equal to the source's, and empty), without
// the final line break; an auto-width memo never writes "w"; a band always writes "t".
TEST(ObjectRecords, MemoAndBandPieces) {
  Open o;
  EXPECT_EQ(o.Write(o.T.Header), "b1 t=\"0\"");
  EXPECT_EQ(o.Child(0), "m1 u=\"Title\"");
  o.T.Memo2->SetText(QStringLiteral("line 1\r\nline \"2\"\r\n"));
  o.T.Memo3->SetWidth(250);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(0), "m2 u=\"line 1&#13;&#10;line &#34;2&#34;\"");
  EXPECT_EQ(o.Child(1), "m3 w=\"250\" u=\"\"");

  SetOrdProp(*o.T.Memo3, "AutoWidth", 1);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(1), "m3 AutoWidth=\"1\" u=\"\"");
}

// Values that moved by 0.0001 or less are not written; more is written with full precision.
TEST(ObjectRecords, FloatThreshold) {
  Open o;
  o.T.Memo3->SetBounds(100.00009, 0.00011, 200, 20);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(1), "m3 t=\"0.00011\" u=\"\"");
  o.T.Memo3->SetLeft(100.123456789012);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(1), "m3 l=\"100.123456789012\" t=\"0.00011\" u=\"\"");
}

// An invisible object leaves no record, and neither do its children.
TEST(ObjectRecords, InvisibleObjectsLeaveNoRecord) {
  Open o;
  o.T.Memo2->SetVisible(false);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(0), "m3 u=\"\"");
  o.T.Data->SetVisible(false);
  const int before = o.Pages.GetCurPosition();
  o.Pages.AddObject(o.T.Data);
  EXPECT_EQ(o.Pages.GetCurPosition(), before);
}

// The view, font and frame pieces in their order and number forms.
TEST(ObjectRecords, ViewFontAndFramePieces) {
  Open o;
  TfrxMemoView& memo = *o.T.Memo3;
  memo.Font().SetName(QStringLiteral("Courier New"));  // the memo stops taking its band's font
  memo.Font().SetStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline});
  memo.SetColor(255);
  memo.SetHAlign(TfrxHAlign::haCenter);
  memo.Frame().SetTyp(TfrxFrameTypes::FromMask(15));
  memo.Frame().SetWidth(2);
  memo.Frame().LeftLine().SetColor(255);
  memo.SetTagStr(QStringLiteral("a<b"));
  o.Write(o.T.Data);
  EXPECT_EQ(
      o.Child(1),
      "m3 Font.Name=\"Courier New\" Font.Style=\"5\" ParentFont=\"0\" Color=\"255\" "
      "Frame.Typ=\"15\" "
      "Frame.Width=\"2\" Frame.LeftLine.Color=\"255\" TagStr=\"a&#60;b\" HAlign=\"2\" u=\"\"");
}

// Paragraph-break flags: written when set, and the last one becomes the next part's first.
TEST(ObjectRecords, ParagraphBreakFlags) {
  Open o;
  SetOrdProp(*o.T.Memo2, "LastParaBreak", 1);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(0), "m2 u=\"\" LastParaBreak=\"1\"");
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(0), "m2 u=\"\" FirstParaBreak=\"1\"");
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(0), "m2 u=\"\"");
}

// A picture that did not change is stored once and its records share its number; no picture
// means ImageIndex 0 and nothing stored.
TEST(ObjectRecords, PicturesStoredOncePerChange) {
  Open o;
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(2), "p1 ImageIndex=\"0\"");
  EXPECT_EQ(o.Pages.PictureCache().Count(), 0);
  SetPictureGraphic(o.T.Picture->Picture(),
                    TfrxGraphic::FromImage(test::SolidImage(qRgb(255, 0, 0))));
  SetOrdProp(*o.T.Picture, "Transparent", 1);
  o.Write(o.T.Data);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(2), "p1 ImageIndex=\"1\" Transparent=\"1\"");
  EXPECT_EQ(o.Pages.PictureCache().Count(), 1);
  SetPictureGraphic(o.T.Picture->Picture(),
                    TfrxGraphic::FromImage(test::SolidImage(qRgb(0, 0, 255))));
  SetOrdProp(*o.T.Picture, "TransparentColor", 0);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(2), "p1 ImageIndex=\"2\" Transparent=\"1\" TransparentColor=\"0\"");
  EXPECT_EQ(o.Pages.PictureCache().Count(), 2);

  // Rebuilt pictures take their graphic from the cache by number.
  TfrxReportPage* page = o.Pages.GetPage(0);
  auto pictures = std::vector<TfrxPictureView*>{};
  page->ForEachDescendant([&](TfrxComponent* c) {
    if (c->InheritsFrom(TfrxPictureView::StaticClass()))
      pictures.push_back(static_cast<TfrxPictureView*>(c));
  });
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_TRUE(PictureGraphic(pictures[0]->Picture()).IsEmpty());
  EXPECT_EQ(PictureGraphic(pictures[1]->Picture()).Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(PictureGraphic(pictures[3]->Picture()).Image().pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(pictures[3]->ImageIndex(), 2);
}

// Objects with csDefaultDiff carry their full text, then the base difference.
TEST(ObjectRecords, DefaultDiffObjectsCarryFullText) {
  Open o;
  auto* check = test::AddNew(*o.T.Data, "TfrxGradientView", QStringLiteral("Gradient1"));
  check->SetBounds(400, 0, 20, 20);
  EXPECT_TRUE(ComponentStyle(*check) & csDefaultDiff);
  EXPECT_FALSE(ComponentStyle(*o.T.Memo2) & csDefaultDiff);
  EXPECT_FALSE(ComponentStyle(*o.T.Data) & csDefaultDiff);
  o.Pages.AddToSourcePage(check);
  check->SetTop(3);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(3).substr(0, 4), "g1 L");
  EXPECT_NE(o.Child(3).find(" Top=\"3\" "), std::string::npos) << o.Child(3);
  EXPECT_EQ(o.Child(3).substr(o.Child(3).size() - 7), "  t=\"3\"") << o.Child(3);
}

// In the first pass of a two-pass report records carry the base difference only.
TEST(ObjectRecords, FirstPassWritesBaseDifference) {
  Open o;
  o.Engine.IsFinalPass = false;
  o.T.Memo2->SetText(QStringLiteral("not written"));
  o.T.Memo2->SetLeft(7);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(0), "m2 l=\"7\"");
}

// An object without source object is written by class with its full text, and rebuilds without
// a source object and without a name; aliased objects get their source object's name.
TEST(ObjectRecords, RecordsByClassAndRebuilding) {
  Open o;
  auto* extra = test::AddNew<TfrxMemoView>(*o.T.Data, "TfrxMemoView", QStringLiteral("Extra"));
  extra->SetBounds(1, 2, 3, 4);
  extra->SetText(QStringLiteral("free"));
  o.T.Memo2->SetText(QStringLiteral("hello"));
  o.T.Memo2->SetLeft(5);
  o.T.Data->SetTop(200);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(3),
            "TfrxMemoView Left=\"1\" Top=\"2\" Width=\"3\" Height=\"4\" ShowHint=\"False\" "
            "Text=\"free\"");

  TfrxReportPage* page = o.Pages.GetPage(0);
  ASSERT_EQ(page->Objects().size(), 1u);
  TfrxComponent* band = page->Objects()[0];
  EXPECT_EQ(band->Name(), "MasterData1");
  EXPECT_EQ(band->Top(), 200);
  EXPECT_EQ(band->Height(), 20);
  ASSERT_EQ(band->Objects().size(), 4u);
  auto* memo = static_cast<TfrxMemoView*>(band->Objects()[0]);
  EXPECT_EQ(memo->Name(), "Memo2");
  EXPECT_EQ(memo->Text(), "hello");
  EXPECT_EQ(memo->Left(), 5);
  EXPECT_EQ(memo->Width(), 100);
  auto* free = static_cast<TfrxMemoView*>(band->Objects()[3]);
  EXPECT_EQ(free->Name(), "");
  EXPECT_EQ(free->Text(), "free");
  EXPECT_EQ(free->Height(), 4);
}

// Shapes, dot-matrix-free group headers: their own pieces after the common ones.
TEST(ObjectRecords, ShapeAndGroupHeaderPieces) {
  Open o;
  auto* shape = test::AddNew(*o.T.Data, "TfrxShapeView", QStringLiteral("Shape1"));
  auto* group = test::AddNew(*o.T.Page, "TfrxGroupHeader", QStringLiteral("GroupHeader1"));
  o.Pages.AddToSourcePage(shape);
  o.Pages.AddToSourcePage(group);
  SetOrdProp(*shape, "Shape", 2);
  o.Write(o.T.Data);
  EXPECT_EQ(o.Child(3), "s1 Shape=\"2\"");
  SetOrdProp(*group, "DrillDown", 1);
  SetStrProp(*group, "DrillName", QStringLiteral("a&b"));
  EXPECT_EQ(o.Write(group), "g1 t=\"0\" DrillName=\"a&b\"");
}

}  // namespace
}  // namespace zarvel
