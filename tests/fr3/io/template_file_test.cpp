#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/views.h"
#include "fr3/io/binary_coding.h"
#include "fr3/io/binary_value_stream.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/report_file.h"
#include "fr3/model/class_registry.h"
#include "support/xml_text.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace zarvel {
namespace {

// The QBuffer has no outside array, so it writes to its own and data() returns a copy that
// outlives it.
QByteArray SaveToBytes(TfrxReportFile& file) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  file.SaveToStream(buffer);
  return buffer.data();
}

// setData must come before open, since QBuffer ignores it once the device is open. Load errors
// normally end up in file.Errors(), which callers check; under simReThrow the exception passes
// through here.
void LoadFromBytes(TfrxReportFile& file, const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  file.LoadFromStream(buffer);
}

// The root element of a saved template.
std::unique_ptr<TfrxXMLDocument> Parse(const QByteArray& bytes) {
  // Ownership goes to the caller, who must keep the document in a variable for as long as the
  // pointer from Root() is used.
  auto document = std::make_unique<TfrxXMLDocument>();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  document->LoadFromStream(buffer);
  return document;
}

// Turns the hex text of the attribute back into raw bytes, so that they can be compared directly
// with what a TfrxBinaryWriter produces.
QByteArray PropDataBytes(const TfrxXMLItem& item) {
  QByteArray stream;
  HexToStream(item.GetProp(QStringLiteral("PropData")), stream);
  return stream;
}

// The class must be registered and derive from TfrxComponent, because the cast below is unchecked
// and EXPECT_NE records a failure without leaving the function. The parent owns the result; the
// returned pointer is only borrowed and dies with the parent.
TfrxComponent* Create(const char* className, TfrxComponent* parent) {
  const TfrxClassInfo* info = TfrxClassRegistry::Instance().Find(std::string_view(className));
  EXPECT_NE(info, nullptr) << className;
  std::unique_ptr<TfrxPersistent> made = info->Create();
  // The registry hands out a TfrxPersistent pointer while Add takes a TfrxComponent one, so
  // ownership is released, cast and wrapped again at once.
  auto* component = static_cast<TfrxComponent*>(made.release());
  parent->Add(std::unique_ptr<TfrxComponent>(component));
  // Named only after joining the tree, where the names already taken can be seen: a memo added to
  // a report that holds Memo1 becomes Memo2.
  component->CreateUniqueName();
  return component;
}

// Walks from the class itself up through its parents until there is none, so a class also counts
// as derived from its own name.
bool Derives(const TfrxClassInfo& info, std::string_view name) {
  for (const TfrxClassInfo* c = &info; c; c = c->Parent())
    if (c->ClassNameUtf8() == name) return true;
  return false;
}

// The 5 by 4 size is what the round-trip test looks for in the loaded pictures, so the two must
// change together.
QImage Sample(QColor color) {
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// A report with pages of every band class, every view class, a data set in the data set list,
// variables with categories, styles, pictures of the three decoded kinds and a password.
void FillRichReport(TfrxReport& report) {
  // As the first of its class the data set gets the name UserDataSet1, under which the round-trip
  // test finds it again.
  auto* data = Create("TfrxDataPage", &report);
  auto* dataSet = static_cast<TfrxUserDataSet*>(Create("TfrxUserDataSet", data));
  dataSet->SetUserName(QStringLiteral("Orders"));
  dataSet->Fields().SetLines({"Id", "Total"});
  // The data page owns the data set; this list only refers to it. The reference therefore has to
  // be found again by the loader.
  report.EnabledDataSets().Add(dataSet);

  auto* page = Create("TfrxReportPage", &report);
  TfrxComponent* firstBand = nullptr;
  // Going through the registry instead of a fixed list means that a newly registered band class is
  // covered without touching this test. Classes that cannot be created are skipped.
  for (const TfrxClassInfo* info : TfrxClassRegistry::Instance().Classes()) {
    if (!info->CanCreate() || !Derives(*info, "TfrxBand")) continue;
    TfrxComponent* band = Create(info->ClassNameUtf8().data(), page);
    band->SetBounds(0, 20, 700, 30);
    if (!firstBand) firstBand = band;
  }
  // ASSERT_NE needs a void function and returns from this helper only; the calling test goes on.
  ASSERT_NE(firstBand, nullptr);
  double left = 0;
  for (const TfrxClassInfo* info : TfrxClassRegistry::Instance().Classes()) {
    if (!info->CanCreate() || !Derives(*info, "TfrxView")) continue;
    TfrxComponent* view = Create(info->ClassNameUtf8().data(), firstBand);
    // Fractional bounds make the float text part of the round trip. With a step of 41 the third
    // view starts at 82 and ends at 122.25, so neighbours do not overlap.
    view->SetBounds(left, 1.5, 40.25, 18);
    left += 41;
  }
  const TfrxGraphic::Kind kinds[] = {TfrxGraphic::Kind::Bitmap, TfrxGraphic::Kind::Png,
                                     TfrxGraphic::Kind::Jpeg};
  for (TfrxGraphic::Kind kind : kinds) {
    auto* picture = static_cast<TfrxPictureView*>(Create("TfrxPictureView", firstBand));
    SetPictureGraphic(picture->Picture(),
                      TfrxGraphic::FromImage(Sample(QColor(20, 120, 220)), kind));
  }
  auto* memo = static_cast<TfrxMemoView*>(Create("TfrxMemoView", firstBand));
  // Quotes and Cyrillic letters in one text exercise both the attribute escaping and the encoding.
  memo->SetText(QString::fromUtf8("[Orders.\"Total\"] итого"));

  TfrxVariables& variables = report.Variables();
  // The arguments are category, name and value. Two categories are used so that the test can also
  // check their order after loading.
  variables.AddVariable(QStringLiteral("Mail"), QStringLiteral("KorvaneMailTo"),
                        QStringLiteral("'a@b.c'"));
  variables.AddVariable(QStringLiteral("Korvane"), QStringLiteral("KorvaneCountry"),
                        QStringLiteral("3"));
  TfrxStyleItem& style = report.Styles().Add();
  style.SetName(QStringLiteral("Title"));
  style.SetColor(255);
  style.Font().SetName(QStringLiteral("Tahoma"));
  // The round-trip test must give the same word as HiddenPassword, or its load is refused.
  report.ReportOptions().Password = QStringLiteral("секрет");
}

// A saved empty report holds the fixed version, the default script, and PropData with three empty
// lists.
TEST(TemplateFile, EmptyReportSavesTheFixedFrame) {
  TfrxReport report;
  TfrxReportFile file(report);
  const QByteArray saved = SaveToBytes(file);
  EXPECT_TRUE(saved.startsWith(test::kXmlDeclaration));
  auto document = Parse(saved);
  TfrxXMLItem* root = document->Root();
  EXPECT_EQ(root->Name(), QStringLiteral("TfrxReport"));
  EXPECT_EQ(root->GetProp(QStringLiteral("Version")), QStringLiteral("4.15.4"));
  EXPECT_EQ(root->GetProp(QStringLiteral("ScriptLanguage")), QStringLiteral("PascalScript"));
  EXPECT_EQ(root->GetProp(QStringLiteral("ScriptText.Text")), QStringLiteral("begin\r\n\r\nend."));
  EXPECT_EQ(root->Count(), 0);
  // The expected stream is built with the writer itself. Since raw bytes are compared, the order
  // of the three names matters as much as their presence.
  QByteArray expected;
  TfrxBinaryWriter writer(expected);
  for (const char* name : {"Datasets", "Variables", "Style"}) {
    writer.WriteName(QString::fromLatin1(name));
    writer.WriteListBegin();
    writer.WriteListEnd();
  }
  EXPECT_EQ(PropDataBytes(*root), expected);

  // Loading it back adds the data page by the unique-name rule.
  TfrxReport loaded;
  TfrxReportFile loadedFile(loaded);
  LoadFromBytes(loadedFile, saved);
  EXPECT_TRUE(loadedFile.Errors().isEmpty()) << loadedFile.Errors().join('\n').toStdString();
  ASSERT_EQ(loaded.Objects().size(), 1u);
  EXPECT_EQ(loaded.Objects()[0]->ClassName(), QStringLiteral("TfrxDataPage"));
  EXPECT_EQ(loaded.Objects()[0]->Name(), QStringLiteral("DataPage1"));
}

// A template with every band and view class, data, variables, styles, pictures and a password
// is byte-identical when loaded and saved again, and keeps what it holds.
TEST(TemplateFile, RichTemplateRoundTripsByteForByte) {
  TfrxReport report;
  TfrxReportFile file(report);
  FillRichReport(report);
  const QByteArray first = SaveToBytes(file);

  TfrxReport loaded;
  TfrxReportFile loadedFile(loaded);
  // Must be set before loading: no AskPassword callback is installed here, so an unknown password
  // would leave an empty report.
  loaded.ReportOptions().HiddenPassword = QString::fromUtf8("секрет");
  LoadFromBytes(loadedFile, first);
  EXPECT_TRUE(loadedFile.Errors().isEmpty()) << loadedFile.Errors().join('\n').toStdString();
  const QByteArray second = SaveToBytes(loadedFile);
  EXPECT_EQ(second, first);

  ASSERT_EQ(loaded.EnabledDataSets().Count(), 1);
  // Compares pointers, which shows that the list refers to the loaded report's own data set and
  // not just to an equal name.
  EXPECT_EQ(loaded.EnabledDataSets().Items(0).DataSet(),
            loaded.FindObject(QStringLiteral("UserDataSet1")));
  EXPECT_EQ(loaded.Variables().Categories(), QStringList({"Mail", "Korvane"}));
  EXPECT_EQ(loaded.Variables().VariablesOf("Korvane"), QStringList({"KorvaneCountry"}));
  ASSERT_EQ(loaded.Styles().Count(), 1);
  EXPECT_EQ(loaded.Styles()[0].Font().Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(loaded.ReportOptions().Password, QString::fromUtf8("секрет"));
  int pictures = 0;
  loaded.ForEachDescendant([&pictures](TfrxComponent* c) {
    if (c->ClassName() != QLatin1String("TfrxPictureView")) return;
    const TfrxGraphic graphic = PictureGraphic(static_cast<TfrxPictureView*>(c)->Picture());
    // Picture views made without a graphic, as the registry loop can make them, are not counted;
    // only the three filled ones are.
    if (graphic.IsEmpty()) return;
    // Only the size is compared, because JPEG is lossy and its pixels need not match the sample
    // exactly.
    EXPECT_EQ(graphic.Image().size(), QSize(5, 4));
    ++pictures;
  });
  EXPECT_EQ(pictures, 3);
  // The password is stored scrambled.
  EXPECT_FALSE(first.contains(QString::fromUtf8("секрет").toUtf8()));
}

// Saving keeps writing exactly the bytes earlier builds wrote: templates/bands_saved.fr3 is
// templates/bands.fr3 loaded and saved by an earlier build. It holds bands of text objects with
// fonts as large templates have them, texts that need escaping (non-ASCII, surrogates alone and in
// pairs, line breaks, "&quot;"), floats in every notation and an element of an unknown class with
// children, kept as it was.
TEST(TemplateFile, SaveWritesTheBytesOfEarlierBuilds) {
  auto read = [](const char* name) {
    QFile fixture(QStringLiteral(ZARVEL_FIXTURES "/templates/") + QLatin1String(name));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly)) << name;
    return fixture.readAll();
  };
  const QByteArray expected = read("bands_saved.fr3");
  ASSERT_FALSE(expected.isEmpty());
  TfrxReport report;
  TfrxReportFile file(report);
  LoadFromBytes(file, read("bands.fr3"));
  EXPECT_EQ(file.Errors().size(), 1);  // the unknown class, kept
  EXPECT_EQ(SaveToBytes(file), expected);
}

// A password is asked for unless known; a refusal leaves an empty report and "Invalid password".
TEST(TemplateFile, PasswordIsCheckedAfterLoading) {
  TfrxReport report;
  TfrxReportFile file(report);
  Create("TfrxReportPage", &report);
  report.ReportOptions().Password = QStringLiteral("pw");
  const QByteArray saved = SaveToBytes(file);

  // HiddenPassword takes the value of hidden. An answer of nullopt means that no AskPassword
  // callback is installed at all, which differs from a user giving a wrong one.
  struct Case {
    const char* scenario;
    QString hidden;
    std::optional<QString> answer;
    bool loads;
  } cases[] = {
      {"known to the host", "pw", std::nullopt, true},
      {"right answer", QString(), QStringLiteral("pw"), true},
      {"wrong answer", QString(), QStringLiteral("px"), false},
      {"nobody to ask", QString(), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    TfrxReport loaded;
    TfrxReportFile loadedFile(loaded);
    loaded.ReportOptions().HiddenPassword = c.hidden;
    QStringList shown;
    loadedFile.Callbacks().ShowError = [&shown](const QString&, const QString& text) {
      shown.append(text);
    };
    if (c.answer)
      loadedFile.Callbacks().AskPassword = [&c](QString& entry) {
        // The entry goes back through the reference, and true means that the user confirmed it.
        // For "px" against the stored "pw" the load is still refused.
        entry = *c.answer;
        return true;
      };
    LoadFromBytes(loadedFile, saved);
    // Looks for the report page instead of counting objects, since loading can add a data page by
    // itself.
    const bool hasReportPage = std::any_of(
        loaded.Objects().begin(), loaded.Objects().end(),
        [](TfrxComponent* c) { return c->ClassName() == QLatin1String("TfrxReportPage"); });
    EXPECT_EQ(hasReportPage, c.loads);
    EXPECT_EQ(loadedFile.Errors().contains(QStringLiteral("Invalid password")), !c.loads);
    EXPECT_EQ(shown.size(), c.loads ? 0 : 1);
    // Only an entry the user confirmed becomes the accepted password.
    EXPECT_EQ(loaded.ReportOptions().PrevPassword,
              c.answer && c.loads ? QStringLiteral("pw") : QString());
  }
}

// The older ANSI format with unnamed objects and decimal commas loads into a page of text objects.
TEST(TemplateFile, OldAnsiTemplateLoads) {
  // The declaration names no encoding, and the two attributes below hold the same word in
  // different ones: TagStr in Windows-1251, Text in UTF-8. Both must come out equal.
  QByteArray text =
      "<?xml version=\"1.0\"?>\r\n"
      "<TfrxReport ScriptLanguage=\"PascalScript\">\r\n"
      "<TfrxReportPage Name=\"Page1\">\r\n"
      "<TfrxMemoView Left=\"10,5\" Top=\"2\" Width=\"338,1107\" Height=\"18,9\" TagStr=\"";
  text += QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2");  // "Привет" in Windows-1251
  text += "\" Text=\"";
  text += QString::fromUtf8("Привет").toUtf8();  // texts of text objects hold UTF-8 bytes
  text +=
      "\"/>\r\n<TfrxMemoView Left=\"350\" Width=\"100\" Height=\"18.9\" Text=\"B\"/>\r\n"
      "</TfrxReportPage>\r\n</TfrxReport>\r\n";
  TfrxReport report;
  TfrxReportFile file(report);
  LoadFromBytes(file, text);
  EXPECT_TRUE(file.Errors().isEmpty()) << file.Errors().join('\n').toStdString();
  // Two objects although the template has one page: the loader adds the data page and places it
  // first, so Page1 is at index 1.
  ASSERT_EQ(report.Objects().size(), 2u);
  EXPECT_EQ(report.Objects()[0]->ClassName(), QStringLiteral("TfrxDataPage"));
  const TfrxComponent* page = report.Objects()[1];
  ASSERT_EQ(page->Objects().size(), 2u);
  const auto* memo = static_cast<const TfrxMemoView*>(page->Objects()[0]);
  // The decimal comma is read as a point: "338,1107" becomes 338.1107, whatever the locale of the
  // machine. The second memo uses a point, so both forms occur in one template.
  EXPECT_DOUBLE_EQ(memo->Width(), 338.1107);
  EXPECT_DOUBLE_EQ(memo->Left(), 10.5);
  EXPECT_EQ(memo->Text(), QString::fromUtf8("Привет"));
  EXPECT_EQ(memo->ClassInfo().FindProp("TagStr")->GetStr(*memo), QString::fromUtf8("Привет"));
  // The loader invents no names for unnamed objects; only the added data page gets one.
  EXPECT_TRUE(memo->Name().isEmpty());
}

// A PropData entry that no property takes stops that attribute only; the template still loads.
TEST(TemplateFile, UnknownPropDataEntryStopsOnlyThatAttribute) {
  // The unknown entry stands between two known ones on purpose, so that what follows it shows
  // where reading stopped.
  QByteArray stream;
  TfrxBinaryWriter writer(stream);
  writer.WriteName(QStringLiteral("Datasets"));
  writer.WriteListBegin();
  writer.WriteListEnd();
  writer.WriteName(QStringLiteral("Bogus"));
  writer.WriteInteger(5);
  writer.WriteName(QStringLiteral("Variables"));
  writer.WriteListBegin();
  // The outer list holds the variables, and each variable is a list of its own with one string of
  // attribute text.
  writer.WriteListBegin();
  writer.WriteString(QStringLiteral(" Name=\"v\" Value=\"1\""));
  writer.WriteListEnd();
  writer.WriteListEnd();
  const QByteArray text = test::kXmlDeclaration +
                          "\r\n"
                          "<TfrxReport Version=\"1.0\" PropData=\"" +
                          StreamToHex(stream).toLatin1() +
                          "\">\r\n  <TfrxReportPage Name=\"Page1\"/>\r\n</TfrxReport>\r\n";
  TfrxReport report;
  TfrxReportFile file(report);
  LoadFromBytes(file, text);
  EXPECT_TRUE(file.Errors().isEmpty());
  // The stream holds the variable v, but it comes after Bogus and is never reached. The page is a
  // child element, not property data, and so still loads.
  EXPECT_EQ(report.Variables().Count(), 0);
  EXPECT_NE(report.FindObject(QStringLiteral("Page1")), nullptr);
  // The Version attribute of the template, "1.0" here, does not replace the report's own.
  EXPECT_EQ(report.Version(), QStringLiteral("4.15.4"));
}

// The older collection form of variables is read with its escape translation.
TEST(TemplateFile, OlderCollectionFormIsRead) {
  // The writer puts its bytes straight into this array, so hand-made bytes can be appended between
  // its calls and land in the right order.
  QByteArray stream;
  TfrxBinaryWriter writer(stream);
  writer.WriteName(QStringLiteral("Variables"));
  stream.append(char(14));  // vaCollection
  stream.append(char(1));   // item
  writer.WriteName(QStringLiteral("Name"));
  // The literal is split because A and B are hex digits and would otherwise be swallowed by the
  // escapes before them. The byte 3 counts what follows it: A, the escape byte and B.
  stream.append(
      QByteArray("\x06\x03"
                 "A\x01"
                 "B",
                 5));  // "A" + escaped "B"+128
  writer.WriteName(QStringLiteral("Value"));
  writer.WriteString(QStringLiteral("'x'"));
  stream.append(char(0));  // item end
  stream.append(char(0));  // collection end
  const QByteArray text = test::kXmlDeclaration + "\r\n<TfrxReport PropData=\"" +
                          StreamToHex(stream).toLatin1() + "\"/>\r\n";
  TfrxReport report;
  TfrxReportFile file(report);
  LoadFromBytes(file, text);
  ASSERT_EQ(report.Variables().Count(), 1);
  // The escape byte adds 128 to the next character: B is 66, giving 194, which is U+00C2.
  EXPECT_EQ(report.Variables()[0].Name(), QString::fromUtf16(u"A\u00C2"));
  EXPECT_EQ(report.Variables()[0].Value().toString(), QStringLiteral("'x'"));
}

// Options a template must not change are restored after a load; the four engine and five preview
// ones are taken.
TEST(TemplateFile, LoadKeepsTheOptionsATemplateMustNotChange) {
  const QByteArray text =
      test::kXmlDeclaration +
      "\r\n"
      "<TfrxReport EngineOptions.DoublePass=\"True\" EngineOptions.MaxMemSize=\"99\" "
      "PreviewOptions.OutlineWidth=\"200\" PreviewOptions.Modal=\"False\" IniFile=\"x.ini\"/>\r\n";
  TfrxReport report;
  TfrxReportFile file(report);
  // A value unlike the template's 99 shows that the load puts back what the report had before,
  // here 7.
  report.EngineOptions().MaxMemSize = 7;
  LoadFromBytes(file, text);
  EXPECT_TRUE(report.EngineOptions().DoublePass);
  EXPECT_EQ(report.EngineOptions().MaxMemSize, 7);
  EXPECT_EQ(report.PreviewOptions().OutlineWidth, 200);
  EXPECT_TRUE(report.PreviewOptions().Modal);
  EXPECT_EQ(report.IniFile(), QStringLiteral("\\Software\\Report Kit"));
}

// Errors met while loading are shown, swallowed or raised by the silent mode.
TEST(TemplateFile, ErrorsFollowTheSilentMode) {
  const QByteArray notXml = "this is not a template";
  // The mode decides only how an error is reported; the Errors() list is filled in all three
  // cases, also when the exception is raised.
  struct Case {
    TfrxSilentMode mode;
    int shown;
    bool raises;
  } cases[] = {{TfrxSilentMode::simMessageBoxes, 1, false},
               {TfrxSilentMode::simSilent, 0, false},
               {TfrxSilentMode::simReThrow, 0, true}};
  for (const Case& c : cases) {
    TfrxReport report;
    TfrxReportFile file(report);
    report.EngineOptions().NewSilentMode = c.mode;
    QStringList shown;
    file.Callbacks().ShowError = [&shown](const QString& caption, const QString& text) {
      EXPECT_EQ(caption, QString::fromUtf8("Ошибка"));
      shown.append(text);
    };
    if (c.raises) {
      EXPECT_THROW(LoadFromBytes(file, notXml), Exception);
    } else {
      LoadFromBytes(file, notXml);
    }
    EXPECT_EQ(shown.size(), c.shown);
    // Guards the index below, as the list is empty in the two modes that show nothing.
    if (c.shown)
      EXPECT_EQ(shown[0],
                QString::fromUtf8("Были обнаружены следующие ошибки:\r\nInvalid file format"));
    EXPECT_EQ(file.Errors(), QStringList({"Invalid file format"}));
  }
}

// A missing file is no error unless asked for; the report is then empty with no file name.
TEST(TemplateFile, MissingFile) {
  TfrxReport report;
  TfrxReportFile file(report);
  // Failure is told by the return value alone; the second argument turns the same case into an
  // exception.
  EXPECT_FALSE(file.LoadFromFile(QStringLiteral("/nonexistent/t.fr3")));
  EXPECT_TRUE(file.FileName().isEmpty());
  EXPECT_THROW(file.LoadFromFile(QStringLiteral("/nonexistent/t.fr3"), true), Exception);
}

// A save that fails half-way (the file size limit is hit) leaves the previous file intact.
TEST(TemplateFile, FailedSaveKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/t.fr3";
  QFile previous(target);
  ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
  previous.write("previous contents");
  // Closing flushes the old contents to disk before the save is tried.
  previous.close();

  TfrxReport report;
  TfrxReportFile file(report);
  auto* page = Create("TfrxReportPage", &report);
  // 200 memos of 100 characters give at least 20000 bytes, far above the 4096 allowed below, so
  // the write has to fail part of the way through.
  for (int i = 0; i < 200; ++i)
    static_cast<TfrxMemoView*>(Create("TfrxMemoView", page))->SetText(QString(100, 'x'));

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Crossing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
  // write fails with an error that the save can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
  limited.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &limited);
  bool raised = false;
  try {
    file.SaveToFile(target);
  } catch (const Exception&) {
    raised = true;
  }
  // The limit and the handler apply to the whole process, so they are restored before the checks,
  // where a failing ASSERT would leave the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(raised);
  ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
  EXPECT_EQ(previous.readAll(), QByteArray("previous contents"));
  // The failed save must not leave a visible partial file beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"t.fr3"}));
  // And a save that succeeds replaces it.
  file.SaveToFile(target);
  // Closed and opened again by name, because an open handle would still show the old contents if
  // the save put a new file in its place.
  previous.close();
  ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
  EXPECT_TRUE(previous.readAll().startsWith("<?xml"));
}

// A template with a parent is written as "inherited" with a relative path, loads back over the
// parent's objects, and is byte-identical when saved again.
TEST(TemplateFile, ParentTemplateRoundTrip) {
  QTemporaryDir dir;
  // The parent lies in a subdirectory so that the stored relative path differs from a bare file
  // name.
  QDir(dir.path()).mkpath("base");
  const QString parentPath = dir.path() + "/base/parent.fr3";
  {
    TfrxReport parent;
    TfrxReportFile parentFile(parent);
    auto* page = Create("TfrxReportPage", &parent);
    auto* band = Create("TfrxReportTitle", page);
    band->SetBounds(0, 0, 700, 40);
    static_cast<TfrxMemoView*>(Create("TfrxMemoView", band))->SetText(QStringLiteral("Company"));
    parent.Variables().AddVariable("Base", "Shared", "1");
    parentFile.SaveToFile(parentPath);
  }
  const QString childPath = dir.path() + "/child.fr3";
  {
    TfrxReport child;
    TfrxReportFile childFile(child);
    // Loads the parent's objects into the child at once and marks them as ancestors, which the
    // next checks rely on.
    childFile.SetParentReport(parentPath);
    ASSERT_NE(child.FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_TRUE(child.FindObject(QStringLiteral("Memo1"))->IsAncestor());
    static_cast<TfrxMemoView*>(child.FindObject(QStringLiteral("Memo1")))
        ->SetText(QStringLiteral("Changed"));
    // The new memo belongs to the child but sits on an inherited band. Memo1 is already taken, so
    // it is named Memo2.
    auto* own = static_cast<TfrxMemoView*>(
        Create("TfrxMemoView", child.FindObject(QStringLiteral("ReportTitle1"))));
    own->SetText(QStringLiteral("Own"));
    childFile.SaveToFile(childPath);
  }
  QFile saved(childPath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray first = saved.readAll();
  auto document = Parse(first);
  EXPECT_EQ(document->Root()->Name(), QStringLiteral("inherited"));
  EXPECT_EQ(document->Root()->GetProp(QStringLiteral("ParentReport")),
            QStringLiteral("base/parent.fr3"));

  TfrxReport loaded;
  TfrxReportFile loadedFile(loaded);
  // Loaded by path rather than from bytes, since "base/parent.fr3" only has a meaning relative to
  // where the child lies.
  ASSERT_TRUE(loadedFile.LoadFromFile(childPath));
  EXPECT_TRUE(loadedFile.Errors().isEmpty()) << loadedFile.Errors().join('\n').toStdString();
  // "inherited" is only the element name in the template; the object keeps its real class.
  EXPECT_EQ(loaded.ClassName(), QStringLiteral("TfrxReport"));
  ASSERT_NE(loadedFile.ParentReportObject(), nullptr);
  EXPECT_EQ(static_cast<TfrxMemoView*>(loaded.FindObject(QStringLiteral("Memo1")))->Text(),
            QStringLiteral("Changed"));
  EXPECT_EQ(static_cast<TfrxMemoView*>(loaded.FindObject(QStringLiteral("Memo2")))->Text(),
            QStringLiteral("Own"));
  // The child never added this variable itself; it comes from the parent.
  EXPECT_EQ(loaded.Variables().VariablesOf("Base"), QStringList({"Shared"}));
  // Saving to a stream must still write the relative parent path, or the bytes would differ.
  EXPECT_EQ(SaveToBytes(loadedFile), first);
}

// A template that names itself as its parent loads once instead of forever.
TEST(TemplateFile, SelfParentDoesNotRecurse) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/self.fr3";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(test::kXmlDeclaration +
          "\r\n"
          "<inherited ParentReport=\"self.fr3\">\r\n  <TfrxReportPage "
          "Name=\"Page1\"/>\r\n</inherited>\r\n");
  // Closed before loading so that the text is on disk when the same path is opened again, both as
  // the template and as its parent.
  f.close();
  TfrxReport report;
  TfrxReportFile file(report);
  EXPECT_TRUE(file.LoadFromFile(path));
  EXPECT_NE(report.FindObject(QStringLiteral("Page1")), nullptr);
}

}  // namespace
}  // namespace zarvel
