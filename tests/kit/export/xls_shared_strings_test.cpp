// The workbook's shared string table, read back record by record: entries in the order cells
// asked for them, repeats shared while remembered, long strings continued across records.

#include "kit/export/xls_shared_strings.h"
#include "base/exception.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

struct Table {
  quint32 uses = 0;
  quint32 entries = 0;
  QStringList strings;
  std::vector<int> recordTypes;
  int longestRecord = 0;
};

// Reads the table records as an independent reader does: a string's characters go on after a
// record ends, behind a new flags byte at the start of the continue record.
Table ReadTable(const QByteArray& bytes) {
  std::vector<QByteArray> bodies;
  Table t;
  for (qsizetype at = 0; at + 4 <= bytes.size();) {
    const int type = quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
    const int length = quint8(bytes[at + 2]) | quint8(bytes[at + 3]) << 8;
    t.recordTypes.push_back(type);
    t.longestRecord = std::max(t.longestRecord, length);
    bodies.push_back(bytes.mid(at + 4, length));
    at += 4 + length;
  }
  std::size_t record = 0;
  qsizetype at = 0;
  auto u8 = [&] {
    if (record < bodies.size() && at == bodies[record].size()) ++record, at = 0;
    if (record == bodies.size()) {
      ADD_FAILURE() << "the records end inside the table";
      return 0;
    }
    return int(quint8(bodies[record][at++]));
  };
  auto u16 = [&] {
    const int low = u8();
    return low | u8() << 8;
  };
  auto u32 = [&] {
    const quint32 low = quint32(u16());
    return low | quint32(u16()) << 16;
  };
  t.uses = u32();
  t.entries = u32();
  for (quint32 i = 0; i < t.entries && record < bodies.size(); ++i) {
    const int length = u16();
    EXPECT_EQ(u8(), 1) << "UTF-16 flags of string " << i;
    QString s;
    for (int k = 0; k < length && record < bodies.size(); ++k) {
      if (record < bodies.size() && at == bodies[record].size()) {
        ++record, at = 0;
        EXPECT_EQ(u8(), 1) << "flags of a continued string " << i;
      }
      s += QChar(char16_t(u16()));
    }
    t.strings << s;
  }
  EXPECT_EQ(record + 1, bodies.size()) << "nothing after the last string";
  if (record < bodies.size()) EXPECT_EQ(at, bodies[record].size());
  return t;
}

Table Written(xls::SharedStrings& table) {
  table.Finish();
  return ReadTable(table.Records().readAll());
}

// Repeated texts share their entry; the counts say how many cells use the table.
TEST(XlsSharedStrings, RepeatsShareEntries) {
  QTemporaryDir dir;
  xls::SharedStrings table(dir.filePath("sst"));
  const QStringList asked{"Итого", "Чай", "Итого", "", "Чай", "Итого"};
  std::vector<quint32> indexes;
  for (const QString& s : asked) indexes.push_back(table.Index(s));
  EXPECT_EQ(indexes, (std::vector<quint32>{0, 1, 0, 2, 1, 0}));
  const Table t = Written(table);
  EXPECT_EQ(t.uses, 6u);
  EXPECT_EQ(t.entries, 3u);
  EXPECT_EQ(t.strings, (QStringList{"Итого", "Чай", ""}));
  EXPECT_EQ(t.recordTypes, std::vector<int>{0x00FC});
}

// Strings longer than a record go on in continue records, a cell's text is cut to 32,767
// characters, and no record passes the size limit.
TEST(XlsSharedStrings, LongStringsContinue) {
  QTemporaryDir dir;
  xls::SharedStrings table(dir.filePath("sst"));
  QStringList expected;
  for (int i = 0; i < 5; ++i) {
    expected << QString(4099 + i, QChar(u'а' + i));
    table.Index(expected.back());
  }
  table.Index(QString(40000, u'z'));
  expected << QString(32767, u'z');
  const Table t = Written(table);
  EXPECT_EQ(t.strings, expected);
  EXPECT_LE(t.longestRecord, xls::kMaxRecordData);
  ASSERT_GT(t.recordTypes.size(), 5u);
  EXPECT_EQ(t.recordTypes[0], 0x00FC);
  for (std::size_t i = 1; i < t.recordTypes.size(); ++i) EXPECT_EQ(t.recordTypes[i], 0x003C);
}

// Strings are remembered in two generations: here two strings each. A string of the older
// generation moves to the newer one and stays shared ("aaaa"); one that fell out of both gets a new
// entry ("bbbb" the second time), and is shared from then on.
TEST(XlsSharedStrings, RemembersTwoGenerations) {
  QTemporaryDir dir;
  xls::SharedStrings table(dir.filePath("sst"), 4 * (64 + 2 * 4));
  const QStringList asked{"aaaa", "bbbb", "cccc", "aaaa", "dddd", "bbbb", "eeee", "bbbb"};
  std::vector<quint32> indexes;
  for (const QString& s : asked) indexes.push_back(table.Index(s));
  EXPECT_EQ(indexes, (std::vector<quint32>{0, 1, 2, 0, 3, 4, 5, 4}));
  const Table t = Written(table);
  EXPECT_EQ(t.uses, 8u);
  EXPECT_EQ(t.strings, (QStringList{"aaaa", "bbbb", "cccc", "dddd", "bbbb", "eeee"}));
}

// A string too long to remember at all is written each time it comes.
TEST(XlsSharedStrings, LongerThanTheBudgetNeverShared) {
  QTemporaryDir dir;
  xls::SharedStrings table(dir.filePath("sst"), 1000);
  const QString longText(1000, u'ж');
  EXPECT_EQ(table.Index(longText), 0u);
  EXPECT_EQ(table.Index(QStringLiteral("short")), 1u);
  EXPECT_EQ(table.Index(longText), 2u);
  EXPECT_EQ(table.Index(QStringLiteral("short")), 1u);
  EXPECT_EQ(Written(table).strings, (QStringList{longText, "short", longText}));
}

// A spill file that cannot be created ends the export with the project's error.
TEST(XlsSharedStrings, UnwritableSpillFileRaises) {
  QTemporaryDir dir;
  EXPECT_THROW(xls::SharedStrings(dir.filePath("missing/sst")), Exception);
}

}  // namespace
}  // namespace zarvel
