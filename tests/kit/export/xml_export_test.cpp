// XML spreadsheet: the workbook XML checked with Python's XML parser.

#include "table_sample.h"

#include "fr3/classes/views.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Prints one JSON object for the first worksheet. Each cell becomes [row, column, MergeAcross,
// type, text, number format], and the tests below pick fields by these positions, so the order
// must stay. An absent attribute or element turns into null. Every row and cell needs an explicit
// ss:Index, and every cell a StyleID found among the styles, or the script raises.
const char* kReadXml = R"(
import json, sys
import xml.etree.ElementTree as ET
ns = {'ss': 'urn:schemas-microsoft-com:office:spreadsheet', 'x': 'urn:schemas-microsoft-com:office:excel'}
S = '{urn:schemas-microsoft-com:office:spreadsheet}'
root = ET.parse(sys.argv[1]).getroot()
styles = {s.get(S + 'ID'): s for s in root.iterfind('ss:Styles/ss:Style', ns)}
sheet = root.find('ss:Worksheet', ns)
cells = []
for row in sheet.iterfind('ss:Table/ss:Row', ns):
    for c in row.iterfind('ss:Cell', ns):
        d = c.find('ss:Data', ns)
        nf = styles[c.get(S + 'StyleID')].find('ss:NumberFormat', ns)
        cells.append([int(row.get(S + 'Index')), int(c.get(S + 'Index')), c.get(S + 'MergeAcross'),
                      d.get(S + 'Type') if d is not None else None, d.text if d is not None else None,
                      nf.get(S + 'Format') if nf is not None else None])
breaks = [int(r.text) for r in sheet.iterfind('x:PageBreaks/x:RowBreaks/x:RowBreak/x:Row', ns)]
print(json.dumps({'cells': cells, 'breaks': breaks,
                  'columns': len(sheet.findall('ss:Table/ss:Column', ns))}, ensure_ascii=False))
)";

QJsonObject ReadXml(const QString& file) {
  const QString out = test::RunPython(QString::fromUtf8(kReadXml), {file});
  // Checked here because output that is not JSON parses to an empty object, whose missing arrays
  // would read as "no breaks" or "no cells" in the callers.
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

TEST(XmlExport, TypedCellsMergesAndBreaks) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.xml"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 1, file));
  // Rows on the sheet: title, spacing, header and one data row per page (1-4 and 5-8), then
  // spacing 9, total 10, date 11.
  const QJsonObject x = ReadXml(file);
  EXPECT_EQ(x["columns"].toInt(), 4);
  EXPECT_EQ(x["breaks"].toArray(), (QJsonArray{4}))
      << "page 2 starts after the four rows of page 1";
  const QJsonArray cells = x["cells"].toArray();
  // Gives the first cell with exactly this text, in row order, so the title repeated on page 2 is
  // found in row 1.
  auto find = [&](const QString& text) {
    for (const QJsonValue& c : cells)
      if (c.toArray()[4].toString() == text) return c.toArray();
    return QJsonArray();
  };
  // MergeAcross counts the columns added to the first: "3" covers all four columns, and the
  // label's "2" below covers three.
  EXPECT_EQ(find("Счёт № 17"), (QJsonArray{1, 1, "3", "String", "Счёт № 17", QJsonValue()}));
  EXPECT_EQ(find("1000.5"), (QJsonArray{4, 4, QJsonValue(), "Number", "1000.5", "#,##0.00"}));
  EXPECT_EQ(find("Итого")[2].toString(), "2");
  EXPECT_EQ(find("2026-12-31T00:00:00.000"),
            (QJsonArray{11, 4, QJsonValue(), "DateTime", "2026-12-31T00:00:00.000", "dd.mm.yyyy"}));
}

// Reports of 999 pages or more are exported without page breaks (spreadsheet programs refuse
// more than about a thousand); the export walk turns the switch off.
TEST(XmlExport, NoPageBreaksFrom999Pages) {
  test::TableSample sample(999, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("long.xml"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 1, file));
  EXPECT_TRUE(ReadXml(file)["breaks"].toArray().isEmpty());
}

// Data may hold control characters that XML 1.0 does not allow anywhere: they are left out, so
// the workbook still parses and keeps the rest of the text.
TEST(XmlExport, ControlCharactersLeftOut) {
  test::TableSample sample(1, 1);
  TfrxReportPage* page = sample.Pages->GetPage(0);
  ASSERT_NE(page, nullptr);
  bool changed = false;
  page->ForEachDescendant([&](TfrxComponent* obj) {
    auto* memo = ObjectAs<TfrxCustomMemoView>(*obj);
    if (memo && memo->Text() == QStringLiteral("Чай; \"Слон\"")) {
      // A hex escape takes every hex digit after it; here the semicolon and the escaped quote end
      // the two escapes.
      memo->SetText(QStringLiteral("Чай\x01; \x1f\"Слон\""));
      changed = true;
    }
  });
  // Without a replaced text the search below would find the untouched one and prove nothing.
  ASSERT_TRUE(changed);
  // The edited page goes back into the prepared pages before the export walks them.
  sample.Pages->ModifyPage(0, page);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("controls.xml"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 1, file));
  bool found = false;
  for (const QJsonValue& c : ReadXml(file)["cells"].toArray())
    found = found || c.toArray()[4].toString() == QStringLiteral("Чай; \"Слон\"");
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zarvel
