#include "scan/template_scan.h"

#include "fr3/classes/data_set_registry.h"
#include "kit/script/script_language.h"
#include "scan_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zarvel {
namespace {

using testing::EmptyScript;
using testing::TemplateScan;
using testing::TemplateWith;
using testing::TemplateXml;

const QString kLanguages[] = {QStringLiteral("PascalScript"), QStringLiteral("C++Script"),
                              QStringLiteral("BasicScript"), QStringLiteral("JScript")};

QStringList ScanObjects(const QString& objects,
                        const QString& language = QStringLiteral("PascalScript")) {
  TemplateScan scan(TemplateWith(language, EmptyScript(language), objects));
  EXPECT_TRUE(scan.Result);
  return scan.DataSets();
}

// The object cases: attributes, bracketed text, switched-off expressions, group conditions.
TEST(CreateFakeDataSets, ObjectCases) {
  const struct {
    const char* Objects;
    QStringList Expected;
  } cases[] = {
      // An object's DataField records the use; its Text is then not read.
      {R"(<TfrxMemoView Name="Memo1" DataField="Name" DataSet="frxDBDataset1" DataSetName="Customers" Text="[Other.«X»]"/>)",
       {"frxDBDataset1/Customers: Name"}},
      {R"(<TfrxMemoView Text="[Customers.«Name»] [Orders.«Sum»]"/>)",
       {"Customers/Customers: Name", "Orders/Orders: Sum"}},
      {R"(<TfrxMemoView AllowExpressions="False" Text="[Customers.«Name»]"/>)", {}},
      {R"(<TfrxGroupHeader Condition="Orders.«Date»"/>)", {"Orders/Orders: Date"}},
      // An unclosed bracket hands on its content less the closing quote: no reference is left.
      {R"(<TfrxMemoView Text="[Customers.«Name»"/>)", {}},
      {R"(<TfrxMemoView Text="[Customers.«Na]me»]"/>)", {"Customers/Customers: Na]me"}},
      {R"(<TfrxMemoView Text="[1st.«a»] [my.data.«b»] [Заказы.«Сумма»]"/>)",
       {"Заказы/Заказы: Сумма"}},
      // A native database data set listed first makes no fake data set; listed after its uses, it
      // is too late.
      {R"(<TfrxADOQuery UserName="Orders"/><TfrxMemoView Text="[Orders.«Sum»]"/>)", {}},
      {R"(<TfrxMemoView Text="[Orders.«Sum»]"/><TfrxADOQuery UserName="Orders"/><TfrxMemoView Text="[Orders.«Tax»]"/>)",
       {"Orders/Orders: Sum, Tax"}},
      // Data sets bound to bands or listed in the template but never read get nothing.
      {R"(<TfrxMasterData DataSet="frxDBDataset1" DataSetName="Customers"/>)", {}},
      // A data set made from attributes keeps its Name when later uses name it by its user name.
      {R"(<TfrxMemoView DataField="Name" DataSet="frxDBDataset1" DataSetName="Customers"/><TfrxMemoView Text="[CUSTOMERS.«City»] [customers.«NAME»]"/>)",
       {"frxDBDataset1/Customers: Name, City"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScanObjects(QString::fromUtf8(c.Objects)), c.Expected) << c.Objects;
}

// Expressions in brackets, bar codes, check boxes and group conditions, in every language.
TEST(CreateFakeDataSets, ExpressionsInEveryLanguage) {
  const QString objects = QStringLiteral(
      R"(<TfrxMemoView Text="[IIF(&lt;Customers.«Active»&gt;, 'Y', 'N')]"/>)"
      R"(<TfrxMemoView Text="[&lt;Customers.«Bonus»&gt; + '&lt;Hidden.«InString»&gt;']"/>)"
      R"(<TfrxBarCodeView Expression="&lt;Items.«Ean»&gt;"/>)"
      R"(<TfrxCheckBoxView Expression="&lt;Items.«Paid»&gt;"/>)"
      R"(<TfrxGroupHeader Condition="&lt;Orders.«Date»&gt;"/>)"
      R"(<TfrxMemoView Text="[&lt;Broken.«Syntax»&gt; +]"/>)");
  for (const QString& language : kLanguages)
    EXPECT_EQ(ScanObjects(objects, language),
              QStringList({"Customers/Customers: Active, Bonus", "Items/Items: Ean, Paid",
                           "Orders/Orders: Date"}))
        << language.toStdString();
}

// The language name is matched ignoring Latin letter case only.
TEST(CreateFakeDataSets, LanguageNameCase) {
  const QString objects =
      QStringLiteral(R"(<TfrxMemoView Text="[&lt;Customers.«Active»&gt; + 1]"/>)");
  for (const char* language :
       {"pascalscript", "PASCALSCRIPT", "c++script", "basicscript", "jscript"}) {
    TemplateScan scan(TemplateWith(QString::fromUtf8(language), QString(), objects));
    EXPECT_EQ(scan.DataSets(), QStringList({"Customers/Customers: Active"})) << language;
  }
}

// A language outside the four: expressions are skipped, then the script scan raises the engine's
// error; plain references found before stay recorded, expression references never are.
TEST(CreateFakeDataSets, UnknownLanguage) {
  FakeDataSetOwner owner;
  TfrxReport report;
  QByteArray bytes = TemplateWith(
      QStringLiteral("Perl"), QStringLiteral("print 1;"),
      QStringLiteral(
          R"(<TfrxMemoView Text="[IIF(&lt;Customers.«Active»&gt;, 1, 0)] [Orders.«Sum»]"/>)"));
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  EXPECT_THROW(CreateFakeDataSets(report, QString(), &stream, owner), EScriptLanguageNotFound);
  EXPECT_EQ(testing::DescribeDataSets(report), QStringList({"Orders/Orders: Sum"}));

  // A template without ScriptLanguage: no language either.
  report.EnabledDataSets().Clear();
  bytes = TemplateXml(QStringLiteral(
      R"(<TfrxReport><TfrxMemoView Text="[Orders.«Sum»] [&lt;Customers.«Active»&gt;]"/></TfrxReport>)"));
  QBuffer noLanguage(&bytes);
  noLanguage.open(QIODevice::ReadOnly);
  EXPECT_THROW(CreateFakeDataSets(report, QString(), &noLanguage, owner), EScriptLanguageNotFound);
  EXPECT_EQ(testing::DescribeDataSets(report), QStringList({"Orders/Orders: Sum"}));
}

// The realistic scripts of tests/fixtures/scan: references are found after the objects' ones, in
// order of first use; those in comments and string literals are not.
TEST(CreateFakeDataSets, RealisticScriptsInEveryLanguage) {
  const struct {
    QString Language;
    const char* File;
  } cases[] = {{"PascalScript", "script.pas"},
               {"C++Script", "script.cpp"},
               {"BasicScript", "script.vb"},
               {"JScript", "script.js"}};
  const QString objects = QStringLiteral(
      R"(<TfrxMasterData Name="MasterData1" DataSet="frxDBDataset1" DataSetName="Customers">)"
      R"(<TfrxMemoView Name="Memo1" DataField="Name" DataSet="frxDBDataset1" DataSetName="Customers"/>)"
      R"(<TfrxMemoView Name="Memo2" Text="Code: [Items.«Code»]"/></TfrxMasterData>)");
  for (const auto& c : cases) {
    QFile file(QStringLiteral(ZARVEL_FIXTURES "/scan/") + QString::fromUtf8(c.File));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.File;
    TemplateScan scan(TemplateWith(c.Language, QString::fromUtf8(file.readAll()), objects));
    EXPECT_EQ(scan.DataSets(), QStringList({"frxDBDataset1/Customers: Name, Discount",
                                            "Items/Items: Code, Quantity, Price",
                                            "Orders/Orders: Total", "Заказы/Заказы: Сумма"}))
        << c.File;
  }
}

// A script with a syntax error records nothing of its own; the objects' uses stay.
TEST(CreateFakeDataSets, ScriptSyntaxError) {
  const QString objects = QStringLiteral(R"(<TfrxMemoView Text="[Customers.«Name»]"/>)");
  const QString scripts[] = {QStringLiteral("begin if <Orders.\"Total\"> > then end."),
                             QStringLiteral("{ if (<Orders.\"Total\"> > ) {} }"),
                             QStringLiteral("If <Orders.\"Total\"> > Then\r\nEnd If"),
                             QStringLiteral("if (<Orders.\"Total\"> > ) {}")};
  for (int i = 0; i < 4; ++i) {
    TemplateScan scan(TemplateWith(kLanguages[i], scripts[i], objects));
    EXPECT_EQ(scan.DataSets(), QStringList({"Customers/Customers: Name"}))
        << kLanguages[i].toStdString();
  }
}

// Documents that are no template: false, and the enabled data sets emptied all the same.
TEST(CreateFakeDataSets, OtherDocumentsAndBrokenBytes) {
  FakeDataSetOwner owner;
  TfrxReport report;
  TfrxUserDataSet earlier;
  const auto scan = [&](QByteArray bytes) {
    report.EnabledDataSets().Add(&earlier);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    return CreateFakeDataSets(report, QString(), &stream, owner);
  };
  EXPECT_FALSE(scan(TemplateXml(
      QStringLiteral(R"(<TfrxReportPage><TfrxMemoView Text="[A.«b»]"/></TfrxReportPage>)"))));
  EXPECT_EQ(report.EnabledDataSets().Count(), 0);
  EXPECT_FALSE(scan(
      TemplateXml(QStringLiteral(R"(<tfrxreport><TfrxMemoView Text="[A.«b»]"/></tfrxreport>)"))));
  EXPECT_EQ(report.EnabledDataSets().Count(), 0);
  for (const QByteArray& broken : {QByteArray(), QByteArray("   "), QByteArray("<TfrxReport/>")}) {
    try {
      scan(broken);
      ADD_FAILURE() << "no error for '" << broken.constData() << "'";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), u"Invalid file format");
    }
    EXPECT_EQ(report.EnabledDataSets().Count(), 0);
  }
  EXPECT_EQ(owner.Count(), 0);
}

// The template comes from an existing file (links followed) before the stream; a stream is read
// from its current position; with neither the document stays empty.
TEST(CreateFakeDataSets, FileOrStream) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("orders.fr3"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TemplateWith(QStringLiteral("PascalScript"), QString(),
                            QStringLiteral(R"(<TfrxMemoView Text="[FromFile.«F»]"/>)")));
  }
  const QString link = dir.filePath(QStringLiteral("link.fr3"));
  ASSERT_TRUE(QFile::link(path, link));
  QByteArray streamBytes =
      "skipped" + TemplateWith(QStringLiteral("PascalScript"), QString(),
                               QStringLiteral(R"(<TfrxMemoView Text="[FromStream.«S»]"/>)"));
  const auto scan = [&](const QString& fileName, bool withStream) {
    FakeDataSetOwner owner;
    TfrxReport report;
    QBuffer stream(&streamBytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(7);
    const bool result = CreateFakeDataSets(report, fileName, withStream ? &stream : nullptr, owner);
    return testing::DescribeDataSets(report).join(u';') +
           QString::fromUtf16(result ? u" true" : u" false");
  };
  EXPECT_EQ(scan(path, true), u"FromFile/FromFile: F true");
  EXPECT_EQ(scan(link, false), u"FromFile/FromFile: F true");
  EXPECT_EQ(scan(dir.filePath(QStringLiteral("missing.fr3")), true),
            u"FromStream/FromStream: S true");
  EXPECT_EQ(scan(dir.path(), true), u"FromStream/FromStream: S true");  // a folder is no file
  EXPECT_EQ(scan(QString(), true), u"FromStream/FromStream: S true");
  EXPECT_EQ(scan(dir.filePath(QStringLiteral("missing.fr3")), false), u" false");
}

// Fake data sets of the launch modes outlive the report and stay registered; each scan's data
// sets are new ones.
TEST(CreateFakeDataSets, ProcessWideOwnerKeepsDataSets) {
  const QByteArray bytes =
      TemplateWith(QStringLiteral("PascalScript"), QString(),
                   QStringLiteral(R"(<TfrxMemoView Text="[LaunchMode.«Field»]"/>)"));
  TfrxDataSet* kept = nullptr;
  {
    TfrxReport report;
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    ASSERT_TRUE(CreateFakeDataSets(report, QString(), &stream));
    ASSERT_EQ(report.EnabledDataSets().Count(), 1);
    kept = report.EnabledDataSets().Items(0).DataSet();
  }
  EXPECT_EQ(TfrxDataSetRegistry::Instance().Find(QStringLiteral("launchmode"), nullptr), kept);
  EXPECT_EQ(kept->UserName(), u"LaunchMode");
}

}  // namespace
}  // namespace zarvel
