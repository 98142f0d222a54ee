// Sample data files: the separator is taken from the header row, and a file separated by
// semicolons may write its decimals with a comma, as spreadsheets there save them.

#include "engine_test_util.h"

#include "kit/engine/csv_data.h"
#include "kit/engine/engine_data_set.h"

#include <QDate>

#include <gtest/gtest.h>

namespace zarvel::test {
namespace {

struct CsvCase {
  const char* Name;
  const char* Text;
  QStringList Fields;
  // The first record's values, by field, with their types.
  std::vector<QVariant> First;
};

TEST(CsvData, SeparatorAndDecimalsFollowTheFile) {
  const QDate day(2026, 3, 1);
  const CsvCase cases[] = {
      {"commas",
       "Item,Qty,Price,Day\nApple,3,1.5,2026-03-01\n",
       {"Item", "Qty", "Price", "Day"},
       {QString("Apple"), qlonglong(3), 1.5, day}},
      {"a comma in a comma file is no decimal point",
       "Item,Price\n\"Pear, green\",\"2,5\"\n",
       {"Item", "Price"},
       {QString("Pear, green"), QString("2,5")}},
      {"semicolons with decimal commas",
       "Товар;Сумма;Цена\nЯблоко, красное;-12,75;3.25\n",
       {"Товар", "Сумма", "Цена"},
       {QString("Яблоко, красное"), -12.75, 3.25}},
      {"a quoted header separator does not count",
       "\"a;b\",c\n1;2,3\n",
       {"a;b", "c"},
       {QString("1;2"), qlonglong(3)}},
      {"tabs, where a comma may group thousands",
       "Item\tPrice\tQty\nKale\t1,234\t0.5\n",
       {"Item", "Price", "Qty"},
       {QString("Kale"), QString("1,234"), 0.5}},
      {"one field", "Name\nOkra\n", {"Name"}, {QString("Okra")}},
  };
  Files files;
  for (const CsvCase& c : cases) {
    QString error;
    const std::unique_ptr<TfrxEngineDataSet> data =
        LoadCsvDataSet(files.Write(QStringLiteral("data.csv"), c.Text), QStringLiteral("D"), error);
    ASSERT_TRUE(data) << c.Name << ": " << error.toStdString();
    EXPECT_EQ(data->Fields().Lines(), c.Fields) << c.Name;
    data->GoToRecord(0);
    for (int i = 0; i < c.Fields.size(); ++i) {
      const QVariant value = data->ColumnValue(data->ColumnOf(c.Fields[i]));
      EXPECT_EQ(value.metaType(), c.First[i].metaType())
          << c.Name << ", " << c.Fields[i].toStdString();
      EXPECT_EQ(value, c.First[i]) << c.Name << ", " << c.Fields[i].toStdString();
    }
  }
}

}  // namespace
}  // namespace zarvel::test
