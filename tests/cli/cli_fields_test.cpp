// zarvel-cli fields FILE through the real executable.

#include "support/child_process.h"
#include "support/xml_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using CliRun = zarvel::test::ProcessRun;

CliRun ZarvelCliFields(const QString& file) {
  return zarvel::test::RunProcess(zarvel::test::BinPath("zarvel-cli"),
                                  {QStringLiteral("fields"), file});
}

class CliFields : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Write(const QByteArray& bytes) {
    QFile file(dir_.filePath(QStringLiteral("report.fr3")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QTemporaryDir dir_;
};

// The GetDSFields text in UTF-8 and one line feed; script uses come after the objects' ones.
TEST_F(CliFields, PrintsTheFieldList) {
  const CliRun run =
      ZarvelCliFields(Write(zarvel::test::kXmlDeclaration +
                            "\n"
                            "<TfrxReport ScriptLanguage=\"PascalScript\" ScriptText.Text=\"begin x "
                            ":= &lt;Orders.&#34;Total&#34;&gt; end.\">\n"
                            "  <TfrxReportPage Name=\"Page1\">\n"
                            "    <TfrxMemoView Name=\"Memo1\" DataField=\"Name\" "
                            "DataSet=\"frxDBDataset1\" DataSetName=\"Customers\"/>\n"
                            "    <TfrxMemoView Name=\"Memo2\" Text=\"[Заказы.&#34;Сумма&#34;]\"/>\n"
                            "  </TfrxReportPage>\n"
                            "</TfrxReport>\n"));
  EXPECT_EQ(run.ExitCode, 0) << run.Err.constData();
  EXPECT_EQ(QString::fromUtf8(run.Out),
            QStringLiteral(u"frxDBDataset1.Name★Заказы.Сумма★Orders.Total★\n"));
  EXPECT_TRUE(run.Err.isEmpty());
}

// A document of another kind is no template (GetDSFields would give the empty text); a template
// that uses no fields prints just the line feed.
TEST_F(CliFields, OtherDocumentIsNoTemplate) {
  const QString other = Write(zarvel::test::kXmlDeclaration + "<preparedreport/>");
  const CliRun run = ZarvelCliFields(other);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "zarvel-cli: " + other.toUtf8() +
                         ": not a report template (root element preparedreport)\n");
  EXPECT_TRUE(run.Out.isEmpty());
  const CliRun empty = ZarvelCliFields(
      Write(zarvel::test::kXmlDeclaration + "<TfrxReport ScriptLanguage=\"PascalScript\"/>"));
  EXPECT_EQ(empty.ExitCode, 0);
  EXPECT_EQ(empty.Out, QByteArray("\n"));
}

// Errors of the scan and unreadable files go to standard error with exit code 2, nothing to
// standard output.
TEST_F(CliFields, ErrorsExitWithTwo) {
  const QString brokenFile = Write("not a template");
  const CliRun broken = ZarvelCliFields(brokenFile);
  EXPECT_EQ(broken.ExitCode, 2);
  EXPECT_EQ(broken.Err, "zarvel-cli: " + brokenFile.toUtf8() + ": Invalid file format\n");
  EXPECT_TRUE(broken.Out.isEmpty());

  const QString languageFile =
      Write(zarvel::test::kXmlDeclaration + "<TfrxReport ScriptLanguage=\"Perl\"/>");
  const CliRun language = ZarvelCliFields(languageFile);
  EXPECT_EQ(language.ExitCode, 2);
  EXPECT_EQ(language.Err,
            "zarvel-cli: " + languageFile.toUtf8() + ": Script language \"Perl\" not found\n");

  const QString missingFile = dir_.filePath(QStringLiteral("missing.fr3"));
  const CliRun missing = ZarvelCliFields(missingFile);
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_TRUE(missing.Err.startsWith("zarvel-cli: " + missingFile.toUtf8() + ": cannot read: "))
      << missing.Err.constData();
}

}  // namespace
