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

// A file of the given objects (numbered from 1) with its cross-reference table.
QByteArray PdfOf(const QList<QByteArray>& objects) {
  QByteArray file = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < objects.size(); ++i) {
    offsets << file.size();
    file += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = file.size();
  file += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f\r\n";
  for (const qsizetype offset : offsets)
    file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
  file += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return file;
}

// An object ends at its own "stream" or "endobj" keyword, not at those letters inside a name, a
// string or a comment: a font named Bitstream... is read whole.
TEST_F(PdfObjectFileTest, ObjectsEndAtTheirKeywordsOnly) {
  const QByteArray font =
      "<< /Type /Font /Subtype /TrueType /BaseFont /BitstreamVeraSans-Roman\n"
      "/Note (a stream \\) of endobj words (nested endobj)) % endobj in a comment\n"
      "/Hex <656e646f626a> /FontDescriptor 3 0 R >>";
  QFile target(Other());
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", font,
                      "<< /Type /FontDescriptor /FontName /BitstreamVeraSans-Roman >>",
                      "<< /Length 6 >>\nstream\nendobj\nendstream"}));
  target.close();
  PdfObjectFile file(Other());
  ASSERT_TRUE(file.Readable());
  const QByteArray text = file.Text(QPDFObjGen(2, 0));
  EXPECT_TRUE(text.trimmed().startsWith("<< /Type /Font")) << text.toStdString();
  EXPECT_TRUE(text.trimmed().endsWith("/FontDescriptor 3 0 R >>")) << text.toStdString();
  QPDFObjectHandle object = file.Object(QPDFObjGen(2, 0));
  ASSERT_TRUE(object.isDictionary());
  EXPECT_EQ(object.getKey("/FontDescriptor").getObjGen(), QPDFObjGen(3, 0));
  EXPECT_EQ(object.getKey("/BaseFont").getName(), "/BitstreamVeraSans-Roman");
  EXPECT_TRUE(file.Object(QPDFObjGen(3, 0)).isDictionary());
  // A stream (its dictionary read) ends at "stream", whatever its data holds.
  QPDFObjectHandle stream = file.Object(QPDFObjGen(4, 0));
  ASSERT_FALSE(stream.isNull());
  EXPECT_EQ(stream.getKey("/Length").getIntValue(), 6);
  EXPECT_TRUE(file.Text(QPDFObjGen(4, 0)).isEmpty());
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
