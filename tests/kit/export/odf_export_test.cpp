// ODS and ODT: packages checked with Python's zipfile and read back by odfpy.

#include "table_sample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// The package layout readers rely on, then the cells (or paragraphs) as odfpy sees them.
const char* kReadOdf = R"(
import json, sys, zipfile
from odf.opendocument import load
from odf import table, text, teletype
z = zipfile.ZipFile(sys.argv[1])
first = z.infolist()[0]
out = {'mimetype_first_stored': first.filename == 'mimetype' and first.compress_type == zipfile.ZIP_STORED,
       'mimetype': z.read('mimetype').decode()}
doc = load(sys.argv[1])
tables = doc.getElementsByType(table.Table)
out['tables'] = len(tables)
cells = []
for r, row in enumerate(tables[0].getElementsByType(table.TableRow)):
    c = 0
    for cell in row.childNodes:
        if cell.qname[1] == 'table-cell':
            t = teletype.extractText(cell)
            if t:
                cells.append([r, c, cell.getAttribute('valuetype'), cell.getAttribute('value') or cell.getAttribute('datevalue') or '',
                              t, cell.getAttribute('numbercolumnsspanned') or ''])
        c += 1
out['cells'] = cells
print(json.dumps(out, ensure_ascii=False))
)";

// Returns the script's findings as an object. Only the first table's cells are listed, each as
// row, column, value type, value or date, shown text and columns spanned; further tables are
// merely counted. Output that is not JSON yields an empty object, after the expectation has
// already failed.
QJsonObject ReadOdf(const QString& file) {
  const QString out = test::RunPython(QString::fromUtf8(kReadOdf), {file});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

// Finds the first cell whose complete text matches. The script leaves out cells without text, so
// an empty string finds nothing.
QJsonArray CellWithText(const QJsonObject& doc, const QString& text) {
  for (const QJsonValue& c : doc["cells"].toArray())
    if (c.toArray()[4].toString() == text) return c.toArray();
  // An empty array never equals an expected cell, so a missing text shows up as a mismatch in the
  // comparisons.
  return {};
}

TEST(OdsExport, TypedCellsAndMergesInAValidPackage) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.ods"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 4, file));
  const QJsonObject d = ReadOdf(file);
  // ODF wants the mimetype entry first and uncompressed, so that a reader can recognise the format
  // from the leading bytes without unpacking anything.
  EXPECT_TRUE(d["mimetype_first_stored"].toBool());
  EXPECT_EQ(d["mimetype"].toString(), "application/vnd.oasis.opendocument.spreadsheet");
  EXPECT_EQ(d["tables"].toInt(), 1);
  // Title in row 0, column 0, spanning 4 columns; a string cell carries no separate value.
  EXPECT_EQ(CellWithText(d, "Счёт № 17"), (QJsonArray{0, 0, "string", "", "Счёт № 17", "4"}));
  // The stored number is 1000.5 with a point, while the shown text keeps the report's grouping and
  // decimal comma.
  EXPECT_EQ(CellWithText(d, "1 000,50"), (QJsonArray{3, 3, "float", "1000.5", "1 000,50", ""}));
  // A date has no plain value attribute, so the script falls back to the date value, which is in
  // ISO form.
  EXPECT_EQ(CellWithText(d, "31.12.2026"),
            (QJsonArray{10, 3, "date", "2026-12-31T00:00:00", "31.12.2026", ""}));
  EXPECT_EQ(CellWithText(d, "Итого")[5].toString(), "3");
}

// A table per report page, each on its own page of the document.
TEST(OdtExport, PageTablesInAValidPackage) {
  test::TableSample sample(3, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.odt"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 5, file));
  const QJsonObject d = ReadOdf(file);
  EXPECT_TRUE(d["mimetype_first_stored"].toBool());
  EXPECT_EQ(d["mimetype"].toString(), "application/vnd.oasis.opendocument.text");
  EXPECT_EQ(d["tables"].toInt(), 3);
  // Element 0 is the row counted from zero, so the text must stand in the fourth row of the first
  // page's table.
  EXPECT_EQ(CellWithText(d, "Чай; \"Слон\"")[0].toInt(), 3);
}

}  // namespace
}  // namespace zarvel
