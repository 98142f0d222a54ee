// zarvel-cli eval through the real executable: values as text objects show them, scripts and
// templates in scope, errors as LINE:COLUMN: message with exit code 2, and the time-out.

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using zarvel::test::BinPath;
using zarvel::test::ProcessRun;
using zarvel::test::RunProcess;

// Each test writes the script or template it needs into a temporary folder, runs zarvel-cli eval
// as a child process and compares the exit code and both output streams. Eval puts the subcommand
// in front of the arguments and decodes the raw bytes as UTF-8, so the tests compare text. The
// tests expect 0 when a value was printed, 2 when the evaluation failed and 64 when the command
// line was wrong.
struct CliRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

CliRun Eval(const QStringList& arguments) {
  const ProcessRun run =
      RunProcess(BinPath("zarvel-cli"), QStringList{QStringLiteral("eval")} + arguments);
  return {run.ExitCode, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

class CliEval : public testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test goes on without its
  // folder.
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(FDir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file closes when it goes out of scope on return, so the child process finds all the
    // bytes on disk.
    return file.fileName();
  }
  QTemporaryDir FDir;
};

TEST_F(CliEval, PrintsTheValueInEachLanguage) {
  EXPECT_EQ(Eval({QStringLiteral("IntToStr(6 * 7) + '!'")}).Out, QStringLiteral("42!\n"));
  // The & operator joins its operands as text: "a" and Len("xyz") = 3 give a3.
  const CliRun basic = Eval({QStringLiteral("--language"), QStringLiteral("BasicScript"),
                             QStringLiteral("\"a\" & Len(\"xyz\")")});
  EXPECT_EQ(basic.ExitCode, 0) << basic.Err.toStdString();
  EXPECT_EQ(basic.Out, QStringLiteral("a3\n"));
  EXPECT_EQ(
      Eval({QStringLiteral("--language=JScript"), QStringLiteral("1 > 0 ? true : false")}).Out,
      QStringLiteral("True\n"));
  // The -- ends the options; without it the leading minus of -7 * 2 would look like one.
  EXPECT_EQ(Eval({QStringLiteral("--language"), QStringLiteral("C++Script"), QStringLiteral("--"),
                  QStringLiteral("-7 * 2")})
                .Out,
            QStringLiteral("-14\n"));
  EXPECT_EQ(
      Eval({QStringLiteral("--language"), QStringLiteral("Klingon"), QStringLiteral("1")}).ExitCode,
      64);
}

TEST_F(CliEval, ScriptGlobalsAndRoutinesAreInScope) {
  const QString script = Write(
      QStringLiteral("lib.pas"),
      "var Base: Integer;\nfunction Twice(n: Integer): Integer;\nbegin Result := n * 2; end;\n"
      "begin Base := 20; end.\n");
  // The script's main block has to run before the expression: it sets Base to 20, and Twice(20) +
  // 2 is 42.
  const CliRun run = Eval({QStringLiteral("--script"), script, QStringLiteral("Twice(Base) + 2")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out, QStringLiteral("42\n"));
}

TEST_F(CliEval, ErrorsAndTimeOut) {
  const CliRun error = Eval({QStringLiteral("1 + Nope")});
  EXPECT_EQ(error.ExitCode, 2);
  // Columns count from 1: in "1 + Nope" the unknown name starts at the fifth character.
  EXPECT_EQ(error.Err, QStringLiteral("1:5: Undeclared identifier: 'Nope'\n"));
  EXPECT_TRUE(error.Out.isEmpty());
  EXPECT_EQ(Eval({QStringLiteral("(1 +")}).ExitCode, 2);
  // The endless loop is in the script's main block, so the limit has to cover the script's run
  // too, not just the trivial expression 1.
  const QString endless = Write(QStringLiteral("endless.pas"), "begin\n  while True do ;\nend.\n");
  const CliRun timeout = Eval({QStringLiteral("--timeout"), QStringLiteral("1"),
                               QStringLiteral("--script"), endless, QStringLiteral("1")});
  EXPECT_EQ(timeout.ExitCode, 2);
  EXPECT_TRUE(timeout.Err.contains(QStringLiteral("time-out"))) << timeout.Err.toStdString();
  EXPECT_EQ(
      Eval({QStringLiteral("--timeout"), QStringLiteral("soon"), QStringLiteral("1")}).ExitCode,
      64);
}

// A template's objects with their properties, its variables and its data sets (with the placeholder
// data of batch export) are in scope, in the template's script language.
TEST_F(CliEval, ReportObjectsVariablesAndFields) {
  const QString report =
      Write(QStringLiteral("report.fr3"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
            "<TfrxReport ScriptLanguage=\"JScript\" ScriptText.Text=\"var Greeting = 'Hi';\">\n"
            "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\">\n"
            "    <TfrxMasterData Name=\"MasterData1\">\n"
            "      <TfrxMemoView Name=\"Memo1\" Left=\"10\" Text=\"[Orders.&#34;Total&#34;]\"/>\n"
            "    </TfrxMasterData>\n"
            "  </TfrxReportPage>\n"
            "</TfrxReport>\n");
  // The inner parentheses add 1 to the field before the text is joined. The placeholder value
  // counts as 0 there, so the last part is 1.
  const CliRun run = Eval({QStringLiteral("--report"), report,
                           QStringLiteral("Greeting + ' ' + Memo1.Left + ' ' + Page1.PaperWidth + "
                                          "' ' + (<Orders.\"Total\"> + 1)")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out, QStringLiteral("Hi 10 210 1\n"));
  const CliRun missing =
      Eval({QStringLiteral("--report"), report, QStringLiteral("<Orders.\"Nope\">")});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_TRUE(missing.Err.contains(QStringLiteral("Orders.\"Nope\""))) << missing.Err.toStdString();
}

}  // namespace
