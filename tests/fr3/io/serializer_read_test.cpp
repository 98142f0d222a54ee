#include "base/ansi_codepage.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/opaque_component.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/fr3_test_util.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/text_convert.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/on_demand.h"
#include "support/xml_text.h"
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace zarvel {
namespace {

using test::Apply;
using test::ReadTemplate;
using test::SmallReport;
using test::WriteTemplate;

// An inline template: the declaration followed by the elements.
QByteArray Doc(const char* elements) { return test::kXmlDeclaration + elements; }

// Enumerations read from identifiers (any case) or ordinals; anything else is an error and never
// stores an invalid ordinal.
TEST(SerializerRead, EnumerationValues) {
  const struct {
    const char* text;
    TfrxHAlign expected;
    bool error;
  } cases[] = {
      {"HAlign=\"haCenter\"", TfrxHAlign::haCenter, false},
      {"HAlign=\"2\"", TfrxHAlign::haCenter, false},
      {"halign=\"HABLOCK\"", TfrxHAlign::haBlock, false},
      {"HAlign=\"$1\"", TfrxHAlign::haRight, false},
      {"HAlign=\"haJustify\"", TfrxHAlign::haRight, true},
      {"HAlign=\"4\"", TfrxHAlign::haRight, true},
      {"HAlign=\"-1\"", TfrxHAlign::haRight, true},
      {"HAlign=\"\"", TfrxHAlign::haRight, true},
  };
  for (const auto& c : cases) {
    TfrxMemoView memo;
    memo.SetHAlign(TfrxHAlign::haRight);
    const QStringList errors = Apply(memo, QString::fromUtf8(c.text));
    EXPECT_EQ(memo.HAlign(), c.expected) << c.text;
    EXPECT_EQ(errors.size(), c.error ? 1 : 0) << c.text;
  }
  TfrxMemoView memo;
  EXPECT_TRUE(
      Apply(memo, QStringLiteral("AllowExpressions=\"false\" Visible=\"0\" ShowHint=\"true\""))
          .isEmpty());
  EXPECT_FALSE(memo.AllowExpressions());
  EXPECT_FALSE(memo.Visible());
  EXPECT_EQ(Apply(memo, QStringLiteral("HAlign=\"haJustify\"")),
            QStringList{QStringLiteral("Invalid property value \"haJustify\" for HAlign")});
}

// Numbers, sets, one-letter names and dotted names reach their properties.
TEST(SerializerRead, ValuesReachTheirProperties) {
  TfrxMemoView memo;
  const QStringList errors = Apply(
      memo,
      QStringLiteral(" Left=\"338,1107\" Top=\"12.5\" Width=\"1 000\" Height = \"20\" Tag=\"$10\" "
                     "Restrictions=\"255\" Font.Name=\"Tahoma\" Frame.Typ=\"9\" "
                     "Frame.LeftLine.Width=\"2,5\" DisplayFormat.Kind=\"fkNumeric\""));
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
  EXPECT_EQ(memo.Left(), 338.1107);
  EXPECT_EQ(memo.Top(), 12.5);
  EXPECT_EQ(memo.Width(), 1000);
  EXPECT_EQ(memo.Height(), 20);
  EXPECT_EQ(memo.Tag(), 16);
  EXPECT_EQ(memo.Restrictions().Mask(), 31u);  // bits beyond the five elements are dropped
  EXPECT_EQ(memo.Font().Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(memo.Frame().Typ().Mask(), 9u);
  EXPECT_EQ(memo.Frame().LeftLine().Width(), 2.5);
  EXPECT_EQ(memo.DisplayFormat().Kind(), TfrxFormatKind::fkNumeric);

  TfrxMemoView compact;
  EXPECT_TRUE(
      Apply(compact, QStringLiteral("l=\"1,5\" t=\"2\" w=\"30\" h=\"4.25\" x=\"a&#13;&#10;b\""))
          .isEmpty());
  EXPECT_EQ(compact.Left(), 1.5);
  EXPECT_EQ(compact.Height(), 4.25);
  EXPECT_EQ(compact.Text(), QStringLiteral("a\r\nb"));
}

// Attributes that name nothing reachable are ignored without errors and without touching memory.
TEST(SerializerRead, UnreachableNamesAreIgnored) {
  TfrxMemoView memo;
  memo.SetLeft(7);
  const QStringList errors = Apply(
      memo, QStringLiteral(
                "Left.X=\"1\" Tag.Y.Z=\"2\" NoSuch.Name=\"3\" Font.NoSuch=\"4\" Frame..Typ=\"5\" "
                "NoSuch=\"6\" DataSet.UserName=\"7\" .=\"8\" Font.Size.Height=\"9\""));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(memo.Left(), 7);
  EXPECT_EQ(memo.Tag(), 0);
  EXPECT_EQ(memo.Frame().Typ().Mask(), 0u);
  EXPECT_EQ(memo.Font().Height(), -13);
}

// Per-attribute errors are collected sorted and each once; the remaining attributes still apply.
TEST(SerializerRead, ErrorsAreSortedAndDistinct) {
  TfrxMemoView memo;
  const QStringList errors = Apply(
      memo, QStringLiteral(
                "Tag=\"x\" Left=\"1a\" Tag=\"x\" Top=\"3\" Rotation=\"99999999999\" GapX=\"1a\""));
  EXPECT_EQ(errors, (QStringList{QStringLiteral("'1a' is not a valid floating point value"),
                                 QStringLiteral("'99999999999' is not a valid integer value"),
                                 QStringLiteral("'x' is not a valid integer value")}));
  EXPECT_EQ(memo.Top(), 3);
}

// Strings with line breaks, quotes, angle brackets and non-Latin letters survive a write and read.
TEST(SerializerRead, StringsSurviveWriteAndRead) {
  const QString tricky = QStringLiteral("line 1\r\nline \"2\" <b>&amp;</b>\tЖ\u20AC\U0001F600");
  SmallReport r;
  r.Memo->SetTagStr(tricky);
  r.Memo->SetText(tricky);
  TfrxReport copy;
  EXPECT_TRUE(ReadTemplate(copy, WriteTemplate(*r.Report)).isEmpty());
  auto* memo = static_cast<TfrxMemoView*>(copy.FindObject(QStringLiteral("Memo1")));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->TagStr(), tricky);
  EXPECT_EQ(memo->Text(), tricky);
}

// References resolve after the whole tree: forward references work, missing ones leave the
// property as it was without an error, "nil" unsets, and objects of the wrong class are refused.
TEST(SerializerRead, ReferencesResolveAfterTheWholeTree) {
  const QByteArray file =
      test::kXmlDeclaration +
      "<TfrxReport><TfrxReportPage Name=\"Page1\">"
      "<TfrxMasterData Name=\"MasterData1\" DataSet=\"Users\" Child=\"Memo1\" RowCount=\"3\">"
      "<TfrxMemoView Name=\"Memo1\" DataSet=\"USERS\" FlowTo=\"Memo2\"/>"
      "<TfrxMemoView Name=\"Memo2\" DataSet=\"Nobody\" FlowTo=\"nil\"/></TfrxMasterData>"
      "<TfrxUserDataSet Name=\"Users\" UserName=\"U\"/></TfrxReportPage></TfrxReport>";
  TfrxReport report;
  EXPECT_TRUE(ReadTemplate(report, file).isEmpty());
  auto* users = report.FindObject(QStringLiteral("Users"));
  auto* band = static_cast<TfrxDataBand*>(report.FindObject(QStringLiteral("MasterData1")));
  auto* memo1 = static_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
  auto* memo2 = static_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo2")));
  ASSERT_TRUE(users && band && memo1 && memo2);
  EXPECT_EQ(band->DataSet(), users);
  EXPECT_EQ(band->RowCount(), 3);
  EXPECT_EQ(band->Child(), nullptr);  // Memo1 is no child band
  EXPECT_EQ(memo1->DataSet(), users);
  EXPECT_EQ(memo1->FlowTo(), memo2);
  EXPECT_EQ(memo2->DataSet(), nullptr);
  EXPECT_EQ(memo2->FlowTo(), nullptr);
}

// An element of an unknown class adds one error and keeps its subtree in its place; the rest of
// the file loads, and writing again gives the element back unchanged.
TEST(SerializerRead, UnknownClassesAreReportedAndKept) {
  const QByteArray file = test::kXmlDeclaration +
                          "\r\n"
                          "<TfrxReport Version=\"4.15.4\" DotMatrixReport=\"False\">\r\n"
                          "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\">\r\n"
                          "    <TfrxFancyView Name=\"Fancy1\" Weird=\"&#60;x&#62;\" Left=\"1\">\r\n"
                          "      <TfrxMemoView Name=\"Inner\" Left=\"2\"/>\r\n"
                          "    </TfrxFancyView>\r\n"
                          "    <TfrxFancyView Name=\"Fancy2\"/>\r\n"
                          "    <TfrxMemoView Name=\"Memo1\" Left=\"3\"/>\r\n"
                          "  </TfrxReportPage>\r\n"
                          "</TfrxReport>\r\n";
  TfrxReport report;
  EXPECT_EQ(ReadTemplate(report, file),
            QStringList{QStringLiteral("Не удалось найти класс TfrxFancyView")});
  auto* page = report.FindObject(QStringLiteral("Page1"));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Objects().size(), 3u);
  EXPECT_EQ(page->Objects()[2]->Name(), QStringLiteral("Memo1"));
  EXPECT_EQ(report.FindObject(QStringLiteral("Inner")), nullptr);  // inside the kept element only
  EXPECT_EQ(report.FindObject(QStringLiteral("fancy1")),
            page->Objects()[0]);  // its name stays taken
  const QByteArray written = WriteTemplate(report);
  EXPECT_TRUE(
      written.contains("    <TfrxFancyView Name=\"Fancy1\" Weird=\"&#60;x&#62;\" Left=\"1\">\r\n"
                       "      <TfrxMemoView Name=\"Inner\" Left=\"2\"/>\r\n"
                       "    </TfrxFancyView>\r\n"
                       "    <TfrxFancyView Name=\"Fancy2\"/>\r\n"
                       "    <TfrxMemoView Name=\"Memo1\" Left=\"3\""))
      << written.toStdString();
  // A root of an unknown class loads nothing.
  TfrxReport empty;
  EXPECT_EQ(ReadTemplate(empty, Doc("<TfrxNoReport><TfrxReportPage Name=\"P\"/></TfrxNoReport>")),
            QStringList{QStringLiteral("Не удалось найти класс TfrxNoReport")});
  EXPECT_TRUE(empty.Objects().empty());
}

// The report ignores a Name attribute; inherited elements update existing objects in place, and
// an inherited element naming nothing yields no object.
TEST(SerializerRead, InheritedElementsUpdateExistingObjects) {
  SmallReport r;
  r.Report->SetName(QStringLiteral("Report"));
  const QByteArray file =
      Doc("<inherited Name=\"Other\" ScriptLanguage=\"JScript\">"
          "<inherited Name=\"page1\"><inherited Name=\"MasterData1\">"
          "<inherited Name=\"Memo1\" Width=\"150\"/><inherited Name=\"Gone\" Width=\"1\"/>"
          "<TfrxMemoView Name=\"Memo2\" Left=\"5\"/></inherited></inherited></inherited>");
  EXPECT_TRUE(ReadTemplate(*r.Report, file).isEmpty());
  EXPECT_EQ(r.Report->Name(), QStringLiteral("Report"));
  EXPECT_EQ(r.Report->ScriptLanguage(), QStringLiteral("JScript"));
  EXPECT_EQ(r.Memo->Width(), 150);
  EXPECT_EQ(r.Report->Objects().size(), 1u);
  ASSERT_EQ(r.Band->Objects().size(), 2u);
  EXPECT_EQ(r.Band->Objects()[1]->Name(), QStringLiteral("Memo2"));
}

// A new object takes the name its element's Name attribute gives, unescaped; a later Name
// attribute of the same element renames it, and an attribute spelt in other case sets it too.
TEST(SerializerRead, ElementNamesAsTheirAttributesGiveThem) {
  const struct {
    const char* attributes;
    const char* name;
  } cases[] = {
      {"Name=\"Memo&#50;\" Left=\"1\"", "Memo2"},
      {"Left=\"1\" Name=\"First\" Name=\"Second\"", "Second"},
      {"NAME=\"Upper\"", "Upper"},
      {"Name=\"&#84;ext&#95;1\"", "Text_1"},
  };
  for (const auto& c : cases) {
    TfrxReport report;
    const QByteArray file = Doc("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView ") +
                            c.attributes + "/></TfrxReportPage></TfrxReport>";
    EXPECT_TRUE(ReadTemplate(report, file).isEmpty()) << c.attributes;
    ASSERT_EQ(report.Objects().size(), 1u);
    ASSERT_EQ(report.Objects()[0]->Objects().size(), 1u) << c.attributes;
    TfrxComponent* memo = report.Objects()[0]->Objects()[0];
    EXPECT_EQ(memo->Name(), QString::fromLatin1(c.name)) << c.attributes;
    EXPECT_EQ(report.FindObject(QString::fromLatin1(c.name)), memo) << c.attributes;
  }
}

// Loaded runs once per object after every reference of the tree is resolved, with IsLoading off.
TEST(SerializerRead, LoadedRunsAfterReferences) {
  struct ProbeMemo : TfrxMemoView {
    int Calls = 0;
    bool FlowToSet = false;
    bool StillLoading = true;
    void Loaded() override {
      ++Calls;
      FlowToSet = FlowTo() != nullptr;
      StillLoading = IsLoading();
    }
  };
  SmallReport r;
  auto* probe = r.Band->Add(std::make_unique<ProbeMemo>());
  probe->SetName(QStringLiteral("Probe"));
  EXPECT_TRUE(
      ReadTemplate(
          *r.Report,
          Doc("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"Probe\" "
              "FlowTo=\"Late\"/><TfrxMemoView Name=\"Late\"/></TfrxReportPage></TfrxReport>"))
          .isEmpty());
  EXPECT_EQ(probe->Calls, 1);
  EXPECT_TRUE(probe->FlowToSet);
  EXPECT_FALSE(probe->StillLoading);
}

// Through the keep handler, PropData values are kept and written back verbatim.
TEST(SerializerRead, PropDataIsKeptVerbatim) {
  SmallReport r;
  const QByteArray file =
      Doc("<TfrxReport PropData=\"0844617461736574730100\"><TfrxReportPage Name=\"Page1\">"
          "<TfrxPictureView Name=\"Picture1\" "
          "Picture.PropData=\"0444617461\"/></TfrxReportPage></TfrxReport>");
  TfrxReport report;
  EXPECT_TRUE(ReadTemplate(report, file, &frxKeepPropDataHandler()).isEmpty());
  TfrxXMLSerializer keep;
  keep.SetPropDataHandler(frxKeepPropDataHandler());
  const QByteArray written = WriteTemplate(report, &keep);
  EXPECT_TRUE(written.contains(" PropData=\"0844617461736574730100\">")) << written.toStdString();
  EXPECT_TRUE(written.contains(" Picture.PropData=\"0444617461\" ")) << written.toStdString();
}

// A sub-object whose properties are not modelled keeps every attribute given to it, in order.
TEST(SerializerRead, UnmodelledSubObjectKeepsItsAttributes) {
  SmallReport r;
  const QByteArray file =
      Doc("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxBarcode2DView Name=\"Barcode1\" "
          "BarType=\"bcCodeQR\" "
          "BarProperties.Encoding=\"qrAuto\" BarProperties.QuietZone.Size=\"4\" "
          "BarProperties.Encoding=\"qrUTF8\" "
          "Left=\"1\"/></TfrxReportPage></TfrxReport>");
  TfrxReport report;
  EXPECT_TRUE(ReadTemplate(report, file).isEmpty());
  const QByteArray written = WriteTemplate(report);
  EXPECT_TRUE(written.contains(
      "<TfrxBarcode2DView Name=\"Barcode1\" Left=\"1\" Top=\"0\" Width=\"0\" Height=\"0\" "
      "ShowHint=\"False\" BarType=\"bcCodeQR\" BarProperties.Encoding=\"qrUTF8\" "
      "BarProperties.QuietZone.Size=\"4\" Zoom=\"1\"/>"))
      << written.toStdString();
}

// Old-format files: "u" and a text object's Text hold UTF-8 bytes read as ANSI characters.
TEST(SerializerRead, OldFormatTexts) {
  const QByteArray utf8 = QStringLiteral("Привет").toUtf8();
  const QString misread =
      AnsiToUnicode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  TfrxMemoView memo;
  TfrxXMLSerializer s;
  s.SetOldFormat(true);
  s.XMLToObj(QStringLiteral("u=\"%1\"").arg(misread), &memo);
  EXPECT_EQ(memo.Text(), QStringLiteral("Привет"));
  s.XMLToObj(QStringLiteral("Text=\"%1\" TagStr=\"Мир\"").arg(misread), &memo);
  EXPECT_EQ(memo.Text(), QStringLiteral("Привет"));
  EXPECT_EQ(memo.TagStr(), QStringLiteral("Мир"));
  s.SetOldFormat(false);
  s.XMLToObj(QStringLiteral("u=\"Мир\""), &memo);
  EXPECT_EQ(memo.Text(), QStringLiteral("Мир"));
}

// An old-format text whose ANSI bytes are no valid UTF-8 (Cyrillic typed into the file in the ANSI
// code page) keeps its ANSI reading, through a whole template load and a resave.
TEST(SerializerRead, OldFormatAnsiTextsStayWhenTheyAreNoUtf8) {
  TfrxMemoView memo;
  TfrxXMLSerializer s;
  s.SetOldFormat(true);
  for (const char* attribute : {"u", "Text"}) {
    s.XMLToObj(QStringLiteral("%1=\"Итого: 5 шт.\"").arg(QLatin1String(attribute)), &memo);
    EXPECT_EQ(memo.Text(), QStringLiteral("Итого: 5 шт.")) << attribute;
  }
  // ASCII alone is valid UTF-8 and reads the same either way.
  s.XMLToObj(QStringLiteral("Text=\"plain ASCII\""), &memo);
  EXPECT_EQ(memo.Text(), QStringLiteral("plain ASCII"));

  // The file as a hand edit leaves it: old declaration, text in Windows-1251.
  const QByteArray file =
      "<?xml version=\"1.0\"?>\r\n<TfrxReport><TfrxReportPage Name=\"Page1\">"
      "<TfrxMemoView Name=\"Memo1\" Text=\"\xC8\xF2\xEE\xE3\xEE\"/>"
      "</TfrxReportPage></TfrxReport>";
  TfrxReport report;
  EXPECT_TRUE(ReadTemplate(report, file).isEmpty());
  auto* loaded = static_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Text(), QStringLiteral("Итого"));
  TfrxReport again;
  EXPECT_TRUE(ReadTemplate(again, WriteTemplate(report)).isEmpty());
  auto* reread = static_cast<TfrxMemoView*>(again.FindObject(QStringLiteral("Memo1")));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->Text(), QStringLiteral("Итого"));
}

// Equal texts of one template share one storage, whether written plainly or with references,
// and a text never takes the value of another: texts that differ, or the same bytes read by
// another conversion (an old-format text object's text against another string), stay apart.
TEST(SerializerRead, EqualTextsShareStorage) {
  QByteArray elements = "<TfrxReport><TfrxReportPage Name=\"Page1\">";
  const char* const texts[] = {
      "say &#34;hi&#34;", "say &#34;hi&#34;",  "say &#34;hi&#34;", "plain", "plain",
      "say &#34;ho&#34;", "say &quot;hi&quot;"};
  int number = 0;
  for (const char* text : texts)
    elements += QByteArray("<TfrxMemoView Name=\"Memo") + QByteArray::number(++number) +
                "\" Font.Name=\"Tahoma\" Text=\"" + text + "\"/>";
  elements += "</TfrxReportPage></TfrxReport>";
  TfrxReport report;
  ASSERT_TRUE(ReadTemplate(report, Doc(elements.constData())).isEmpty());
  const auto memo = [&report](int n) {
    return static_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo%1").arg(n)));
  };
  for (int n = 1; n <= number; ++n) ASSERT_NE(memo(n), nullptr) << n;
  for (int n : {1, 2, 3, 7}) EXPECT_EQ(memo(n)->Text(), QStringLiteral("say \"hi\"")) << n;
  EXPECT_EQ(memo(5)->Text(), QStringLiteral("plain"));
  EXPECT_EQ(memo(6)->Text(), QStringLiteral("say \"ho\""));
  for (int n : {2, 3}) EXPECT_TRUE(memo(n)->Text().isSharedWith(memo(1)->Text())) << n;
  EXPECT_TRUE(memo(5)->Text().isSharedWith(memo(4)->Text()));
  EXPECT_FALSE(memo(6)->Text().isSharedWith(memo(1)->Text()));
  EXPECT_TRUE(memo(7)->Font().Name().isSharedWith(memo(1)->Font().Name()));

  // Old format: the file holds the UTF-8 bytes of a word, which are read as ANSI characters. A
  // text object's text turns them back into the word; another string keeps them as read.
  const QByteArray word = QStringLiteral("Привет").toUtf8();
  const QString misread =
      AnsiToUnicode(std::string_view(word.constData(), static_cast<std::size_t>(word.size())));
  QByteArray old = "<?xml version=\"1.0\"?>\r\n<TfrxReport><TfrxReportPage Name=\"Page1\">";
  for (int n = 1; n <= 3; ++n)
    old += "<TfrxMemoView Name=\"Memo" + QByteArray::number(n) + "\" TagStr=\"" + word +
           "\" Text=\"" + word + "\"/>";
  old += "</TfrxReportPage></TfrxReport>";
  TfrxReport oldReport;
  ASSERT_TRUE(ReadTemplate(oldReport, old).isEmpty());
  for (int n = 1; n <= 3; ++n) {
    const auto* m =
        static_cast<TfrxMemoView*>(oldReport.FindObject(QStringLiteral("Memo%1").arg(n)));
    ASSERT_NE(m, nullptr) << n;
    EXPECT_EQ(m->Text(), QStringLiteral("Привет")) << n;
    EXPECT_EQ(m->TagStr(), misread) << n;
  }
}

// A frame, highlight or display format left at its initial values is not made for an object
// read from a file (it reads as the shared initial one), is made by the first attribute that sets
// it, and the template is written back the same either way.
TEST(SerializerRead, InitialSubObjectsAreNotMade) {
  const QByteArray file =
      Doc("<TfrxReport><TfrxReportPage Name=\"Page1\">"
          "<TfrxMemoView Name=\"Plain\" Text=\"a\"/>"
          "<TfrxMemoView Name=\"Styled\" Frame.Typ=\"15\" DisplayFormat.Kind=\"fkNumeric\" "
          "Highlight.Condition=\"Value &#62; 0\" Text=\"b\"/>"
          "</TfrxReportPage></TfrxReport>");
  TfrxReport report;
  ASSERT_TRUE(ReadTemplate(report, file).isEmpty());
  const auto* plain = static_cast<const TfrxMemoView*>(report.FindObject(QStringLiteral("Plain")));
  const auto* styled =
      static_cast<const TfrxMemoView*>(report.FindObject(QStringLiteral("Styled")));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(styled, nullptr);
  EXPECT_EQ(&plain->Frame(), &OnDemand<TfrxFrame>::Initial());
  EXPECT_EQ(&plain->DisplayFormat(), &OnDemand<TfrxFormat>::Initial());
  EXPECT_EQ(&plain->Highlight(), &OnDemand<TfrxHighlight>::Initial());
  EXPECT_NE(&styled->Frame(), &OnDemand<TfrxFrame>::Initial());
  EXPECT_NE(&styled->DisplayFormat(), &OnDemand<TfrxFormat>::Initial());
  EXPECT_NE(&styled->Highlight(), &OnDemand<TfrxHighlight>::Initial());
  EXPECT_EQ(styled->Frame().Typ().Mask(), 15u);
  EXPECT_EQ(styled->Highlight().Condition(), QStringLiteral("Value > 0"));

  const QByteArray saved = WriteTemplate(report);
  EXPECT_EQ(&plain->Frame(), &OnDemand<TfrxFrame>::Initial()) << "writing made a frame";
  TfrxReport again;
  ASSERT_TRUE(ReadTemplate(again, saved).isEmpty());
  EXPECT_EQ(WriteTemplate(again), saved);
  // The shared initial objects kept their values through all of it.
  EXPECT_EQ(OnDemand<TfrxFrame>::Initial().Typ().Mask(), 0u);
  EXPECT_TRUE(OnDemand<TfrxHighlight>::Initial().Condition().isEmpty());
}

// The texts most objects leave empty (a description, a hint, event handlers, tag and link) are
// kept apart from the object until one is set: each reads back what its own object set, an object
// that sets none or sets one empty reads them all empty, and the template is written back the same.
TEST(SerializerRead, RarelySetTextsBelongToTheirObject) {
  struct Text {
    const char* name;
    QString (*get)(const TfrxMemoView&);
  };
  const Text texts[] = {
      {"Description", [](const TfrxMemoView& m) { return m.Description(); }},
      {"Hint", [](const TfrxMemoView& m) { return m.Hint(); }},
      {"OnAfterPrint", [](const TfrxMemoView& m) { return m.OnAfterPrint(); }},
      {"OnBeforePrint", [](const TfrxMemoView& m) { return m.OnBeforePrint(); }},
      {"TagStr", [](const TfrxMemoView& m) { return m.TagStr(); }},
      {"URL", [](const TfrxMemoView& m) { return m.URL(); }},
      {"OnAfterData", [](const TfrxMemoView& m) { return m.OnAfterData(); }},
      {"OnPreviewClick", [](const TfrxMemoView& m) { return m.OnPreviewClick(); }},
      {"OnPreviewDblClick", [](const TfrxMemoView& m) { return m.OnPreviewDblClick(); }},
  };
  QByteArray all;
  for (const Text& t : texts) all += QByteArray(" ") + t.name + "=\"" + t.name + " of A\"";
  const QByteArray file =
      Doc("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"A\"" + all +
          " Text=\"a\"/><TfrxMemoView Name=\"B\" Hint=\"\" Text=\"b\"/>"
          "<TfrxMemoView Name=\"C\" URL=\"only C\" Text=\"c\"/></TfrxReportPage></TfrxReport>");
  TfrxReport report;
  ASSERT_TRUE(ReadTemplate(report, file).isEmpty());
  const auto find = [&](const char* name) {
    return static_cast<TfrxMemoView*>(report.FindObject(QString::fromLatin1(name)));
  };
  TfrxMemoView* a = find("A");
  TfrxMemoView* b = find("B");
  TfrxMemoView* c = find("C");
  ASSERT_TRUE(a && b && c);
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.get(*a), QString::fromLatin1(t.name) + QStringLiteral(" of A"));
    EXPECT_EQ(t.get(*b), QString());
    EXPECT_EQ(t.get(*c), t.name == std::string_view("URL") ? QStringLiteral("only C") : QString());
  }
  const QByteArray saved = WriteTemplate(report);
  TfrxReport again;
  ASSERT_TRUE(ReadTemplate(again, saved).isEmpty());
  EXPECT_EQ(WriteTemplate(again), saved);

  // Emptying a text that was set keeps the others; a new object starts with none.
  c->SetURL(QString());
  a->SetHint(QString());
  EXPECT_EQ(c->URL(), QString());
  EXPECT_EQ(a->Hint(), QString());
  EXPECT_EQ(a->URL(), QStringLiteral("URL of A"));
  const TfrxMemoView fresh;
  for (const Text& t : texts) EXPECT_EQ(t.get(fresh), QString()) << t.name;
}

// With ConsumesItems the elements are destroyed as their objects are read, leaving the given
// element without children; without it the caller's tree stays whole. Both read the same objects.
TEST(SerializerRead, ConsumedElementsAreGone) {
  const QByteArray file =
      Doc("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"Band1\">"
          "<TfrxMemoView Name=\"Memo1\" Text=\"a\"/><TfrxNoSuchView Name=\"Odd\"/>"
          "</TfrxMasterData></TfrxReportPage></TfrxReport>");
  for (const bool consume : {false, true}) {
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLDocument document;
    document.LoadFromStream(buffer);
    TfrxReport report;
    TfrxXMLSerializer s;
    s.SetConsumesItems(consume);
    s.ReadRootComponent(&report, document.Root());
    EXPECT_EQ(document.Root()->Count(), consume ? 0 : 1) << consume;
    const auto* memo = static_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr) << consume;
    EXPECT_EQ(memo->Text(), QStringLiteral("a"));
    // The unknown element was copied before its element went.
    ASSERT_NE(report.FindObject(QStringLiteral("Odd")), nullptr) << consume;
    EXPECT_EQ(report.FindObject(QStringLiteral("Odd"))->ClassInfo().ClassName(),
              QStringLiteral("TfrxOpaqueComponent"));
  }
}

// A base read into many objects through the prepared form gives each the object that reading
// the joined text gives: plain values replayed (geometry, sub-object values through dotted names,
// enumerations by name, sets, colours, numbers, texts), references still resolved, an unknown
// name ignored and a bad value reported, with each record's own attributes read after it.
TEST(SerializerRead, PreparedBaseReadsAsTheJoinedText) {
  // Each way reads into a report of its own: the repeated name clashes from the second object on.
  SmallReport r, other;
  const QByteArray base =
      "Name=\"Cell\" Left=\"3\" Top=\"4\" Width=\"50\" Height=\"20\" Font.Name=\"Times\" "
      "Font.Height=\"-15\" Font.Style=\"1\" Frame.Typ=\"5\" Frame.LeftLine.Width=\"2,5\" "
      "HAlign=\"haRight\" Color=\"255\" GapX=\"1.5\" Text=\"Base &#38; text\" "
      "FlowTo=\"Memo1\" Nothing=\"1\" VAlign=\"vaNowhere\"";
  const std::vector<std::string> own = {"", "u=\"Own\" t=\"9\"", "Font.Name=\"Arial\" Left=\"7\""};
  TfrxXMLSerializer prepared, joined;
  TfrxPreparedAttributes attributes(base);
  for (const std::string& text : own) {
    SCOPED_TRACE(text);
    auto* read = static_cast<TfrxMemoView*>(
        prepared.ReadComponentUtf8(r.Band, TfrxMemoView::StaticClass(), &attributes, text));
    auto* expected = static_cast<TfrxMemoView*>(joined.ReadComponentStr(
        other.Band, QStringLiteral("TfrxMemoView ") + QString::fromUtf8(base) + u' ' +
                        QString::fromStdString(text)));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(read->Parent(), r.Band);
    EXPECT_EQ(read->FlowTo(), r.Memo);
    EXPECT_EQ(expected->FlowTo(), other.Memo);
    // Every stored property, each object written from its own report.
    TfrxXMLSerializer writer, otherWriter;
    writer.SetOwner(r.Report.get());
    otherWriter.SetOwner(other.Report.get());
    EXPECT_EQ(writer.WriteComponentStr(read).toStdString(),
              otherWriter.WriteComponentStr(expected).toStdString());
    EXPECT_EQ(prepared.Errors(), joined.Errors());
    EXPECT_TRUE(prepared.Errors().contains(
        QStringLiteral("Invalid property value \"vaNowhere\" for VAlign")));
  }
  EXPECT_TRUE(prepared.Errors().contains(QStringLiteral("A component named Cell already exists")));
}

// Single components: text form, stream form, unknown classes, deferred references.
TEST(SerializerRead, SingleComponents) {
  SmallReport r;
  r.Memo->SetText(QStringLiteral("Hello"));
  r.Memo->SetFlowTo(r.Memo);
  TfrxXMLSerializer writer;
  writer.SetOwner(r.Report.get());
  const QString str = writer.WriteComponentStr(r.Memo);
  EXPECT_TRUE(str.startsWith(QStringLiteral("TfrxMemoView Left=\"0\"")));
  EXPECT_TRUE(str.contains(QStringLiteral(" FlowTo=\"Memo1\"")));

  TfrxXMLSerializer reader;
  auto* copy = static_cast<TfrxMemoView*>(reader.ReadComponentStr(r.Band, str, true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), r.Band);
  EXPECT_EQ(copy->Text(), QStringLiteral("Hello"));
  EXPECT_EQ(copy->FlowTo(), nullptr);  // DontFixup drops the reference
  EXPECT_EQ(reader.ReadComponentStr(r.Band, QStringLiteral("   ")), nullptr);
  try {
    reader.ReadComponentStr(r.Band, QStringLiteral("TfrxNothing Left=\"1\""));
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Class TfrxNothing not found"));
  }

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  TfrxXMLSerializer streamer(&buffer);
  streamer.SetOwner(r.Report.get());
  streamer.WriteComponent(r.Memo);
  buffer.write("<TfrxShapeView Left=\"4\"><TfrxMemoView/><x><y/></x></TfrxShapeView>");
  EXPECT_TRUE(bytes.startsWith("<TfrxMemoView Left=\"0\""));
  EXPECT_TRUE(bytes.contains("/><TfrxShapeView"));
  buffer.seek(0);
  auto* fromStream = streamer.ReadComponent(r.Page);
  ASSERT_NE(fromStream, nullptr);
  EXPECT_EQ(static_cast<TfrxMemoView*>(fromStream)->FlowTo(), r.Memo);
  auto* shape = streamer.ReadComponent(r.Page);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->ClassName(), QStringLiteral("TfrxShapeView"));
  EXPECT_EQ(shape->Left(), 4);
  EXPECT_TRUE(shape->Objects().empty());
  EXPECT_EQ(buffer.pos(), bytes.size());

  // ReadPersistentStr resolves at once; CopyFixupList hands pending references over.
  TfrxDataSetItem item;
  auto* ds = r.Page->Add(std::make_unique<TfrxUserDataSet>());
  ds->SetName(QStringLiteral("Users"));
  TfrxXMLSerializer persistent;
  persistent.ReadPersistentStr(r.Report.get(), &item,
                               QStringLiteral("DataSet=\"Users\" DataSetName=\"U\""));
  EXPECT_EQ(item.DataSet(), ds);
  TfrxXMLSerializer deferred;
  deferred.XMLToObj(QStringLiteral("DataSet=\"Users\""), r.Memo);
  std::vector<TfrxFixupItem> fixups;
  deferred.CopyFixupList(fixups);
  ASSERT_EQ(fixups.size(), 1u);
  EXPECT_EQ(fixups[0].Obj, r.Memo);
  EXPECT_EQ(fixups[0].PropInfo->Name, "DataSet");
  EXPECT_EQ(fixups[0].Value, QStringLiteral("Users"));
}

// A stream that is no XML document aborts the read with the document's error; nothing is
// collected in Errors.
TEST(SerializerRead, BrokenDocumentRaises) {
  QByteArray bytes = "<TfrxReport><TfrxReportPage";
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLSerializer s(&buffer);
  TfrxReport report;
  EXPECT_THROW(s.ReadRootComponent(&report), TfrxInvalidXMLException);
  EXPECT_TRUE(s.Errors().isEmpty());
}

}  // namespace
}  // namespace zarvel
