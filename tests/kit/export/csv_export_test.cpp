// CSV: rows of the grid, read back by Python's csv module.

#include "table_sample.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Opening with newline='' leaves line ends to the csv module, and json.dumps escapes non-ASCII by
// default, so Cyrillic passes through the output pipe whatever its encoding.
const char* kReadCsv = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))
)";

// Returns one inner array per CSV line. Output that is not JSON parses to an empty array, so
// callers assert the row count before they look at single rows.
QJsonArray ReadCsv(const QString& file, const char* encoding, const char* separator) {
  const QString out =
      test::RunPython(QString::fromUtf8(kReadCsv),
                      {file, QString::fromLatin1(encoding), QString::fromLatin1(separator)});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).array();
}

// The csv reader yields each field as a string, so toString loses nothing and amounts are compared
// exactly as written.
QStringList Row(const QJsonArray& rows, int i) {
  QStringList out;
  for (const QJsonValue& v : rows.at(i).toArray()) out << v.toString();
  return out;
}

// The invoice's columns survive as four fields per line, a value with the separator and quotes
// comes back whole, amounts are plain numbers with a decimal comma (no thousand blanks), and
// the file starts with a byte-order mark so that spreadsheet programs read the Cyrillic.
TEST(CsvExport, InvoiceRowsReadBackWithQuotingAndBom) {
  test::TableSample sample(2, 3);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.csv"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 7, file));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.read(3) == QByteArray("\xEF\xBB\xBF"));

  // The utf-8-sig codec drops the byte-order mark; with plain utf-8 it would stick to the first
  // field and row 0 would not match.
  const QJsonArray rows = ReadCsv(file, "utf-8-sig", ";");
  // That is 12 rows: 0-4 for page 1, 5-9 for page 2, then the total in row 10 and the date in row
  // 11.
  ASSERT_EQ(rows.size(), 2 * (2 + 3) + 2)
      << "two pages of title, header and three rows, then total and date";
  for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows.at(i).toArray().size(), 4) << i;
  EXPECT_EQ(Row(rows, 0), (QStringList{"Счёт № 17", "", "", ""}));
  EXPECT_EQ(Row(rows, 1), (QStringList{"№", "Товар", "Кол-во", "Сумма"}));
  EXPECT_EQ(Row(rows, 2), (QStringList{"1", "Чай; \"Слон\"", "1", "1000,5"}));
  EXPECT_EQ(Row(rows, 5), (QStringList{"Счёт № 17", "", "", ""}))
      << "page 2 starts with its header";
  // Fifteen significant digits keep the expected total free of binary rounding noise, and the
  // point becomes a comma as in the exported amounts.
  EXPECT_EQ(Row(rows, 10), (QStringList{"Итого", "", "",
                                        QString::number(sample.Total, 'g', 15).replace('.', ',')}));
  EXPECT_EQ(Row(rows, 11), (QStringList{"", "", "", "31.12.2026"}));
}

// With a comma as separator the amount is expected with a decimal point, 1000.5 instead of 1000,5.
// The goods name still holds a semicolon and quotes, which must come back unchanged.
TEST(CsvExport, Cp1251AndCommaSeparatorOptions) {
  test::TableSample sample(1, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.csv"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 7, file, {"Encoding=cp1251", "Separator=,"}));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_FALSE(raw.peek(3) == QByteArray("\xEF\xBB\xBF")) << "no byte-order mark in a code page";
  const QJsonArray rows = ReadCsv(file, "cp1251", ",");
  ASSERT_GE(rows.size(), 3);
  EXPECT_EQ(Row(rows, 2), (QStringList{"1", "Чай; \"Слон\"", "1", "1000.5"}));
}

// An encoding outside the supported ones and a separator equal to the CSV quote character must
// each make the export fail. Both attempts share one path, so the final check covers the two.
TEST(CsvExport, RefusesBadOptions) {
  test::TableSample sample(1, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.csv"));
  EXPECT_FALSE(test::ExportToFile(*sample.Pages, 7, file, {"Encoding=koi8-r"}));
  EXPECT_FALSE(test::ExportToFile(*sample.Pages, 7, file, {"Separator=\""}));
  EXPECT_FALSE(QFile::exists(file)) << "a refused export leaves no file";
}

}  // namespace
}  // namespace zarvel
