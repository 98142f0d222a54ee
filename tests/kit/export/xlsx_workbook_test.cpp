// The workbook package writer of the XLSX export, read back by openpyxl and Python's XML parser.

#include "table_sample.h"

#include "base/exception.h"
#include "kit/export/xlsx/workbook.h"
#include "kit/export/xml_text.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Every XML part well-formed, the order of the first sheet's elements after its cells, and its
// merged ranges (the count attribute, and the ranges as openpyxl reads the element). With "load",
// the workbook loaded by openpyxl, its sheets and properties, and the first column's texts;
// without, only the merged ranges element is read by openpyxl (its loader checks each range against
// all before, far too slow for tens of thousands).
const char* kReadWorkbook = R"py(
import json, sys, zipfile, xml.etree.ElementTree as ET, openpyxl
from openpyxl.worksheet.merge import MergeCells
z = zipfile.ZipFile(sys.argv[1])
for name in z.namelist():
    if name.endswith('.xml') or name.endswith('.rels'):
        ET.fromstring(z.read(name))
sheet = z.read('xl/worksheets/sheet1.xml')
main = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
children = [c.tag.replace(main, '') for c in ET.fromstring(sheet)]
out = {'order': children[children.index('sheetData') + 1:]}
node = ET.fromstring(sheet).find(main + 'mergeCells')
merged = [m.ref for m in MergeCells.from_tree(node).mergeCell] if node is not None else []
out.update(count=int(node.get('count')) if node is not None else 0, merged=len(merged),
           first=merged[0] if merged else '', last=merged[-1] if merged else '')
if sys.argv[2] == 'load':
    wb = openpyxl.load_workbook(sys.argv[1])
    ws = wb.worksheets[0]
    out.update(a1=ws['A1'].value, a2=ws['A2'].value, sheets=wb.sheetnames,
               title=wb.properties.title, creator=wb.properties.creator)
print(json.dumps(out, ensure_ascii=False))
)py";

QJsonObject ReadWorkbook(const QString& file, bool load) {
  const QString out = test::RunPython(QString::fromUtf8(kReadWorkbook),
                                      {file, load ? QStringLiteral("load") : QString()});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

void WriteFile(xlsx::Workbook& book, const QString& file) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  book.Write(out, QStringLiteral("Титул"), QStringLiteral("Автор"));
}

// More merged ranges on one sheet than 16 bits count: the count attribute and the ranges stay
// exact (one small row per range keeps the sheet quick to read).
TEST(XlsxWorkbook, MergeCountBeyondSixteenBits) {
  constexpr int kMerges = 70000;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("merges.xlsx"));
  {
    xlsx::Workbook book(QStringLiteral("Лист"));
    const double widths[] = {20, 20};
    xlsx::SheetPart& sheet = book.BeginSheet(widths, false);
    for (int row = 0; row < kMerges; ++row) {
      sheet.BeginRow(row, 12);
      sheet.Number(0, 0, row);
      sheet.Merge(row, 0, row, 1);
    }
    WriteFile(book, file);
  }
  const QJsonObject x = ReadWorkbook(file, false);
  EXPECT_EQ(x["count"].toInt(), kMerges);
  EXPECT_EQ(x["merged"].toInt(), kMerges);
  EXPECT_EQ(x["first"].toString(), "A1:B1");
  EXPECT_EQ(x["last"].toString(), "A70000:B70000");
  EXPECT_EQ(x["order"].toArray(), (QJsonArray{"mergeCells", "pageMargins"}));
}

// Texts lose the characters XML 1.0 does not allow (a reader refuses the whole part otherwise)
// and keep their escaped markup characters and edge spaces.
TEST(XlsxWorkbook, TextsAreValidXml) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("texts.xlsx"));
  {
    xlsx::Workbook book(QStringLiteral("Лист"));
    xlsx::SheetPart& sheet = book.BeginSheet({}, true);
    sheet.BeginRow(0, 20);
    sheet.Text(0, 0, u"a\u0001b\u000bc\uffffd\ufffe");
    sheet.BeginRow(1, 20);
    sheet.Text(0, 0, u" <&\"> ");
    WriteFile(book, file);
  }
  const QJsonObject x = ReadWorkbook(file, true);
  EXPECT_EQ(x["a1"].toString(), "abcd");
  EXPECT_EQ(x["a2"].toString(), " <&\"> ");
}

TEST(XlsxWorkbook, XmlText) {
  const struct {
    const char16_t* text;
    const char* xml;
  } cases[] = {
      {u"plain", "plain"},
      {u"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {u"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {u"\u0001x\u001fy\ufffez\uffff", "xyz"},
      {u"Счёт \ufffd", "Счёт \ufffd"},
  };
  for (const auto& c : cases) {
    QByteArray out = "head:";
    AppendXmlText(out, QStringView(c.text));
    EXPECT_EQ(out, QByteArray("head:") + c.xml) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(XmlText(QStringView(c.text)), QString::fromUtf8(c.xml));
  }
}

// A workbook no page went to still has its first sheet, and the document properties.
TEST(XlsxWorkbook, EmptyWorkbookHasFirstSheet) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("empty.xlsx"));
  {
    xlsx::Workbook book(QStringLiteral("Лист"));
    WriteFile(book, file);
  }
  const QJsonObject x = ReadWorkbook(file, true);
  EXPECT_EQ(x["sheets"].toVariant().toStringList(), QStringList{"Лист1"});
  EXPECT_EQ(x["title"].toString(), "Титул");
  EXPECT_EQ(x["creator"].toString(), "Автор");
  EXPECT_EQ(x["order"].toArray(), QJsonArray{"pageMargins"});
}

// A device that refuses the package: the failure is raised, not a short file kept.
TEST(XlsxWorkbook, WriteFailureRaised) {
  xlsx::Workbook book(QStringLiteral("Лист"));
  QBuffer closed;
  EXPECT_THROW(book.Write(closed, {}, {}), Exception);
}

}  // namespace
}  // namespace zarvel
