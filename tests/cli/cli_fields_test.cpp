// zarvel-cli fields FILE through the real executable.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct CliRun {
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

CliRun ZarvelCliFields(const QString& file) {
  QProcess process;
  process.start(QStringLiteral(ZARVEL_BIN_DIR "/zarvel-cli"), {QStringLiteral("fields"), file});
  CliRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "zarvel-cli did not end";
    return run;
  }
  run.ExitCode = process.exitCode();
  run.Out = process.readAllStandardOutput();
  run.Err = process.readAllStandardError();
  return run;
}

class CliFields : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  QString Write(const QByteArray& bytes) {
    QFile file(FDir.filePath(QStringLiteral("report.fr3")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QTemporaryDir FDir;
};

// The GetDSFields text in UTF-8 and one line feed; script uses come after the objects' ones.
TEST_F(CliFields, PrintsTheFieldList) {
  const CliRun run = ZarvelCliFields(Write(
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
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

// A document of another kind is no template (GetDSFields would give the empty text); a template
// that uses no fields prints just the line feed.
TEST_F(CliFields, OtherDocumentIsNoTemplate) {
  const QString other = Write("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><preparedreport/>");
  const CliRun run = ZarvelCliFields(other);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "zarvel-cli: " + other.toUtf8() + ": not a report template (root element preparedreport)\n");
  EXPECT_TRUE(run.Out.isEmpty());
  const CliRun empty = ZarvelCliFields(Write("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport ScriptLanguage=\"PascalScript\"/>"));
  EXPECT_EQ(empty.ExitCode, 0);
  EXPECT_EQ(empty.Out, QByteArray("\n"));
}

// Errors of the scan and unreadable files go to standard error with exit code 2, nothing to standard output.
TEST_F(CliFields, ErrorsExitWithTwo) {
  const QString brokenFile = Write("not a template");
  const CliRun broken = ZarvelCliFields(brokenFile);
  EXPECT_EQ(broken.ExitCode, 2);
  EXPECT_EQ(broken.Err, "zarvel-cli: " + brokenFile.toUtf8() + ": Invalid file format\n");
  EXPECT_TRUE(broken.Out.isEmpty());

  const QString languageFile =
      Write("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport ScriptLanguage=\"Perl\"/>");
  const CliRun language = ZarvelCliFields(languageFile);
  EXPECT_EQ(language.ExitCode, 2);
  EXPECT_EQ(language.Err, "zarvel-cli: " + languageFile.toUtf8() + ": Script language \"Perl\" not found\n");

  const QString missingFile = FDir.filePath(QStringLiteral("missing.fr3"));
  const CliRun missing = ZarvelCliFields(missingFile);
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_TRUE(missing.Err.startsWith("zarvel-cli: " + missingFile.toUtf8() + ": cannot read: ")) << missing.Err.constData();
}

}  // namespace
