// Documents and spreadsheets opened by LibreOffice: converted headless to plain text or CSV, the
// invoice's texts and numbers must come back. Slow (several seconds a conversion): label "slow".

#include "export_sample.h"
#include "export_tool.h"
#include "table_sample.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Converts `file` to `filter` in its folder with a private profile, returns the result's text.
QString Convert(const QString& file, const QString& filter, const QString& extension) {
  QTemporaryDir profile;
  const QFileInfo info(file);
  test::ToolRun run = test::RunTool(
      QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  filter, QStringLiteral("--outdir"), info.path(), file});
  QFile out(info.dir().filePath(info.completeBaseName() + extension));
  if (run.ExitCode != 0 || !out.open(QIODevice::ReadOnly))
    return QStringLiteral("FAILED ") + run.Err + run.Out;
  return QString::fromUtf8(out.readAll());
}

TEST(LibreOfficeConversion, DocumentsReadAsText) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  struct Case {
    int index;
    const char* name;
  } cases[] = {{2, "invoice.rtf"}, {5, "invoice.odt"}};
  for (const Case& c : cases) {
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(test::ExportToFile(*sample.Pages, c.index, file));
    const QString text =
        Convert(file, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral(".txt"));
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(text.contains(QStringLiteral("Счёт № 17"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Чай; \"Слон\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("3 001,50")));
  }
}

TEST(LibreOfficeConversion, SpreadsheetsKeepNumbers) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  struct Case {
    int index;
    const char* name;
  } cases[] = {{1, "invoice.xml"}, {4, "invoice.ods"}, {15, "invoice.xlsx"}};
  for (const Case& c : cases) {
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(test::ExportToFile(*sample.Pages, c.index, file));
    // Comma-separated, UTF-8, numbers as stored (not as formatted).
    const QString csv = Convert(
        file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"),
        QStringLiteral(".csv"));
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(csv.contains(QStringLiteral("Счёт № 17"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("1000.5"))) << "the amount is a number";
    EXPECT_TRUE(csv.contains(QStringLiteral("3001.5")));
  }
}

}  // namespace
}  // namespace zarvel

namespace zarvel {
namespace {

// The drawings of a workbook LibreOffice wrote: per picture its anchor cells (from column, row,
// to column, row) and the size of its picture file; the first picture is saved beside as PNG.
const char* kReadDrawings = R"(
import json, re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
media = sorted(n for n in z.namelist() if n.startswith('xl/media/'))
anchors = []
for name in sorted(n for n in z.namelist() if re.match(r'xl/drawings/drawing\d+\.xml$', n)):
    xml = z.read(name).decode()
    for a in re.findall(r'<xdr:from>(.*?)</xdr:from>\s*<xdr:to>(.*?)</xdr:to>', xml, re.S):
        cell = lambda part: [int(re.search('<xdr:col>(\\d+)', part).group(1)),
                             int(re.search('<xdr:row>(\\d+)', part).group(1))]
        anchors.append(cell(a[0]) + cell(a[1]))
if media:
    open(sys.argv[2], 'wb').write(z.read(media[0]))
print(json.dumps({'media': len(media), 'anchors': anchors}))
)";

// XLS pictures read back by LibreOffice (converted to XLSX, whose parts are plain XML): one
// picture per page anchored to its cell range, the blue picture itself; none with Pictures off.
TEST(LibreOfficeConversion, XlsPicturesAnchoredToCells) {
  test::ExportSample sample(2);
  QTemporaryDir dir;
  const struct {
    const char* name;
    QStringList options;
    int anchors;
  } cases[] = {{"pictures.xls", {}, 2}, {"none.xls", {"Pictures=false"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(test::ExportToFile(*sample.Pages, 0, file, c.options));
    const QString converted = Convert(file, QStringLiteral("xlsx"), QStringLiteral(".xlsx"));
    ASSERT_FALSE(converted.startsWith(QStringLiteral("FAILED"))) << converted.toStdString();
    const QString png = dir.filePath(QStringLiteral("first.png"));
    const QString out = test::RunPython(
        QString::fromUtf8(kReadDrawings),
        {dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".xlsx")), png});
    const QJsonObject d = QJsonDocument::fromJson(out.toUtf8()).object();
    ASSERT_FALSE(d.isEmpty()) << out.toStdString();
    const QJsonArray anchors = d["anchors"].toArray();
    ASSERT_EQ(anchors.size(), c.anchors) << out.toStdString();
    if (c.anchors == 0) continue;
    EXPECT_GE(d["media"].toInt(), 1);
    for (const QJsonValue& a : anchors) {
      const QJsonArray cells = a.toArray();
      EXPECT_GT(cells[2].toInt(), cells[0].toInt()) << out.toStdString();
      // A picture as tall as its row may end in that row (LibreOffice writes the end as an offset).
      EXPECT_GE(cells[3].toInt(), cells[1].toInt()) << out.toStdString();
    }
    EXPECT_GT(anchors[1].toArray()[1].toInt(), anchors[0].toArray()[1].toInt())
        << "the second page's picture lies lower";
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixel(20, 10), qRgb(0, 0, 255));
  }
}

// Our XLSX with links, merged cells and a picture on every page, opened by LibreOffice: the texts
// come back, and its own XLSX of it holds a picture per page, the blue picture itself.
TEST(LibreOfficeConversion, XlsxWithPicturesLinksAndMergesOpens) {
  test::ExportSample sample(3);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sample.xlsx"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 15, file));
  const QString csv = Convert(
      file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"),
      QStringLiteral(".csv"));
  EXPECT_TRUE(csv.contains(QStringLiteral("Привет, мир"))) << csv.toStdString();
  // LibreOffice's own workbook needs another name than ours: a macro workbook's extension.
  const QString source = dir.filePath(QStringLiteral("resaved.xlsm"));
  ASSERT_TRUE(QFile::copy(file, source));
  const QString converted = Convert(source, QStringLiteral("xlsx"), QStringLiteral(".xlsx"));
  ASSERT_FALSE(converted.startsWith(QStringLiteral("FAILED"))) << converted.toStdString();
  const QString png = dir.filePath(QStringLiteral("first.png"));
  const QString out = test::RunPython(QString::fromUtf8(kReadDrawings),
                                      {dir.filePath(QStringLiteral("resaved.xlsx")), png});
  const QJsonObject d = QJsonDocument::fromJson(out.toUtf8()).object();
  ASSERT_FALSE(d.isEmpty()) << out.toStdString();
  EXPECT_EQ(d["anchors"].toArray().size(), 3) << out.toStdString();
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(40, 20));
  EXPECT_EQ(image.pixel(20, 10), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace zarvel
