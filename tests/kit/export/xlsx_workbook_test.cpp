// The workbook package writer of the XLSX export, read back by openpyxl and Python's XML parser.

#include "table_sample.h"

#include "base/exception.h"
#include "kit/export/xlsx/spool.h"
#include "kit/export/xlsx/workbook.h"
#include "kit/export/xml_text.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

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

// Writes a workbook of one sheet, its cells written by `fill`, to `file`.
template <typename Fill>
void WriteSheet(const QString& file, Fill fill) {
  xlsx::Workbook book(QStringLiteral("Лист"));
  fill(book.BeginSheet({}, true));
  WriteFile(book, file);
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
  WriteSheet(file, [](xlsx::SheetPart& sheet) {
    sheet.BeginRow(0, 20);
    sheet.Text(0, 0, u"a\u0001b\u000bc\uffffd\ufffe");
    sheet.BeginRow(1, 20);
    sheet.Text(0, 0, u" <&\"> ");
  });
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

// The look of a cell as openpyxl reads it: font, fill, frame, alignment and number format.
const char* kReadFormats = R"py(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rgb = lambda c: c.rgb if c is not None and c.type == 'rgb' else None
out = []
for row in ws.iter_rows(min_col=1, max_col=1):
    c = row[0]
    f, b, a = c.font, c.border, c.alignment
    out.append([bool(f.b), bool(f.i), f.u, bool(f.strike), f.sz, rgb(f.color), f.name,
                c.fill.fill_type, rgb(c.fill.fgColor) if c.fill.fill_type else None,
                b.left.style, b.top.style, b.right.style, b.bottom.style, rgb(b.left.color),
                a.horizontal, a.vertical, a.textRotation, bool(a.wrap_text), c.number_format])
print(json.dumps(out))
)py";

// Each look is one cell format, stored once, and reads back as it was given: the font's
// emphasis, size and colour, a solid fill, the four lines of the frame by style and width, the
// alignment with text turned -90..90 degrees, wrapping, and number formats.
TEST(XlsxWorkbook, CellFormatsReadBack) {
  grid::GridObject plain;
  plain.kind = grid::CellKind::Number;
  plain.numberFormat = QStringLiteral("#,##0.00");
  grid::GridObject marked;
  grid::CellStyle& s = marked.style;
  s.fontName = QStringLiteral("Courier New");
  s.fontSize = 9.75;
  s.bold = s.italic = s.underline = s.strikeOut = true;
  s.fontColor = qRgb(255, 0, 0);
  s.fill = qRgb(0, 0, 255);
  s.left = {grid::LineStyle::Solid, 1, qRgb(0, 128, 0)};
  s.top = {grid::LineStyle::Solid, 2, qRgb(0, 0, 0)};
  s.right = {grid::LineStyle::Dash, 1, qRgb(0, 0, 0)};
  s.bottom = {grid::LineStyle::Double, 1, qRgb(0, 0, 0)};
  s.hAlign = grid::HAlign::Center;
  s.vAlign = grid::VAlign::Center;
  s.rotation = 330;
  s.wrap = false;
  grid::GridObject turned;
  turned.kind = grid::CellKind::DateTime;
  turned.numberFormat = QStringLiteral("dd.mm.yyyy");
  turned.style.hAlign = grid::HAlign::Right;
  turned.style.vAlign = grid::VAlign::Bottom;
  turned.style.rotation = 180;
  grid::GridObject thick = plain;
  thick.style.top = {grid::LineStyle::Solid, 3, qRgb(0, 0, 0)};
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("formats.xlsx"));
  {
    xlsx::Workbook book(QStringLiteral("Лист"));
    xlsx::SheetPart& sheet = book.BeginSheet({}, true);
    const grid::GridObject* objects[] = {&plain, &marked, &turned, &thick};
    for (int row = 0; row < 4; ++row) {
      sheet.BeginRow(row, 20);
      sheet.Number(0, book.Styles().CellFormat(*objects[row]), 46387);
    }
    EXPECT_EQ(book.Styles().CellFormat(plain), 1) << "the first look after the default";
    EXPECT_EQ(book.Styles().CellFormat(thick), 4) << "stored once";
    WriteFile(book, file);
  }
  const QString out = test::RunPython(QString::fromUtf8(kReadFormats), {file});
  const QJsonArray cells = QJsonDocument::fromJson(out.toUtf8()).array();
  ASSERT_EQ(cells.size(), 4) << out.toStdString();
  const QJsonValue none;
  EXPECT_EQ(cells[0].toArray(),
            (QJsonArray{false, false, none, false, 10, none, "Arial", none, none, none, none, none,
                        none, none, "left", "top", 0, true, "#,##0.00"}));
  EXPECT_EQ(cells[1].toArray(),
            (QJsonArray{true, true, "single", true, 9.75, "FFFF0000", "Courier New", "solid",
                        "FF0000FF", "thin", "medium", "dashed", "double", "FF008000", "center",
                        "center", 120, false, "General"}));
  EXPECT_EQ(cells[2].toArray(),
            (QJsonArray{false, false, none, false, 10, none, "Arial", none, none, none, none, none,
                        none, none, "right", "bottom", 180, true, "dd.mm.yyyy"}));
  EXPECT_EQ(cells[3].toArray()[10].toString(), "thick");
}

// A sheet per report page of a long report: every sheet its own part, listed by the workbook and
// its content types, named in order and holding its own cells.
TEST(XlsxWorkbook, ManySheets) {
  constexpr int kSheets = 5000;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sheets.xlsx"));
  {
    xlsx::Workbook book(QStringLiteral("Лист"));
    for (int n = 0; n < kSheets; ++n) {
      xlsx::SheetPart& sheet = book.BeginSheet({}, false);
      sheet.BeginRow(0, 20);
      sheet.Number(0, 0, n);
    }
    WriteFile(book, file);
  }
  const QString out = test::RunPython(QStringLiteral(R"py(
import re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = [n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml$', n)]
book = z.read('xl/workbook.xml').decode()
types = z.read('[Content_Types].xml').decode()
last = z.read('xl/worksheets/sheet%d.xml' % len(names)).decode()
print(len(names), book.count('<sheet '), types.count('worksheet+xml'),
      re.search(r'<v>(\d+)</v>', last).group(1), 'Лист%d' % len(names) in book)
)py"),
                                      {file});
  EXPECT_EQ(out.trimmed(), QStringLiteral("5000 5000 5000 4999 True")) << out.toStdString();
}

// What a cell and a sheet hold at most: a text keeps its first 32,767 characters, a number that
// is not finite becomes a blank, and links past the 65,530th of a sheet are refused (the export
// then writes their texts).
TEST(XlsxWorkbook, CellAndSheetLimits) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("limits.xlsx"));
  WriteSheet(file, [](xlsx::SheetPart& sheet) {
    sheet.BeginRow(0, 20);
    sheet.Text(0, 0, QString(40000, QChar(u'я')));
    sheet.BeginRow(1, 20);
    sheet.Number(0, 0, std::numeric_limits<double>::infinity());
  });
  const QJsonObject x = ReadWorkbook(file, true);
  EXPECT_EQ(x["a1"].toString(), QString(32767, QChar(u'я')));
  EXPECT_TRUE(x["a2"].isNull());
  xlsx::Workbook linked(QStringLiteral("Лист"));
  xlsx::SheetPart& sheet = linked.BeginSheet({}, true);
  sheet.BeginRow(0, 20);
  int accepted = 0;
  while (accepted < 70000 && sheet.Link(0, 0, u"https://example.com/")) ++accepted;
  EXPECT_EQ(accepted, 65530);
}

// A device that refuses the package: the failure is raised, not a short file kept.
TEST(XlsxWorkbook, WriteFailureRaised) {
  xlsx::Workbook book(QStringLiteral("Лист"));
  QBuffer closed;
  EXPECT_THROW(book.Write(closed, {}, {}), Exception);
}

// A temporary file that fills its disk: the write that fails raises, naming what was written.
TEST(XlsxWorkbook, FullDiskRaised) {
  xlsx::Spool spool(QStringLiteral("/dev/full"), QStringLiteral("sheet 1"));
  try {
    for (int i = 0; i < 1000; ++i) spool.Append(QByteArray(4096, 'x'));
    spool.Close();
    ADD_FAILURE() << "no write failed";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("sheet 1"))) << e.Message().toStdString();
  }
}

}  // namespace
}  // namespace zarvel
