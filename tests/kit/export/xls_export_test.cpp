// XLS (BIFF8): workbooks read back by xlrd with their formatting.

#include "table_sample.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

const char* kReadXls = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = book.sheet_by_index(0)
def fmt(r, c):
    return book.format_map[book.xf_list[s.cell_xf_index(r, c)].format_key].format_str
cells = []
for r in range(s.nrows):
    for c in range(s.ncols):
        v = s.cell(r, c)
        kinds = {xlrd.XL_CELL_TEXT: 't', xlrd.XL_CELL_NUMBER: 'n', xlrd.XL_CELL_DATE: 'd'}
        if v.ctype in kinds:
            cells.append([r, c, kinds[v.ctype], v.value, fmt(r, c)])
title_xf = book.xf_list[s.cell_xf_index(0, 0)]
print(json.dumps({'sheets': book.sheet_names(), 'rows': [book.sheet_by_index(i).nrows for i in range(book.nsheets)],
                  'ncols': s.ncols, 'merged': sorted(s.merged_cells), 'cells': cells,
                  'breaks': [b[0] for b in s.horizontal_page_breaks],
                  'title_bold': bool(book.font_list[title_xf.font_index].bold),
                  'title_fill': list(book.colour_map.get(title_xf.background.pattern_colour_index) or []),
                  'header_border': book.xf_list[s.cell_xf_index(2, 1)].border.left_line_style,
                  'widths': [s.computed_column_width(c) for c in range(s.ncols)]}, ensure_ascii=False))
)";

QJsonObject ReadXls(const QString& file) {
  const QString out = test::RunPython(QString::fromUtf8(kReadXls), {file});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

QJsonArray CellWithValue(const QJsonObject& book, const QJsonValue& value) {
  for (const QJsonValue& c : book["cells"].toArray())
    if (c.toArray()[3] == value) return c.toArray();
  return QJsonArray{"missing", "missing", "missing", "missing", "missing"};
}

// The invoice on one sheet: numbers as numbers with their format, merged title and total label,
// fonts, fills and frames, strings of the shared table (long enough here to need continue
// records), and no page breaks by default.
TEST(XlsExport, InvoiceReadsBackWithFormatting) {
  test::TableSample sample(300, 3);  // enough distinct strings for the string table to continue
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.xls"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 0, file));
  const QJsonObject b = ReadXls(file);
  EXPECT_EQ(b["sheets"].toVariant().toStringList(), QStringList{"Лист1"});
  EXPECT_EQ(b["ncols"].toInt(), 4);
  EXPECT_EQ(b["breaks"].toArray(), QJsonArray{});
  const QJsonArray merged = b["merged"].toArray();
  ASSERT_FALSE(merged.isEmpty());
  EXPECT_EQ(merged[0].toArray(), (QJsonArray{0, 1, 0, 4})) << "the title spans A1:D1";
  EXPECT_EQ(CellWithValue(b, "Чай; \"Слон\""), (QJsonArray{3, 1, "t", "Чай; \"Слон\"", "General"}));
  EXPECT_EQ(CellWithValue(b, 1000.5), (QJsonArray{3, 3, "n", 1000.5, "#,##0.00"}));
  EXPECT_EQ(CellWithValue(b, "Товар 899")[2].toString(), "t");
  EXPECT_EQ(CellWithValue(b, sample.Total)[4].toString(), "#,##0.00");
  const QJsonArray date = CellWithValue(b, 46387.0);
  EXPECT_EQ(date[2].toString(), "d") << "a date cell";
  EXPECT_EQ(date[4].toString(), "dd.mm.yyyy");
  EXPECT_TRUE(b["title_bold"].toBool());
  EXPECT_EQ(b["title_fill"].toArray(), (QJsonArray{255, 255, 0}));
  EXPECT_EQ(b["header_border"].toInt(), 1) << "thin";
  for (const QJsonValue& w : b["widths"].toArray()) EXPECT_GT(w.toInt(), 1000);
}

// The sheet splitting of the export options.
TEST(XlsExport, SheetModes) {
  test::TableSample sample(25, 1);
  QTemporaryDir dir;
  struct Case {
    QStringList options;
    int sheets;
    int breaksOnFirst;
    int maxRows;
  } cases[] = {
      {{}, 1, 0, 103},  // 24 pages of 4 rows, the last with 3 more for the total
      {{"PageBreaks=true"}, 1, 24, 103},
      {{"SingleSheet=false", "PagesPerSheet=10", "PageBreaks=true"}, 3, 9, 43},
      {{"ChunkSize=0"}, 25, 0, 7},
      {{"ChunkSize=30"}, 4, 0, 30},  // cuts between whole pages: 7 + 7 + 7 + 4 pages
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString file = dir.filePath(QStringLiteral("modes%1.xls").arg(n++));
    ASSERT_TRUE(test::ExportToFile(*sample.Pages, 0, file, c.options))
        << c.options.join(' ').toStdString();
    const QJsonObject b = ReadXls(file);
    EXPECT_EQ(b["sheets"].toArray().size(), c.sheets) << c.options.join(' ').toStdString();
    EXPECT_EQ(b["breaks"].toArray().size(), c.breaksOnFirst) << c.options.join(' ').toStdString();
    for (const QJsonValue& rows : b["rows"].toArray()) EXPECT_LE(rows.toInt(), c.maxRows);
  }
}

const char* kReadBorders = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = book.sheet_by_index(0)
def border(r, c):
    b = book.xf_list[s.cell_xf_index(r, c)].border
    return [b.top_line_style, list(book.colour_map.get(b.top_colour_index) or []),
            b.bottom_line_style]
print(json.dumps({'header': [border(2, c) for c in range(4)],
                  'row': [border(3, c) for c in range(4)]}))
)";

// A line object becomes the borders of the cells along it: the first data row under the header
// takes the red medium line as its top border; the header's own frame stays thin.
TEST(XlsExport, LinesBecomeBorders) {
  test::TableSample sample(1, 2, true);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ruled.xls"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 0, file));
  const QString out = test::RunPython(QString::fromUtf8(kReadBorders), {file});
  const QJsonObject b = QJsonDocument::fromJson(out.toUtf8()).object();
  ASSERT_FALSE(b.isEmpty()) << out.toStdString();
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(b["row"][c].toArray(), (QJsonArray{2, QJsonArray{255, 0, 0}, 1})) << c;
    EXPECT_EQ(b["header"][c][0].toInt(), 1) << c;
    EXPECT_EQ(b["header"][c][2].toInt(), 1) << c;
  }
}

// Refused settings end the export before anything is written.
TEST(XlsExport, RefusedSettings) {
  test::TableSample sample(1, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("refused.xls"));
  EXPECT_FALSE(test::ExportToFile(*sample.Pages, 0, file, {"ChunkSize=-1"}));
  EXPECT_FALSE(test::ExportToFile(*sample.Pages, 0, file, {"Password=" + QString(256, 'x')}));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(
      test::ExportToFile(*sample.Pages, 0, file, {"Password=" + QString(255, 'x'), "Title=Счёт"}));
  EXPECT_EQ(ReadXls(file)["ncols"].toInt(), 4);
}

}  // namespace
}  // namespace zarvel
