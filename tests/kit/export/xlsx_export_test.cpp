// XLSX: the invoice read back by openpyxl.

#include "export_sample.h"
#include "table_sample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

const char* kReadXlsx = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames}
ws = wb.worksheets[0]
out['max_column'] = ws.max_column
out['merged'] = sorted(str(r) for r in ws.merged_cells.ranges)
amounts = [c.value for c in ws['D'] if isinstance(c.value, (int, float))]
out['amounts'] = amounts
out['amount_format'] = [c.number_format for c in ws['D'] if isinstance(c.value, (int, float))][0]
dates = [c for c in ws['D'] if isinstance(c.value, datetime.datetime)]
out['date'] = dates[0].value.strftime('%Y-%m-%d') if dates else None
out['date_format'] = dates[0].number_format if dates else None
out['quantities'] = [c.value for c in ws['C'] if isinstance(c.value, (int, float))]
out['a1'] = ws['A1'].value
out['a1_bold'] = ws['A1'].font.b
out['a1_fill'] = ws['A1'].fill.fgColor.rgb
out['a1_align'] = ws['A1'].alignment.horizontal
out['b4'] = ws['B4'].value
out['b3_border'] = ws['B3'].border.left.style
out['breaks'] = [b.id for b in ws.row_breaks.brk]
out['widths'] = [ws.column_dimensions[c].width for c in 'ABCD']
out['cells'] = {c.coordinate: str(c.value) for row in ws.iter_rows() for c in row
                if c.value is not None}
out['a8_border'] = ws['A8'].border.left.style
print(json.dumps(out, ensure_ascii=False))
)";

QJsonObject ReadXlsx(const QString& file) {
  const QString out = test::RunPython(QString::fromUtf8(kReadXlsx), {file});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

// Numbers stay numbers (so totals work), the equivalent number format comes along, wide objects
// become merged cells, and the page layout (four columns, page breaks, fonts, fills, frames)
// survives.
TEST(XlsxExport, InvoiceReadsBackTypedAndMerged) {
  test::TableSample sample(2, 3);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.xlsx"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 15, file));
  const QJsonObject x = ReadXlsx(file);
  EXPECT_EQ(x["sheets"].toArray().size(), 1);
  EXPECT_EQ(x["max_column"].toInt(), 4);
  // Title on both pages across A:D, the total's label across A:C. Rows: title, spacing, header,
  // three rows per page; then spacing, total, date.
  const QStringList merged = x["merged"].toVariant().toStringList();
  EXPECT_EQ(merged, (QStringList{"A14:C14", "A1:D1", "A7:D7"}));
  QJsonArray amounts = x["amounts"].toArray();
  ASSERT_EQ(amounts.size(), 7);
  double sum = 0;
  for (int i = 0; i < 6; ++i) sum += amounts[i].toDouble();
  EXPECT_DOUBLE_EQ(sum, sample.Total);
  EXPECT_DOUBLE_EQ(amounts[6].toDouble(), sample.Total);
  EXPECT_EQ(x["amount_format"].toString(), "#,##0.00");
  EXPECT_EQ(x["quantities"].toArray().size(), 6) << "plain numbers become numbers too";
  EXPECT_EQ(x["date"].toString(), "2026-12-31");
  EXPECT_EQ(x["date_format"].toString(), "dd.mm.yyyy");
  EXPECT_EQ(x["a1"].toString(), "Счёт № 17");
  EXPECT_TRUE(x["a1_bold"].toBool());
  EXPECT_EQ(x["a1_fill"].toString(), "FFFFFF00");
  EXPECT_EQ(x["a1_align"].toString(), "center");
  EXPECT_EQ(x["b4"].toString(), "Чай; \"Слон\"");
  EXPECT_EQ(x["b3_border"].toString(), "thin");
  EXPECT_EQ(x["breaks"].toArray(), (QJsonArray{6})) << "a break above page 2's first row";
  for (const QJsonValue& w : x["widths"].toArray()) EXPECT_GT(w.toDouble(), 3) << "no thin columns";
}

TEST(XlsxExport, PagesPerSheetMakesNamedSheets) {
  test::TableSample sample(5, 2);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.xlsx"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 15, file, {"PagesPerSheet=2"}));
  EXPECT_EQ(ReadXlsx(file)["sheets"].toVariant().toStringList(),
            (QStringList{"Лист1", "Лист2", "Лист3"}));
}

// Rows go to the file one by one: a merged cell taller than one row still becomes one merged area,
// framed down to its last row, and the cells beside it keep their values.
TEST(XlsxExport, MergeAcrossRows) {
  test::TableSample sample(1, 2, false, true);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tall.xlsx"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 15, file));
  const QJsonObject x = ReadXlsx(file);
  // Rows: title, spacing, header, two data rows, spacing, total and date beside the label.
  EXPECT_EQ(x["merged"].toVariant().toStringList(), (QStringList{"A1:D1", "A7:C8"}));
  const QJsonObject cells = x["cells"].toObject();
  EXPECT_EQ(cells["A7"].toString(), "Итого");
  EXPECT_DOUBLE_EQ(cells["D7"].toString().toDouble(), sample.Total);
  EXPECT_TRUE(cells["D8"].toString().startsWith("2026-12-31"))
      << cells["D8"].toString().toStdString();
  EXPECT_FALSE(cells.contains("A8"));
  EXPECT_EQ(x["a8_border"].toString(), "thin") << "the frame goes down to the last row";
}

// The parts of a workbook with pictures, links and merged cells: each part well-formed, the
// distinct pictures stored once, an anchor per picture shown, the links with their targets, and
// openpyxl loading the whole (it refuses parts out of the order the format gives).
const char* kReadParts = R"py(
import json, sys, zipfile, xml.etree.ElementTree as ET, openpyxl
z = zipfile.ZipFile(sys.argv[1])
for name in z.namelist():
    if name.endswith('.xml') or name.endswith('.rels'):
        ET.fromstring(z.read(name))
media = [n for n in z.namelist() if n.startswith('xl/media/')]
drawing = z.read('xl/drawings/drawing1.xml').decode()
main = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
children = [c.tag.replace(main, '') for c in ET.fromstring(z.read('xl/worksheets/sheet1.xml'))]
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
links = sorted({c.hyperlink.target for row in ws.iter_rows() for c in row if c.hyperlink})
print(json.dumps({'media': len(media), 'anchors': drawing.count('<xdr:oneCellAnchor>'),
                  'images': len(ws._images), 'links': links,
                  'merged': len(ws.merged_cells.ranges),
                  'order': children[children.index('sheetData') + 1:]}))
)py";

// Thirty pages showing the same picture: one media file and thirty anchors; every page's links
// lead out of the workbook, and merged cells, links, breaks and the drawing follow the cells in
// the format's order.
TEST(XlsxExport, SharedPictureLinksAndMerges) {
  test::ExportSample sample(30);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sample.xlsx"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 15, file));
  const QString out = test::RunPython(QString::fromUtf8(kReadParts), {file});
  const QJsonObject x = QJsonDocument::fromJson(out.toUtf8()).object();
  ASSERT_FALSE(x.isEmpty()) << out.toStdString();
  EXPECT_EQ(x["media"].toInt(), 1);
  EXPECT_EQ(x["anchors"].toInt(), 30);
  EXPECT_EQ(x["images"].toInt(), 30);
  EXPECT_EQ(x["links"].toVariant().toStringList(),
            (QStringList{"#Total", "@2", "https://example.com/"}));
  EXPECT_GT(x["merged"].toInt(), 0);
  EXPECT_EQ(x["order"].toArray(),
            (QJsonArray{"mergeCells", "hyperlinks", "pageMargins", "rowBreaks", "drawing"}));
}

// Without pictures the workbook has no drawing and no media, and still loads.
TEST(XlsxExport, PicturesOffLeavesNoDrawing) {
  test::ExportSample sample(2);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("plain.xlsx"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 15, file, {"Pictures=false"}));
  const QString out = test::RunPython(QStringLiteral(R"py(
import sys, zipfile, openpyxl
openpyxl.load_workbook(sys.argv[1])
print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'drawing' in n or 'media' in n))
)py"),
                                      {file});
  EXPECT_EQ(out.trimmed(), QStringLiteral("[]")) << out.toStdString();
}

}  // namespace
}  // namespace zarvel
