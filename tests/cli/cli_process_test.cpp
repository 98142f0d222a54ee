// zarvel-cli through the real executable.

#include "base/file_naming.h"
#include "support/child_process.h"
#include "support/xml_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Both streams are kept as the raw bytes the child wrote, so tests compare them directly with the
// UTF-8 literals of this source.
struct ProcessResult {
  int exitCode = -1;
  std::string out;  // UTF-8
  std::string err;
};

// Arguments go over as a list, so a path with spaces stays one argument. The working directory
// matters only to tests that pass a relative file name.
ProcessResult ZarvelCli(const QStringList& arguments, const QString& workingDir = QString()) {
  const zarvel::test::ProcessRun run = zarvel::test::RunProcess(
      zarvel::test::BinPath("zarvel-cli"), arguments, {.WorkingDir = workingDir});
  return {run.ExitCode, run.Out.toStdString(), run.Err.toStdString()};
}

class CliCheck : public testing::Test {
protected:
  // The fatal ASSERT in SetUp keeps the test body from running when no temporary folder could be
  // made.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Creates or overwrites a file in the test's own folder and returns its full path. The local
  // QFile closes on return, which flushes the bytes before the child process opens the file.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QTemporaryDir dir_;
};

// A template: root name, every element counted (root included), UTF-8 from its declaration.
TEST_F(CliCheck, DescribesATemplate) {
  // Six elements: the report, the data page, the report page, the master data band and its two
  // memos.
  const QString file = Write(
      "sales.fr3",
      zarvel::test::kXmlDeclaration +
          "\n"
          "<TfrxReport Version=\"4.15.4\" ReportOptions.Name=\"Продажи\">\n"
          "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\"/>\n"
          "  <TfrxReportPage Name=\"Page1\">\n"
          "    <TfrxMasterData Name=\"MasterData1\" DataSetName=\"Sales\">\n"
          "      <TfrxMemoView Name=\"Memo1\" Text=\"[Sales.&#34;Amount&#34;]\"/>\n"
          "      <TfrxMemoView Name=\"Memo2\" Text=\"&#1048;&#1090;&#1086;&#1075;&#1086;\"/>\n"
          "    </TfrxMasterData>\n"
          "  </TfrxReportPage>\n"
          "</TfrxReport>\n");
  const ProcessResult run = ZarvelCli({"check", file});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "root: TfrxReport\nelements: 6\nencoding: utf-8\n");
  EXPECT_EQ(run.err, "");
}

// The old format (version 1.0 without standalone) reads as ANSI; a file name may start with "-"
// after "--".
TEST_F(CliCheck, ReportsTheOldAnsiFormat) {
  // The returned path is dropped on purpose: a full path would start with the folder, not with
  // "-", and would not exercise the "--" separator.
  Write(
      "-old.fr3",
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
      "<TfrxReport><TfrxReportPage><TfrxMemoView Width=\"338,1107\" Text=\"\xCE\xF2\xF7\xE5\xF2\"/>"
      "</TfrxReportPage></TfrxReport>\n");
  // The bare name resolves only because the child runs inside the temporary folder.
  const ProcessResult run = ZarvelCli({"check", "--", "-old.fr3"}, dir_.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "root: TfrxReport\nelements: 3\nencoding: ansi\n");
}

// Malformed input of each kind the reader refuses: exactly "Invalid file format", exit code 2.
TEST_F(CliCheck, MalformedInputIsBadInput) {
  // In order: no bytes at all, no XML declaration, a raw "<" inside an attribute value, a page
  // closed by its parent's end tag, and an attribute value cut off by the end of the file.
  const QByteArray inputs[] = {
      "",
      "<TfrxReport/>",
      "<?xml version=\"1.0\" standalone=\"no\"?><TfrxReport Name=\"a<b\"/>",
      "<?xml version=\"1.0\" standalone=\"no\"?><TfrxReport><TfrxReportPage></TfrxReport>",
      "<?xml version=\"1.0\" standalone=\"no\"?><TfrxReport Name=\"unterminated",
  };
  for (const QByteArray& bytes : inputs) {
    // Each round reuses the same name; opening with WriteOnly truncates, so nothing of the
    // previous input remains.
    const QString file = Write("bad.fr3", bytes);
    const ProcessResult run = ZarvelCli({"check", file});
    EXPECT_EQ(run.exitCode, 2) << bytes.toStdString();
    EXPECT_EQ(run.err, "zarvel-cli: " + file.toStdString() + ": Invalid file format\n")
        << bytes.toStdString();
    // Some inputs break only after the root element has begun, so this also rules out a partial
    // summary printed before the error.
    EXPECT_EQ(run.out, "") << bytes.toStdString();
  }
}

// A missing file or a folder is bad input with a message naming it.
TEST_F(CliCheck, UnreadableFileIsBadInput) {
  for (const QString& path : {dir_.filePath("missing.fr3"), dir_.path()}) {
    const ProcessResult run = ZarvelCli({"check", path});
    EXPECT_EQ(run.exitCode, 2) << path.toStdString();
    // Only the prefix is compared; the reason after "cannot read: " is left open.
    EXPECT_TRUE(run.err.starts_with("zarvel-cli: " + path.toStdString() + ": cannot read: "))
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Wrong command lines are usage errors (exit 64) with a hint on standard error and nothing on
// standard output.
TEST(CliUsage, WrongCommandLinesExitWith64) {
  // The test creates neither a.fr3 nor b.fr3. Exit code 64 instead of 2 therefore shows that the
  // arguments are judged before a file is opened.
  const std::pair<QStringList, const char*> cases[] = {
      {{}, "zarvel-cli: missing command\n"},
      {{"frobnicate"}, "zarvel-cli: unknown command 'frobnicate'\n"},
      {{"--frobnicate"}, "zarvel-cli: unknown option '--frobnicate'\n"},
      {{"check"}, "zarvel-cli: check: expected FILE\n"},
      {{"check", "a.fr3", "b.fr3"}, "zarvel-cli: check: expected FILE\n"},
      {{"check", "--verbose", "a.fr3"}, "zarvel-cli: check: unknown option '--verbose'\n"},
  };
  for (const auto& [arguments, message] : cases) {
    const ProcessResult run = ZarvelCli(arguments);
    EXPECT_EQ(run.exitCode, 64) << arguments.join(' ').toStdString();
    EXPECT_EQ(run.err, std::string(message) + "Try 'zarvel-cli --help' for more information.\n")
        << arguments.join(' ').toStdString();
    EXPECT_EQ(run.out, "") << arguments.join(' ').toStdString();
  }
}

// --help lists the sub-commands, --version gives the project version; both on standard output.
TEST(CliUsage, HelpAndVersion) {
  for (const QString& option : QStringList{"--help", "-h"}) {
    const ProcessResult help = ZarvelCli({option});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: zarvel-cli COMMAND")) << help.out;
    // The leading line break and two spaces match the row in the command list, not a mention of
    // check elsewhere in the text.
    EXPECT_TRUE((help.out.find("\n  check FILE ") != std::string::npos)) << help.out;
    EXPECT_EQ(help.err, "");
  }
  // Help wins over the missing FILE: "check" alone exits with 64, but with --help it exits with 0.
  const ProcessResult commandHelp = ZarvelCli({"check", "--help"});
  EXPECT_EQ(commandHelp.exitCode, 0);
  EXPECT_TRUE(commandHelp.out.starts_with("Usage: zarvel-cli check FILE\n")) << commandHelp.out;

  for (const QString& option : QStringList{"--version", "-V"}) {
    const ProcessResult version = ZarvelCli({option});
    EXPECT_EQ(version.exitCode, 0);
    // The literals are joined at compile time, so ZARVEL_PROJECT_VERSION must be defined as a
    // quoted string.
    EXPECT_EQ(version.out, "zarvel-cli " ZARVEL_PROJECT_VERSION "\n");
  }
  // The file carries the same version as it prints.
  EXPECT_EQ(zarvel::FileVersionText(QStringLiteral(ZARVEL_BIN_DIR "/zarvel-cli")),
            ZARVEL_PROJECT_VERSION);
}

}  // namespace
