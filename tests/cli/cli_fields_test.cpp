// zarvel-cli fields FILE through the real executable.

#include "support/child_process.h"
#include "support/xml_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using CliRun = zarvel::test::ProcessRun;

CliRun ZarvelCliFields(const QString& file) {
  return zarvel::test::RunProcess(zarvel::test::BinPath("zarvel-cli"), {QStringLiteral("fields"), file});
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
  const CliRun run = ZarvelCliFields(Write(
      zarvel::test::kXmlDeclaration + "\n"
      "<TfrxReport ScriptLanguage=\"PascalScript\" ScriptText.Text=\"begin x := &lt;Orders.&#34;Total&#34;&gt; end.\">\n"
      "  <TfrxReportPage Name=\"Page1\">\n"
      "    <TfrxMemoView Name=\"Memo1\" DataField=\"Name\" DataSet=\"frxDBDataset1\" DataSetName=\"Customers\"/>\n"
      "    <TfrxMemoView Name=\"Memo2\" Text=\"[Заказы.&#34;Сумма&#34;]\"/>\n"
      "  </TfrxReportPage>\n"
      "</TfrxReport>\n"));
  EXPECT_EQ(run.ExitCode, 0) << run.Err.constData();
  EXPECT_EQ(QString::fromUtf8(run.Out), QStringLiteral(u"frxDBDataset1.Name★Заказы.Сумма★Orders.Total★\n"));
  EXPECT_TRUE(run.Err.isEmpty());
}

// A document of another kind: the empty text, so just the line feed.
TEST_F(CliFields, OtherDocumentPrintsEmptyLine) {
  const CliRun run = ZarvelCliFields(Write(zarvel::test::kXmlDeclaration + "<preparedreport/>"));
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, QByteArray("\n"));
}

// Errors of the scan and unreadable files go to standard error with exit code 2, nothing to standard output.
TEST_F(CliFields, ErrorsExitWithTwo) {
  const CliRun broken = ZarvelCliFields(Write("not a template"));
  EXPECT_EQ(broken.ExitCode, 2);
  EXPECT_EQ(broken.Err, QByteArray("Invalid file format\n"));
  EXPECT_TRUE(broken.Out.isEmpty());

  const CliRun language = ZarvelCliFields(
      Write(zarvel::test::kXmlDeclaration + "<TfrxReport ScriptLanguage=\"Perl\"/>"));
  EXPECT_EQ(language.ExitCode, 2);
  EXPECT_EQ(language.Err, QByteArray("Script language \"Perl\" not found\n"));

  const CliRun missing = ZarvelCliFields(dir_.filePath(QStringLiteral("missing.fr3")));
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_TRUE(missing.Err.startsWith("zarvel-cli: cannot read"));
}

}  // namespace
