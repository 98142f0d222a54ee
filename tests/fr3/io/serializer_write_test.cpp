#include "fr3/classes/bands.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/fr3_test_util.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/text_convert.h"
#include "fr3/model/class_registry.h"
#include "support/xml_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zarvel {
namespace {

using test::ElementText;
using test::SmallReport;

// A number in the text the writer uses under the current locale.
QString Num(double v) { return FloatToText(v); }

// A memo with default properties writes its name, the floats, ShowHint (a flag without default)
// and its text; no font while it takes its parent's, no frame while the frame is new.
TEST(SerializerWrite, DefaultMemoWritesOnlyWhatCannotDefault) {
  SmallReport r;
  EXPECT_EQ(ElementText(*r.Memo),
            QStringLiteral("Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" "
                           "ShowHint=\"False\" Text=\"\""));
}

// Table of single changes and the attribute text they produce (or must not produce).
TEST(SerializerWrite, AttributeFormsOfTheCentralClasses) {
  const struct {
    const char* scenario;
    void (*change)(SmallReport&);
    const char* present;  // must appear
    const char* absent;   // must not appear (may be null)
  } cases[] = {
      {"ParentFont false writes the five font attributes before ParentFont",
       [](SmallReport& r) { r.Memo->SetParentFont(false); },
       " Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-13\" Font.Name=\"Arial\" "
       "Font.Style=\"0\" ParentFont",
       nullptr},
      {"ParentFont false is written", [](SmallReport& r) { r.Memo->SetParentFont(false); },
       " ParentFont=\"False\"", "Font.Pitch"},
      {"all four frame lines",
       [](SmallReport& r) { r.Memo->Frame().SetTyp(TfrxFrameTypes::FromMask(15)); },
       " Frame.Typ=\"15\"", nullptr},
      {"no frame lines", [](SmallReport&) {}, nullptr, "Frame.Typ"},
      {"a line with the frame's colour writes none",
       [](SmallReport& r) { r.Memo->Frame().SetColor(255); }, " Frame.Color=\"255\"", "Line.Color"},
      {"a line with its own colour",
       [](SmallReport& r) { r.Memo->Frame().LeftLine().SetColor(65280); },
       " Frame.LeftLine.Color=\"65280\"", "TopLine"},
      {"GapX 2 is absent", [](SmallReport&) {}, nullptr, "GapX"},
      {"GapX 3 is written", [](SmallReport& r) { r.Memo->SetGapX(3); }, " GapX=\"3\"", "GapY"},
      {"an enumeration as its identifier",
       [](SmallReport& r) { r.Memo->SetHAlign(TfrxHAlign::haCenter); }, " HAlign=\"haCenter\"",
       nullptr},
      {"a set as its integer",
       [](SmallReport& r) { r.Memo->SetRestrictions(TfrxRestrictions::FromMask(5)); },
       " Restrictions=\"5\"", nullptr},
      {"a flag unequal to its default", [](SmallReport& r) { r.Memo->SetAllowExpressions(false); },
       " AllowExpressions=\"False\"", nullptr},
      {"a highlight without condition is not written",
       [](SmallReport& r) { r.Memo->Highlight().SetColor(255); }, nullptr, "Highlight"},
      {"a highlight with a condition is written as a group",
       [](SmallReport& r) { r.Memo->Highlight().SetCondition(QStringLiteral("<Value> > 0")); },
       " Highlight.Font.Charset=\"1\" Highlight.Font.Color=\"255\" Highlight.Font.Height=\"-13\" "
       "Highlight.Font.Name=\"Arial\" Highlight.Font.Style=\"0\" "
       "Highlight.Condition=\"&#60;Value&#62; &#62; 0\"",
       nullptr},
      {"KorvaneFormatStr writes FormatStr %g before it",
       [](SmallReport& r) {
         r.Memo->DisplayFormat().SetKorvaneFormatStr(QStringLiteral("# ##0.00"));
       },
       " DisplayFormat.FormatStr=\"%g\" DisplayFormat.KorvaneFormatStr=\"# ##0.00\"", nullptr},
      {"FormatStr empties KorvaneFormatStr",
       [](SmallReport& r) {
         r.Memo->DisplayFormat().SetKorvaneFormatStr(QStringLiteral("N2"));
         r.Memo->DisplayFormat().SetFormatStr(QStringLiteral("%2.2f"));
       },
       " DisplayFormat.FormatStr=\"%2.2f\"", "Korvane"},
      {"a text with one trailing line break loses exactly that one",
       [](SmallReport& r) { r.Memo->SetText(QStringLiteral("a\r\nb\r\n\r\n")); },
       " Text=\"a&#13;&#10;b&#13;&#10;\"", nullptr},
      {"line breaks, quotes and angle brackets are escaped",
       [](SmallReport& r) { r.Memo->SetTagStr(QStringLiteral("1\n\"2\"<3>&")); },
       " TagStr=\"1&#10;&#34;2&#34;&#60;3&#62;&#38;\"", nullptr},
      {"a data band writes RowCount even at 0",
       [](SmallReport& r) { static_cast<TfrxDataBand*>(r.Band)->SetRowCount(0); }, "RowCount=\"0\"",
       nullptr},
  };
  for (const auto& c : cases) {
    SmallReport r;
    c.change(r);
    const QString text = ElementText(*r.Memo) + u'|' + ElementText(*r.Band);
    if (c.present) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.present))) << c.scenario << "\n"
                                                               << text.toStdString();
    }
    if (c.absent) {
      EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << c.scenario << "\n"
                                                               << text.toStdString();
    }
  }
}

// With SerializeDefaultValues ordinals equal to their default appear; empty texts still do not.
TEST(SerializerWrite, SerializeDefaultValues) {
  SmallReport r;
  TfrxXMLSerializer s;
  s.SetSerializeDefaultValues(true);
  const QString text = s.ObjToXML(r.Memo);
  EXPECT_TRUE(text.contains(QStringLiteral(" Visible=\"True\"")));
  EXPECT_TRUE(text.contains(QStringLiteral(" HAlign=\"haLeft\"")));
  EXPECT_TRUE(text.contains(QStringLiteral(" Frame.Typ=\"0\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("TagStr")));
  EXPECT_FALSE(text.contains(QStringLiteral("GapX")));  // floats follow their stored rule
}

// A data set writes its UserName; references are written as the referenced object's name. The
// published attributes alone are compared: the keep handler adds no property data of its own.
TEST(SerializerWrite, DataSetsAndReferences) {
  TfrxPropDataHandler* const keep = &frxKeepPropDataHandler();
  SmallReport r;
  auto obj = TfrxClassRegistry::Instance().Find("TfrxUserDataSet")->Create();
  auto* ds =
      r.Page->Add(std::unique_ptr<TfrxUserDataSet>(static_cast<TfrxUserDataSet*>(obj.release())));
  ds->SetName(QStringLiteral("frxUsers"));
  ds->SetUserName(QStringLiteral("Users"));
  ds->Fields().SetText(QStringLiteral("ID\r\nName"));
  r.Memo->SetDataSet(ds);
  r.Memo->SetDataSetName(QStringLiteral("Users"));
  EXPECT_EQ(
      ElementText(*ds, keep),
      QStringLiteral("Name=\"frxUsers\" UserName=\"Users\" Fields.Text=\"ID&#13;&#10;Name\""));
  EXPECT_TRUE(ElementText(*r.Memo, keep)
                  .contains(QStringLiteral(" DataSet=\"frxUsers\" DataSetName=\"Users\"")));
  // A data set of another report cannot be named from this one: nothing is written.
  SmallReport other;
  auto* foreign = other.Page->Add(std::make_unique<TfrxUserDataSet>());
  foreign->SetName(QStringLiteral("Foreign"));
  r.Memo->SetDataSet(foreign);
  EXPECT_FALSE(ElementText(*r.Memo, keep).contains(QStringLiteral("DataSet=")));
  // A data set owned by no report (as the host's fake data sets are) is named plainly.
  TfrxUserDataSet loose;
  loose.SetName(QStringLiteral("frxDBDataset1"));
  r.Memo->SetDataSet(&loose);
  EXPECT_TRUE(ElementText(*r.Memo, keep).contains(QStringLiteral(" DataSet=\"frxDBDataset1\"")));
}

// Sub-objects left at their initial values all read as one shared object. Each object's text in a
// whole tree is still the one it gets written alone, with default values left out or written too,
// beside objects whose sub-objects were made and changed.
TEST(SerializerWrite, SharedInitialSubObjectsWriteAsForEachObjectAlone) {
  for (const bool defaults : {false, true}) {
    SmallReport r;
    std::vector<TfrxMemoView*> memos{r.Memo};
    for (int i = 2; i <= 5; ++i) {
      memos.push_back(r.Band->Add(std::make_unique<TfrxMemoView>()));
      memos.back()->SetName(QStringLiteral("Memo%1").arg(i));
    }
    memos[1]->Frame().SetWidth(2);
    memos[3]->Highlight().SetCondition(QStringLiteral("<Value> > 0"));
    TfrxXMLSerializer whole;
    whole.SetSerializeDefaultValues(defaults);
    TfrxXMLItem root;
    whole.WriteRootComponent(r.Report.get(), true, &root);
    const TfrxXMLItem* band = root.GetItems(0)->GetItems(0);
    ASSERT_EQ(band->Count(), static_cast<int>(memos.size()));
    for (std::size_t i = 0; i < memos.size(); ++i) {
      TfrxXMLSerializer alone;
      alone.SetOwner(r.Report.get());
      alone.SetSerializeDefaultValues(defaults);
      const QString expected =
          QStringLiteral("Name=\"%1\"").arg(memos[i]->Name()) + alone.ObjToXML(memos[i]);
      EXPECT_EQ(band->GetItems(static_cast<int>(i))->Text(), expected) << i << " " << defaults;
    }
    if (defaults)  // the shared frame's own attributes are written for every memo
      EXPECT_TRUE(band->GetItems(4)->Text().contains(QStringLiteral(" Frame.Typ=\"0\"")));
  }
}

// A whole template: declaration, indentation, the report's attributes and one element per object
// (the published attributes only, so through the keep handler, which adds no property data).
TEST(SerializerWrite, WholeTemplateLayout) {
  SmallReport r;
  r.Report->ReportOptions().CreateDate = 44196.5;
  r.Report->ReportOptions().LastChange = 44197.25;
  TfrxXMLSerializer keep;
  keep.SetPropDataHandler(frxKeepPropDataHandler());
  const QString text = QString::fromUtf8(test::WriteTemplate(*r.Report, &keep));
  const QString expected =
      QString::fromUtf8(test::kXmlDeclaration) +
      QStringLiteral(
          "\r\n"
          "<TfrxReport Version=\"4.15.4\" DotMatrixReport=\"False\" IniFile=\"\\Software\\Report "
          "Kit\" "
          "PreviewOptions.Buttons=\"4095\" PreviewOptions.Zoom=\"1\" "
          "PrintOptions.PrintOnSheet=\"0\" "
          "ReportOptions.CreateDate=\"%1\" ReportOptions.Description.Text=\"\" "
          "ReportOptions.LastChange=\"%2\" ScriptLanguage=\"PascalScript\" "
          "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\">\r\n")
          .arg(Num(44196.5), Num(44197.25));
  EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n  <TfrxReportPage Name=\"Page1\" ")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n    <TfrxMasterData Name=\"MasterData1\" ")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n      <TfrxMemoView Name=\"Memo1\" ")));
}

// Objects inherited from a parent template: "inherited" elements with the name and only what
// differs; a reference set in the parent and unset in the child is written as "nil"; floats
// closer than 1e-6 count as equal.
TEST(SerializerWrite, InheritedObjectsAgainstTheirAncestors) {
  SmallReport parent;
  SmallReport child;
  auto* parentDs = parent.Page->Add(std::make_unique<TfrxUserDataSet>());
  parentDs->SetName(QStringLiteral("Users"));
  parent.Memo->SetDataSet(parentDs);
  parent.Memo->SetTagStr(QStringLiteral("same"));
  child.Memo->SetTagStr(QStringLiteral("same"));
  child.Memo->SetLeft(0.0000004);
  child.Memo->SetWidth(150);
  child.Memo->SetHAlign(TfrxHAlign::haRight);
  for (TfrxComponent* c : {static_cast<TfrxComponent*>(child.Page), child.Band,
                           static_cast<TfrxComponent*>(child.Memo)})
    c->SetIsAncestor(true);
  TfrxXMLSerializer s;
  s.SetOnGetAncestor([&](const QString& name) -> TfrxPersistent* {
    return name == parent.Report->Name() ? static_cast<TfrxComponent*>(parent.Report.get())
                                         : parent.Report->FindObject(name);
  });
  TfrxXMLItem root;
  s.WriteRootComponent(child.Report.get(), true, &root);
  const TfrxXMLItem* memo = root[0]->GetItems(0)->GetItems(0);
  EXPECT_EQ(memo->Name(), QStringLiteral("inherited"));
  EXPECT_EQ(memo->Text(),
            QStringLiteral("Name=\"Memo1\" Width=\"150\" DataSet=\"nil\" HAlign=\"haRight\""));
  EXPECT_EQ(root[0]->Name(), QStringLiteral("inherited"));
  // Streaming writes class names whatever the flags.
  TfrxXMLItem streamed;
  s.WriteRootComponent(child.Report.get(), true, &streamed, true);
  EXPECT_EQ(streamed[0]->Name(), QStringLiteral("TfrxReportPage"));
}

// The property data hook sees every object with its prefix, and IsWriting is set while an object
// is written and cleared afterwards, also when writing fails.
TEST(SerializerWrite, PropDataHookAndWritingFlag) {
  struct Probe final : TfrxPropDataHandler {
    int Calls = 0;
    bool SawWriting = false;
    bool Fail = false;
    QString WritePropData(TfrxXMLSerializer&, TfrxPersistent& obj, TfrxPersistent*) override {
      ++Calls;
      if (obj.ClassInfo().IsComponent()) SawWriting = static_cast<TfrxComponent&>(obj).IsWriting();
      if (Fail) throw Exception(QStringLiteral("disk full"));
      return &obj.ClassInfo() == &TfrxPicture::StaticClass() ? QStringLiteral("0A0B") : QString();
    }
    void ReadPropData(TfrxXMLSerializer&, TfrxPersistent&, std::string_view) override {}
  } probe;
  TfrxPictureView picture;
  TfrxXMLSerializer s;
  s.SetPropDataHandler(probe);
  const QString text = s.ObjToXML(&picture);
  EXPECT_TRUE(text.contains(QStringLiteral(" Picture.PropData=\"0A0B\" HightQuality")));
  EXPECT_TRUE(probe.SawWriting);
  EXPECT_FALSE(picture.IsWriting());
  EXPECT_GT(probe.Calls, 3);  // the view, its frame and lines, its picture
  probe.Fail = true;
  EXPECT_THROW(s.ObjToXML(&picture), Exception);
  EXPECT_FALSE(picture.IsWriting());
}

}  // namespace
}  // namespace zarvel
