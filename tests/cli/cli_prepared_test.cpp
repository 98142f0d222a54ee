// zarvel-cli info and resave on prepared reports, through the real executable.
#include "fp3/fp3_test_util.h"
#include "support/child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

struct CliRun {
  int ExitCode;
  QString Out;
  QString Err;
};

CliRun Cli(const QStringList& arguments) {
  const test::ProcessRun run = test::RunProcess(test::BinPath("zarvel-cli"), arguments);
  return {run.ExitCode, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

// Two pages, a nested outline, an anchor and one logical page group, written to `fileName`.
void WriteReport(const QString& fileName) {
  test::TemplateReport t;
  t.Report->ReportOptions().Name = QStringLiteral("Отчёт");
  TfrxPreviewPages pages(*t.Report);
  test::FakeEngine engine;
  pages.SetEngine(&engine);
  pages.BeginPass();
  pages.AddSourcePage(t.Page);
  pages.AddPage(t.Page);
  pages.UpdatePageDimensions(t.Page, 500, 300.5);
  pages.Outline().AddItem(QStringLiteral("Группа 1"), 10);
  pages.AddPage(t.Page);
  pages.Outline().AddItem(QStringLiteral("Строка"), 25);
  engine.Y = 60;
  pages.AddAnchor(QStringLiteral("итог"));
  pages.ResetLogicalPageNumber();
  pages.Finish();
  pages.SaveToFile(fileName);
}

// info prints the pages with their sizes, the outline tree, the anchors and logical numbers.
TEST(CliPrepared, Info) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.fp3"));
  WriteReport(file);
  const CliRun run = Cli({QStringLiteral("info"), file});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out.toStdString(),
            "name: Отчёт\n"
            "pages: 2\n"
            "  page 1: 500 x 300 px\n"
            "  page 2: 500 x 300 px\n"
            "outline:\n"
            "  Группа 1 (page 1, top 10)\n"
            "    Строка (page 2, top 25)\n"
            "anchors: 1\n"
            "  итог: page 2, top 60\n"
            "logical page numbers:\n"
            "  page 1: 1 of 2\n"
            "  page 2: 2 of 2\n");
}

// resave writes what the store writes; a file that is no XML fails with the reader's message and
// leaves no output file; the file kind is also recognised without the extension.
TEST(CliPrepared, ResaveAndErrors) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.fp3"));
  WriteReport(in);
  QFile::copy(in, dir.filePath(QStringLiteral("no-extension")));
  const QString out = dir.filePath(QStringLiteral("out.fp3"));
  const CliRun resave =
      Cli({QStringLiteral("resave"), dir.filePath(QStringLiteral("no-extension")), out});
  EXPECT_EQ(resave.ExitCode, 0) << resave.Err.toStdString();
  TfrxReport report;
  TfrxPreviewPages pages(report);
  ASSERT_TRUE(pages.LoadFromFile(in, true));
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), test::SaveToBytes(pages));

  const QString bad = dir.filePath(QStringLiteral("bad.fp3"));
  QFile badFile(bad);
  ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
  badFile.write("no xml here");
  badFile.close();
  const CliRun failed =
      Cli({QStringLiteral("resave"), bad, dir.filePath(QStringLiteral("never.fp3"))});
  EXPECT_EQ(failed.ExitCode, 2);
  EXPECT_TRUE(failed.Err.contains(QStringLiteral("Invalid file format")))
      << failed.Err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.fp3"))));

  const CliRun missing = Cli({QStringLiteral("info"), dir.filePath(QStringLiteral("missing.fp3"))});
  EXPECT_EQ(missing.ExitCode, 2);
}

// A page element damaged into "<page0 / ld="0">" (a stray slash before the lazy-loading marker)
// loads, and its resave loads again with the same pages: the slash is not written back as the end
// of an empty page.
TEST(CliPrepared, DamagedPageElementRoundTrips) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.fp3"));
  WriteReport(good);
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  QByteArray bytes = goodFile.readAll();
  // The first page element (empty here) gets a stray slash, the marker and one record.
  const qsizetype page = bytes.indexOf("<page0");
  ASSERT_GE(page, 0);
  const qsizetype tagEnd = bytes.indexOf("/>", page);
  ASSERT_GT(tagEnd, page);
  bytes.replace(tagEnd, 2, " / ld=\"0\"><x/></page0>");
  const QString damaged = dir.filePath(QStringLiteral("damaged.fp3"));
  QFile damagedFile(damaged);
  ASSERT_TRUE(damagedFile.open(QIODevice::WriteOnly));
  damagedFile.write(bytes);
  damagedFile.close();

  const CliRun before = Cli({QStringLiteral("info"), damaged});
  ASSERT_EQ(before.ExitCode, 0) << before.Err.toStdString();
  EXPECT_EQ(before.Out, Cli({QStringLiteral("info"), good}).Out);
  const QString resaved = dir.filePath(QStringLiteral("resaved.fp3"));
  const CliRun resave = Cli({QStringLiteral("resave"), damaged, resaved});
  ASSERT_EQ(resave.ExitCode, 0) << resave.Err.toStdString();
  const CliRun after = Cli({QStringLiteral("info"), resaved});
  EXPECT_EQ(after.ExitCode, 0) << after.Err.toStdString();
  EXPECT_EQ(after.Out, before.Out);
}

// Run by a script outside a desktop session (no runtime folder named), the commands that start the
// GUI toolkit say nothing on standard error that is not ours.
TEST(CliPrepared, QuietWithoutASessionRuntimeFolder) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.fp3"));
  WriteReport(file);
  QProcessEnvironment environment = test::HeadlessEnvironment();
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.insert(QStringLiteral("TMPDIR"), dir.path());
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("text"), file},
        QStringList{QStringLiteral("export"), file, dir.filePath(QStringLiteral("out.pdf")),
                    QStringLiteral("--format"), QStringLiteral("pdf")}}) {
    const test::ProcessRun run =
        test::RunProcess(test::BinPath("zarvel-cli"), arguments, {.Environment = environment});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err.toStdString(), "") << arguments.first().toStdString();
  }
}

}  // namespace
}  // namespace zarvel
