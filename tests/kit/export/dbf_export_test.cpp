// DBF: dBase III tables read back by dbfread.

#include "table_sample.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

const char* kReadDbf = R"(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding=sys.argv[2])
print(json.dumps({'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
                  'records': [list(r.values()) for r in t]}, ensure_ascii=False))
)";

QJsonObject ReadDbf(const QString& file, const char* encoding) {
  const QString out =
      test::RunPython(QString::fromUtf8(kReadDbf), {file, QString::fromLatin1(encoding)});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The data rows alone make a proper table: columns that only ever hold numbers become numeric
// fields with the decimals they need, the rest character fields in the marked code page.
TEST(DbfExport, DataRowsBecomeTypedFields) {
  test::TableSample sample(2, 3);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.dbf"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 8, file, {"DataOnly=true"}));
  const QJsonObject t = ReadDbf(file, "cp1251");
  EXPECT_EQ(t["fields"].toArray(),
            (QJsonArray{QJsonArray{"FIELD1", "N", 1, 0}, QJsonArray{"FIELD2", "C", 11, 0},
                        QJsonArray{"FIELD3", "N", 1, 0}, QJsonArray{"FIELD4", "N", 6, 1}}));
  const QJsonArray records = t["records"].toArray();
  ASSERT_EQ(records.size(), 6);
  EXPECT_EQ(records[0].toArray(), (QJsonArray{1, "Чай; \"Слон\"", 1, 1000.5}));
  EXPECT_EQ(records[5].toArray(), (QJsonArray{6, "Товар 6", 3, 6003}));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_EQ(static_cast<unsigned char>(raw.read(32)[29]), 0xC9) << "Russian Windows code page mark";
}

// With the page layout, header rows make every column a character column; texts come back in
// the chosen code page.
TEST(DbfExport, WholePagesInCp866) {
  test::TableSample sample(1, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.dbf"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 8, file, {"Encoding=cp866"}));
  const QJsonObject t = ReadDbf(file, "cp866");
  const QJsonArray records = t["records"].toArray();
  ASSERT_EQ(records.size(), 5);  // title, header, one row, total, date
  EXPECT_EQ(records[0].toArray()[0].toString(), "Счёт № 17");
  EXPECT_EQ(records[1].toArray()[3].toString(), "Сумма");
  EXPECT_EQ(records[2].toArray()[3].toString(), "1000.5");
  for (const QJsonValue& f : t["fields"].toArray()) EXPECT_EQ(f.toArray()[1].toString(), "C");
}

}  // namespace
}  // namespace zarvel
