// Batch export end to end: `zarvel IN OUTDIR TYPE` on a prepared report or a template, through
// the real executable without a display, checked by independent readers.

#include "../kit/engine/engine_test_util.h"
#include "../kit/export/export_sample.h"
#include "../kit/export/export_tool.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

class BatchExportProcess : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FWork.isValid());
    test::WriteSampleFile(FWork.filePath("sales.fp3"), 2);
  }

  int Zarvel(const QStringList& arguments) {
    const test::ProcessRun run = test::RunProcess(test::BinPath("zarvel"), arguments,
                                                  {.WorkingDir = FWork.path(),
                                                   .Environment = test::HeadlessEnvironment(),
                                                   .TimeoutMs = 120000});
    FErr = QString::fromUtf8(run.Err);
    return run.ExitCode;
  }
  QStringList Out() const { return QDir(FWork.filePath("out")).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir FWork;
  QString FErr;
};

// Type 3 writes a sound PDF named after the input; a second run never overwrites it but takes the
// first free copy name.
TEST_F(BatchExportProcess, PdfAndCopyNames) {
  ASSERT_EQ(Zarvel({"sales.fp3", "./out", "3"}), 0) << FErr.toStdString();
  ASSERT_EQ(Zarvel({"sales.fp3", FWork.filePath("out"), "3"}), 0) << FErr.toStdString();
  EXPECT_EQ(Out(), (QStringList{"sales - копия (1).pdf", "sales.pdf"}));
  for (const QString& name : Out()) {
    const QString path = FWork.filePath("out/" + name);
    EXPECT_EQ(test::RunTool("qpdf", {"--check", path}).ExitCode, 0) << name.toStdString();
    const test::ToolRun text = test::RunTool("pdftotext", {"-enc", "UTF-8", path, "-"});
    EXPECT_EQ(text.Out.count(QStringLiteral("Привет, мир")), 2) << name.toStdString();
  }
}

// A template is scanned, loaded with placeholder data sets and prepared: the PDF shows the
// template's own texts and the ten placeholder records. A file that is no template writes nothing.
TEST_F(BatchExportProcess, TemplateIsPreparedIntoAPdf) {
  QFile invoice(FWork.filePath("invoice.fr3"));
  ASSERT_TRUE(invoice.open(QIODevice::WriteOnly));
  invoice.write(test::InvoiceTemplate());
  invoice.close();
  ASSERT_EQ(Zarvel({"invoice.fr3", "./out", "3"}), 0) << FErr.toStdString();
  ASSERT_EQ(Out(), QStringList{"invoice.pdf"});
  const QString pdf = FWork.filePath("out/invoice.pdf");
  EXPECT_EQ(test::RunTool("qpdf", {"--check", pdf}).ExitCode, 0);
  const test::ToolRun text = test::RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Счёт на оплату"))) << text.Out.toStdString();
  EXPECT_EQ(text.Out.count(QStringLiteral("Customer: 00000000000000000000")), 10)
      << text.Out.toStdString();

  // The template road works for the other types too; 13 and 14 both write ".txt" files.
  for (const char* type : {"7", "13", "14"})
    EXPECT_EQ(Zarvel({"invoice.fr3", "./out", type}), 0) << type;
  EXPECT_EQ(Out(),
            (QStringList{"invoice - копия (1).txt", "invoice.csv", "invoice.pdf", "invoice.txt"}));
  QFile csv(FWork.filePath("out/invoice.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(csv.readAll()).count(QStringLiteral("00000000000000000000")), 10);

  QFile notTemplate(FWork.filePath("notes.fr3"));
  ASSERT_TRUE(notTemplate.open(QIODevice::WriteOnly));
  notTemplate.write("<?xml version=\"1.0\"?><Notes><Note Text=\"x\"/></Notes>");
  notTemplate.close();
  EXPECT_EQ(Zarvel({"notes.fr3", "./out", "3"}), 0);
  EXPECT_EQ(Out().filter(QStringLiteral("notes")), QStringList());
}

// The picture types write their formats; TIFF holds both pages in one file.
TEST_F(BatchExportProcess, PictureTypes) {
  for (const char* type : {"9", "10", "11", "12"})
    EXPECT_EQ(Zarvel({"sales.fp3", "./out", type}), 0) << type;
  EXPECT_EQ(Out(), (QStringList{"sales.bmp", "sales.gif", "sales.jpg", "sales.tif"}));
  const test::ToolRun tiff =
      test::RunTool("identify", {"-format", "%m %w %h\n", FWork.filePath("out/sales.tif")});
  EXPECT_EQ(tiff.Out, "TIFF 794 1123\nTIFF 1123 794\n");
}

// Types outside 0..15 write nothing; a prepared report that is no XML ends with the loader's
// error after the folder was made.
TEST_F(BatchExportProcess, InvalidTypesAndBrokenInput) {
  for (const char* type : {"16", "-1", "abc"}) {
    EXPECT_EQ(Zarvel({"sales.fp3", "./out", type}), 0) << type;
    EXPECT_FALSE(QFileInfo::exists(FWork.filePath("out"))) << type;
  }
  QFile broken(FWork.filePath("broken.fp3"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<preparedreport><previewpages>");
  broken.close();
  EXPECT_EQ(Zarvel({"broken.fp3", "./out", "3"}), 1);
  EXPECT_TRUE(FErr.contains("Invalid file format")) << FErr.toStdString();
  EXPECT_TRUE(Out().isEmpty());
}

}  // namespace
}  // namespace zarvel
