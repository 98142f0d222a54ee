// zarvel-cli on files and outputs that are not what a command expects: cut-off and deeply nested
// templates, special files as input and as target, unwritable standard output, long echoes.

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

using zarvel::test::RunOptions;

RunOptions InputBytes(const QByteArray& bytes) { return {.Input = bytes}; }
RunOptions InputFrom(const QString& file) { return {.InputFile = file}; }
RunOptions OutputTo(const QString& file) { return {.OutputFile = file}; }

CliRun ZarvelCli(const QStringList& arguments, const RunOptions& options = {}) {
  const zarvel::test::ProcessRun run =
      zarvel::test::RunProcess(zarvel::test::BinPath("zarvel-cli"), arguments, options);
  return {run.ExitCode, run.Out.toStdString(), run.Err.toStdString()};
}

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";

// A template whose page holds `depth` - 2 text objects, each inside the one before (the report is
// level 1, the page level 2).
QByteArray NestedTemplate(int depth) {
  QByteArray bytes =
      kDeclaration + "<TfrxReport ScriptLanguage=\"PascalScript\"><TfrxReportPage Name=\"Page1\">";
  for (int level = 3; level <= depth; ++level)
    bytes += "<TfrxMemoView Name=\"M" + QByteArray::number(level) + "\">";
  for (int level = 3; level <= depth; ++level) bytes += "</TfrxMemoView>";
  return bytes + "</TfrxReportPage></TfrxReport>\n";
}

const QByteArray kTemplate =
    kDeclaration +
    "<TfrxReport ScriptLanguage=\"PascalScript\">\n"
    "  <TfrxReportPage Name=\"Page1\">\n"
    "    <TfrxMasterData Name=\"MasterData1\" DataSetName=\"Orders\">\n"
    "      <TfrxMemoView Name=\"Memo1\" Text=\"[Orders.&#34;Total&#34;]\"/>\n"
    "    </TfrxMasterData>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>\n";

class CliHostile : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(FDir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QString Fifo(const QString& name) {
    const QString path = FDir.filePath(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
  }
  QTemporaryDir FDir;
};

// A template cut off in transfer (right after a complete tag, or inside a comment, a character
// data section or a tag) is refused by every command, and resave writes nothing.
TEST_F(CliHostile, CutOffTemplatesAreInvalid) {
  std::vector<QByteArray> cuts;
  for (qsizetype at = kTemplate.indexOf("<TfrxReport "); at >= 0;
       at = kTemplate.indexOf('>', at + 1))
    if (at + 1 < kTemplate.trimmed().size()) cuts.push_back(kTemplate.left(at + 1));
  cuts.push_back(kDeclaration);
  cuts.push_back(kDeclaration.left(20));
  cuts.push_back(kTemplate.left(kTemplate.indexOf("</TfrxReportPage>")) + "<!-- the tail ");
  cuts.push_back(kTemplate.left(kTemplate.indexOf("</TfrxReportPage>")) + "<![CDATA[ x > y ");
  cuts.push_back(kTemplate.left(kTemplate.indexOf("</TfrxReportPage>")) + "<TfrxMemoView Name=\"M");
  ASSERT_GT(cuts.size(), 8u);
  const QString out = FDir.filePath(QStringLiteral("out.fr3"));
  for (const QByteArray& cut : cuts) {
    const QString file = Write(QStringLiteral("cut.fr3"), cut);
    for (const char* command : {"check", "info", "fields"}) {
      const CliRun run = ZarvelCli({QString::fromLatin1(command), file});
      EXPECT_EQ(run.exitCode, 2) << command << " " << cut.toStdString();
      EXPECT_EQ(run.err, "zarvel-cli: " + file.toStdString() + ": Invalid file format\n")
          << cut.toStdString();
      EXPECT_EQ(run.out, "") << command;
    }
    const CliRun resave = ZarvelCli({QStringLiteral("resave"), file, out});
    EXPECT_EQ(resave.exitCode, 2) << cut.toStdString();
    EXPECT_FALSE(QFile::exists(out)) << cut.toStdString();
  }
  EXPECT_EQ(
      ZarvelCli({QStringLiteral("info"), Write(QStringLiteral("whole.fr3"), kTemplate)}).exitCode,
      0);
}

// Component trees nest up to the limit (1,000 levels with the report) and are written back whole;
// one level more is a clean load error, also for an unknown class kept as it was read.
TEST_F(CliHostile, NestingBeyondTheLimitIsALoadError) {
  const QString deepest = Write(QStringLiteral("deepest.fr3"), NestedTemplate(1000));
  const QString out = FDir.filePath(QStringLiteral("out.fr3"));
  const CliRun info = ZarvelCli({QStringLiteral("info"), deepest});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("TfrxMemoView: 998\n"), std::string::npos) << info.out.substr(0, 400);
  const CliRun resave = ZarvelCli({QStringLiteral("resave"), deepest, out});
  ASSERT_EQ(resave.exitCode, 0) << resave.err;
  QFile saved(out);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().count("</TfrxMemoView>"), 997);  // the innermost one closes itself

  QByteArray opaque = NestedTemplate(1000);
  opaque.replace("<TfrxMemoView Name=\"M1000\"></TfrxMemoView>",
                 "<TUnknownBox><TUnknownBox/></TUnknownBox>");
  ASSERT_TRUE(opaque.contains("TUnknownBox"));
  for (const QByteArray& bytes : {NestedTemplate(1001), opaque}) {
    const QString file = Write(QStringLiteral("deeper.fr3"), bytes);
    const QStringList commands[] = {
        {QStringLiteral("info"), file},
        {QStringLiteral("resave"), file, FDir.filePath(QStringLiteral("never.fr3"))}};
    for (const QStringList& arguments : commands) {
      const CliRun run = ZarvelCli(arguments);
      EXPECT_EQ(run.exitCode, 2) << arguments.front().toStdString();
      EXPECT_EQ(run.err, "zarvel-cli: " + file.toStdString() + ": Nesting too deep\n");
    }
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("never.fr3"))));
  }
}

// Saving refuses a target that is no regular file (nothing is written into or over it), keeps an
// existing file's permission bits, and removes what an interrupted save of the same target left.
TEST_F(CliHostile, SavesRefuseSpecialTargetsAndKeepPermissions) {
  const QString in = Write(QStringLiteral("in.fr3"), kTemplate);
  const QString preparedIn = Write(
      QStringLiteral("in.fp3"), kDeclaration + "<preparedreport><previewpages/></preparedreport>");
  const QString fifo = Fifo(QStringLiteral("target.fifo"));
  for (const QString& source : {in, preparedIn}) {
    for (const QString& target : {fifo, FDir.path()}) {
      const CliRun run = ZarvelCli({QStringLiteral("resave"), source, target});
      EXPECT_EQ(run.exitCode, 1) << target.toStdString();
      EXPECT_NE(run.err.find("It is not a regular file."), std::string::npos) << run.err;
      EXPECT_EQ(run.err.rfind("zarvel-cli: " + target.toStdString() + ": ", 0), 0u) << run.err;
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(QFile::exists(fifo + QStringLiteral(".tmp")));
  }

  const QString out = Write(QStringLiteral("out.fr3"), "old");
  Write(QStringLiteral("out.fr3.tmp"), QByteArray(100000, 'x'));  // left by a killed save
  ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0640), 0);
  const CliRun run = ZarvelCli({QStringLiteral("resave"), in, out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_GT(info.st_size, 100);
  EXPECT_FALSE(QFile::exists(out + QStringLiteral(".tmp")));
}

// Inputs are opened once: FIFOs, devices and folders are refused at once (nothing waits or reads
// forever), and "-" reads standard input where a stream makes sense.
TEST_F(CliHostile, SpecialInputsAndStandardInput) {
  const QString fifo = Fifo(QStringLiteral("in.fifo"));
  for (const QString& input : {fifo, QStringLiteral("/dev/zero"), FDir.path()}) {
    for (const char* command : {"check", "fields", "info", "resave"}) {
      QStringList arguments{QString::fromLatin1(command), input};
      if (command == std::string("resave")) arguments << FDir.filePath(QStringLiteral("out.fr3"));
      const CliRun run = ZarvelCli(arguments);
      EXPECT_EQ(run.exitCode, 2) << command << " " << input.toStdString();
      EXPECT_EQ(run.err.rfind("zarvel-cli: " + input.toStdString() + ": cannot read: ", 0), 0u)
          << run.err;
      EXPECT_EQ(run.out, "");
    }
  }

  const CliRun check =
      ZarvelCli({QStringLiteral("check"), QStringLiteral("-")}, InputBytes(kTemplate));
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out, "root: TfrxReport\nelements: 4\nencoding: utf-8\n");
  const CliRun fields =
      ZarvelCli({QStringLiteral("fields"), QStringLiteral("-")}, InputBytes(kTemplate));
  EXPECT_EQ(fields.exitCode, 0) << fields.err;
  EXPECT_EQ(QString::fromStdString(fields.out), QStringLiteral(u"Orders.Total★\n"));
  const CliRun info =
      ZarvelCli({QStringLiteral("info"), QStringLiteral("-")}, InputBytes(kTemplate));
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("TfrxMemoView: 1\n"), std::string::npos) << info.out;
  // /dev/stdin names the pipe itself: refused with the hint.
  const CliRun devStdin =
      ZarvelCli({QStringLiteral("check"), QStringLiteral("/dev/stdin")}, InputBytes(kTemplate));
  EXPECT_EQ(devStdin.exitCode, 2);
  EXPECT_NE(devStdin.err.find("use - for standard input"), std::string::npos) << devStdin.err;
  // Standard input that is a device other than a terminal would never end.
  const CliRun zero = ZarvelCli({QStringLiteral("check"), QStringLiteral("-")},
                                InputFrom(QStringLiteral("/dev/zero")));
  EXPECT_EQ(zero.exitCode, 2);
  EXPECT_EQ(zero.out, "");
}

// A result that cannot be written (a full device) is a failure with a message, not a success.
TEST_F(CliHostile, UnwritableOutputFails) {
  const QString file = Write(QStringLiteral("t.fr3"), kTemplate);
  for (const char* command : {"check", "fields", "info"}) {
    const CliRun run =
        ZarvelCli({QString::fromLatin1(command), file}, OutputTo(QStringLiteral("/dev/full")));
    EXPECT_EQ(run.exitCode, 1) << command;
    EXPECT_EQ(run.err.rfind("zarvel-cli: cannot write standard output", 0), 0u)
        << command << ": " << run.err;
  }
}

// fields on something that is no template says so instead of printing an empty list.
TEST_F(CliHostile, FieldsOfANonTemplate) {
  const QString prepared = Write(QStringLiteral("p.fp3"), kDeclaration + "<preparedreport/>");
  const CliRun run = ZarvelCli({QStringLiteral("fields"), prepared});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "zarvel-cli: " + prepared.toStdString() +
                         ": not a report template (root element preparedreport)\n");
  EXPECT_EQ(run.out, "");
  const QString empty = Write(QStringLiteral("empty.fr3"), {});
  const CliRun none = ZarvelCli({QStringLiteral("fields"), empty});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err, "zarvel-cli: " + empty.toStdString() + ": Invalid file format\n");
}

// Messages echo only a couple of hundred characters of the input, on one line, behind one prefix.
TEST_F(CliHostile, MessagesEchoLittleOfTheInput) {
  const QByteArray longName(20000, 'Q');
  const QString file =
      Write(QStringLiteral("long.fr3"),
            kDeclaration + "<TfrxReport><TfrxReportPage Name=\"Page1\"><T" + longName +
                "/>"
                "<TfrxMemoView Name=\"Memo1\" Left=\"1&#10;" +
                longName + "\"/></TfrxReportPage></TfrxReport>");
  const CliRun run =
      ZarvelCli({QStringLiteral("resave"), file, FDir.filePath(QStringLiteral("out.fr3"))});
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 500);
  const QStringList lines = QString::fromStdString(run.err).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << run.err.substr(0, 1000);
  for (const QString& line : lines) {
    EXPECT_TRUE(line.startsWith(QStringLiteral("zarvel-cli: ") + file + QStringLiteral(": ")))
        << line.left(300).toStdString();
    EXPECT_LE(line.size(), file.size() + 20 + 203) << line.left(300).toStdString();
  }
  const CliRun info = ZarvelCli({QStringLiteral("info"), file});
  EXPECT_LT(info.out.size(), 2000u);
}

// The outline of a prepared report prints in lines of bounded length however deep it nests.
TEST_F(CliHostile, DeepOutlineIndentationIsCapped) {
  QByteArray outline;
  const int depth = 200;
  for (int level = 1; level <= depth; ++level)
    outline += "<item text=\"L" + QByteArray::number(level) + "\" page=\"0\" top=\"0\">";
  for (int level = 1; level <= depth; ++level) outline += "</item>";
  const QString file =
      Write(QStringLiteral("deep.fp3"), kDeclaration + "<preparedreport><previewpages/><outline>" +
                                            outline + "</outline></preparedreport>");
  const CliRun run = ZarvelCli({QStringLiteral("info"), file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("[level 200] L200 (page 1, top 0)\n"), std::string::npos)
      << run.out.substr(0, 300);
  for (const QString& line : QString::fromStdString(run.out).split(u'\n'))
    EXPECT_LE(line.size(), 100) << line.toStdString();
}

// A chain of parent templates longer than a few dozen is a clean load error, not minutes of work.
TEST_F(CliHostile, LongParentChainIsALoadError) {
  const int chain = 40;
  for (int i = 0; i < chain; ++i) {
    const QByteArray parent =
        i + 1 < chain ? " ParentReport=\"t" + QByteArray::number(i + 1) + ".fr3\"" : "";
    Write(QStringLiteral("t%1.fr3").arg(i), kDeclaration + "<TfrxReport" + parent +
                                                "><TfrxReportPage Name=\"P" +
                                                QByteArray::number(i) + "\"/></TfrxReport>\n");
  }
  const CliRun run = ZarvelCli({QStringLiteral("info"), FDir.filePath(QStringLiteral("t0.fr3"))});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find(": Too many nested parent templates\n"), std::string::npos) << run.err;

  Write(QStringLiteral("t3.fr3"),
        kDeclaration + "<TfrxReport><TfrxReportPage Name=\"P3\"/></TfrxReport>\n");
  const CliRun shortChain =
      ZarvelCli({QStringLiteral("info"), FDir.filePath(QStringLiteral("t0.fr3"))});
  EXPECT_EQ(shortChain.exitCode, 0) << shortChain.err;
  EXPECT_NE(shortChain.out.find("  P3 (TfrxReportPage)\n"), std::string::npos) << shortChain.out;
}

// Character references that no character has stay as they stand, and NUL is written back as a
// reference, so the saved file holds the text that was read.
TEST_F(CliHostile, CharacterReferencesSurviveAResave) {
  const QString in = Write(
      QStringLiteral("refs.fr3"),
      kDeclaration +
          "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"Memo1\" "
          "Text=\"a&#99999999999;b&#0;c\" TagStr=\"x&#0;y\"/></TfrxReportPage></TfrxReport>\n");
  const QString out = FDir.filePath(QStringLiteral("out.fr3"));
  const CliRun run = ZarvelCli({QStringLiteral("resave"), in, out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  QFile saved(out);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_FALSE(bytes.contains('\0'));
  EXPECT_TRUE(bytes.contains("Text=\"a&#38;#99999999999;b&#0;c\"")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("TagStr=\"x&#0;y\"")) << bytes.toStdString();
}

}  // namespace
