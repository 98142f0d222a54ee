// Objects read straight from a painted PDF file, checked against what qpdf reads from it.

#include "kit/export/pdf_object_file.h"
#include "kit/export/pdf_document_extras.h"
#include "support/child_process.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zarvel {
namespace {

class PdfObjectFileTest : public testing::Test {
protected:
  void SetUp() override {
    QPdfWriter writer(Painted());
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    painter.drawText(100, 100, QStringLiteral("Привет, мир"));
    writer.newPage();
    painter.drawRect(100, 100, 400, 300);
  }
  QString Painted() const { return FDir.filePath(QStringLiteral("painted.pdf")); }
  QString Other() const { return FDir.filePath(QStringLiteral("other.pdf")); }

  QTemporaryDir FDir;
};

// Every object in use with its offset, as qpdf lists the cross-reference table.
std::map<int, qint64> QpdfOffsets(const QString& file) {
  const test::ProcessRun run = test::RunProcess(QStringLiteral("qpdf"), {"--show-xref", file});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  std::map<int, qint64> offsets;
  static const QRegularExpression entry(QStringLiteral("^(\\d+)/0: uncompressed; offset = (\\d+)$"),
                                        QRegularExpression::MultilineOption);
  for (auto it = entry.globalMatch(QString::fromUtf8(run.Out)); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    offsets[match.captured(1).toInt()] = match.captured(2).toLongLong();
  }
  return offsets;
}

TEST_F(PdfObjectFileTest, ObjectsTextsAndStreamDataAsQpdfReadsThem) {
  PdfObjectFile file(Painted());
  ASSERT_TRUE(file.Readable());
  std::map<int, qint64> offsets;
  std::optional<QPDFObjGen> program;
  file.ForEachObject([&](QPDFObjGen id, qint64 offset) {
    offsets[id.getObj()] = offset;
    QPDFObjectHandle object = file.Object(id);
    ASSERT_FALSE(object.isNull()) << id.unparse(' ');
    if (object.isDictionary() && object.getKey("/Type").isName() &&
        object.getKey("/Type").getName() == "/FontDescriptor")
      program = object.getKey("/FontFile2").getObjGen();
  });
  const std::map<int, qint64> expected = QpdfOffsets(Painted());
  ASSERT_GT(expected.size(), 5u);
  EXPECT_EQ(offsets, expected);

  // The embedded font program, inflated, is what qpdf decodes; its object is a stream, so it has
  // no plain text.
  ASSERT_TRUE(program.has_value());
  const std::optional<std::string> data = file.StreamData(*program);
  ASSERT_TRUE(data.has_value());
  const test::ProcessRun decoded = test::RunProcess(
      QStringLiteral("qpdf"), {QStringLiteral("--show-object=%1").arg(program->getObj()),
                               "--filtered-stream-data", Painted()});
  ASSERT_EQ(decoded.ExitCode, 0) << decoded.Err.toStdString();
  ASSERT_GT(decoded.Out.size(), 1000);
  EXPECT_EQ(QByteArray::fromStdString(*data), decoded.Out);
  EXPECT_TRUE(file.Text(*program).isEmpty());

  // A plain object's text is its bytes between "obj" and "endobj"; objects not in the file have
  // neither text nor value.
  const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R"))
                                           .match(QString::fromLatin1(file.Trailer()));
  ASSERT_TRUE(root.hasMatch()) << file.Trailer().toStdString();
  const QPDFObjGen catalog(root.captured(1).toInt(), 0);
  EXPECT_TRUE(file.Text(catalog).contains("/Type /Catalog")) << file.Text(catalog).toStdString();
  const QPDFObjGen missing(offsets.rbegin()->first + 1, 0);
  EXPECT_TRUE(file.Object(missing).isNull());
  EXPECT_TRUE(file.Text(missing).isEmpty());
  EXPECT_FALSE(file.StreamData(missing).has_value());
  EXPECT_TRUE(file.Object(QPDFObjGen(catalog.getObj(), 1)).isNull());
}

// Files with more than one cross-reference section, cross-reference streams or no PDF at all are
// not followed.
TEST_F(PdfObjectFileTest, OtherStructuresAreNotReadable) {
  {
    QFile target(Other());
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    AddPdfExtras(Painted(), PdfExtras{}, target);
  }
  EXPECT_FALSE(PdfObjectFile(Other()).Readable()) << "an update section";

  QFile::remove(Other());
  const test::ProcessRun streams =
      test::RunProcess(QStringLiteral("qpdf"), {"--object-streams=generate", Painted(), Other()});
  ASSERT_EQ(streams.ExitCode, 0) << streams.Err.toStdString();
  EXPECT_FALSE(PdfObjectFile(Other()).Readable()) << "cross-reference stream";

  QFile text(Other());
  ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
  text.write("not a PDF\nstartxref\n3\n%%EOF\n");
  text.close();
  EXPECT_FALSE(PdfObjectFile(Other()).Readable()) << "no table";
  EXPECT_FALSE(PdfObjectFile(FDir.filePath(QStringLiteral("missing.pdf"))).Readable());
}

}  // namespace
}  // namespace zarvel
