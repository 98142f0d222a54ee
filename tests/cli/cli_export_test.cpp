// zarvel-cli export through the real executable.

#include "../kit/engine/engine_test_util.h"
#include "../kit/export/export_sample.h"
#include "../kit/export/export_tool.h"

#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Each test runs zarvel-cli export as a child process and judges the files it leaves, partly with
// pdfinfo, identify, pdftotext and qpdf, which must be installed on the test machine. SetUp writes
// a prepared sample report that most tests export; the template test builds its own input instead.
// The tests expect 0 for success, 2 when the input cannot be used and 64 for a wrong command line.
class CliExport : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FInput = FDir.filePath("sales.fp3");
    // The sample has three pages; the page range and the list of image widths below depend on that
    // count.
    test::WriteSampleFile(FInput, 3);
  }
  test::ToolRun Cli(const QStringList& arguments) {
    return test::RunTool(QStringLiteral(ZARVEL_BIN_DIR "/zarvel-cli"),
                         QStringList{"export"} + arguments);
  }
  QTemporaryDir FDir;
  QString FInput;
};

// One format writes OUT itself, with the page range and options applied.
TEST_F(CliExport, OneFormatWithPagesAndOptions) {
  const QString out = FDir.filePath("two.pdf");
  const test::ToolRun run =
      Cli({FInput, out, "--format", "pdf", "--pages", "2-3", "--option", "Title=Итог"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const test::ToolRun info = test::RunTool("pdfinfo", {out});
  // Pages 2 to 3 make two pages, where an ignored range would give 3. The line end in the pattern
  // keeps a number such as 20 from matching.
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Title:\\s+Итог\\n"))) << info.Out.toStdString();

  // Without --format the extension names it; an option applies to every filter that has it.
  const QString tif = FDir.filePath("pages.tif");
  ASSERT_EQ(Cli({FInput, tif, "--option=Resolution=48"}).ExitCode, 0);
  // identify prints one width for each page. At 48 dots per inch, 210 mm is 210 / 25.4 * 48 =
  // 396.9, so 397 pixels, and 297 mm is 561.3, so 561: the middle page is the wide one.
  EXPECT_EQ(test::RunTool("identify", {"-format", "%w ", tif}).Out, "397 561 397 ");
}

// Several formats (by number or name) go into a folder, named as batch export names them.
TEST_F(CliExport, SeveralFormatsIntoAFolder) {
  const QString folder = FDir.filePath("many");
  // The test does not create the folder, so the program has to. Format 3 is pdf, and tiff files
  // end in .tif.
  const test::ToolRun run =
      Cli({FInput, folder, "--format", "3,bmp,tiff", "--option", "Resolution=24"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{"sales.bmp", "sales.pdf", "sales.tif"}));
  // sales.pdf is still there from the first run, so the new PDF gets a numbered name, while
  // sales.gif is free and keeps the plain one.
  ASSERT_EQ(Cli({FInput, folder, "--format", "pdf,gif"}).ExitCode, 0);
  EXPECT_TRUE(QFileInfo::exists(folder + "/sales - копия (1).pdf"));
  EXPECT_TRUE(QFileInfo::exists(folder + "/sales.gif"));
}

// A template is prepared once for every format: with sample data for its data set, or with the
// placeholder records without; a protected one needs its password.
TEST_F(CliExport, TemplatesArePreparedForEveryFormat) {
  QFile invoice(FDir.filePath("invoice.fr3"));
  ASSERT_TRUE(invoice.open(QIODevice::WriteOnly));
  invoice.write(test::InvoiceTemplate());
  // Closing flushes the buffered bytes; the object stays in scope, so without this the child
  // process could read an incomplete file.
  invoice.close();
  QFile customers(FDir.filePath("customers.csv"));
  ASSERT_TRUE(customers.open(QIODevice::WriteOnly));
  customers.write("Name\nАнна\nBob\n");
  customers.close();

  const QString folder = FDir.filePath("both");
  // The part before the equals sign names the template's data set; the first line of the CSV file
  // holds the field name.
  const test::ToolRun run = Cli({invoice.fileName(), folder, "--format", "pdf,csv", "--data",
                                 "Customers=" + customers.fileName()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const test::ToolRun pdfText =
      test::RunTool("pdftotext", {"-enc", "UTF-8", folder + "/invoice.pdf", "-"});
  for (const char* expected : {"Счёт на оплату", "Customer: Анна", "Customer: Bob"})
    EXPECT_TRUE(pdfText.Out.contains(QString::fromUtf8(expected))) << pdfText.Out.toStdString();
  QFile csv(folder + "/invoice.csv");
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(QStringLiteral("Customer: Анна")));

  const QString placeholders = FDir.filePath("placeholders.pdf");
  ASSERT_EQ(Cli({invoice.fileName(), placeholders}).ExitCode, 0);
  EXPECT_EQ(test::RunTool("qpdf", {"--check", placeholders}).ExitCode, 0);
  // Without --data the data set yields ten placeholder records, each with a name of twenty zeros,
  // so the text occurs once per record.
  EXPECT_EQ(test::RunTool("pdftotext", {placeholders, "-"})
                .Out.count(QStringLiteral("Customer: 00000000000000000000")),
            10);

  // The same template protected by a password.
  const QString locked = FDir.filePath("locked.fr3");
  {
    // The unprotected template is loaded, given a password and saved under another name, so
    // invoice.fr3 itself stays as it was.
    TfrxReport report;
    TfrxReportFile file(report);
    ASSERT_TRUE(file.LoadFromFile(invoice.fileName()));
    report.ReportOptions().Password = QStringLiteral("secret");
    file.SaveToFile(locked);
  }
  const test::ToolRun refused = Cli({locked, FDir.filePath("locked.pdf"), "--password", "guess"});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_TRUE(refused.Err.contains(QStringLiteral("Invalid password")))
      << refused.Err.toStdString();
  // A refused password must leave no output behind. This also proves that the file read further
  // down comes from the run with the right password.
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath("locked.pdf")));
  ASSERT_EQ(Cli({locked, FDir.filePath("locked.pdf"), "--password=secret"}).ExitCode, 0);
  EXPECT_TRUE(test::RunTool("pdftotext", {FDir.filePath("locked.pdf"), "-"})
                  .Out.contains(QStringLiteral("Customer: 00000000000000000000")));
}

// Unknown formats and options are usage errors that list the valid ones; help lists every
// filter's options.
TEST_F(CliExport, UsageErrorsAndHelp) {
  // Each case pairs arguments with a piece of the expected message. UserPassword is a valid PDF
  // option, so finding it in the answer to Colour shows that the valid names are listed. In the
  // last case the extension .out names no format, so --format cannot be left out.
  const struct {
    QStringList arguments;
    const char* mentions;
  } cases[] = {
      {{FInput, "x.out", "--format", "pdf,nope"}, "unknown format 'nope'"},
      {{FInput, "x.out", "--format", "16"}, "unknown format '16'"},
      {{FInput, "x.pdf", "--option", "Colour=red"}, "UserPassword"},
      {{FInput, "x.pdf", "--option", "Resolution=high", "--format", "bmp"}, "invalid value"},
      {{FInput}, "expected IN OUT"},
      {{FInput, "x.out"}, "--format is needed"},
  };
  for (const auto& c : cases) {
    const test::ToolRun run = Cli(c.arguments);
    EXPECT_EQ(run.ExitCode, 64) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.mentions))) << run.Err.toStdString();
  }
  // Two of the cases name x.pdf as their target, and a usage error must be found before any output
  // is written.
  EXPECT_FALSE(QFileInfo::exists("x.pdf"));

  const test::ToolRun help = Cli({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  for (const char* expected : {"pdf (3, .pdf)", "UserPassword=", "JPEGQuality=90",
                               "Monochrome=false", "Resolution=96", "tiff (11, .tif)"})
    EXPECT_TRUE(help.Out.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_FALSE(help.Out.contains("dot-matrix"));

  // The command line is valid here and just the input file is absent, hence 2 and not the usage
  // code 64.
  const test::ToolRun missing =
      Cli({FDir.filePath("none.fp3"), FDir.filePath("x.pdf"), "--format", "pdf"});
  EXPECT_EQ(missing.ExitCode, 2);
}

}  // namespace
}  // namespace zarvel
