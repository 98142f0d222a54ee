#include "fr3/io/binary_value_stream.h"
#include "fr3/io/binary_coding.h"
#include "fr3/io/binary_collection.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zarvel {
namespace {

using test::Bytes;

QByteArray WrittenInteger(std::int64_t value) {
  QByteArray out;
  TfrxBinaryWriter(out).WriteInteger(value);
  return out;
}

QByteArray WrittenString(const QString& value) {
  QByteArray out;
  TfrxBinaryWriter(out).WriteString(value);
  return out;
}

// The writer picks the smallest integer form at every boundary, and each reads back unchanged.
TEST(BinaryValueStream, IntegerFormsAtTheirBoundaries) {
  struct Case {
    std::int64_t value;
    QByteArray bytes;
  } cases[] = {
      {0, Bytes({2, 0})},
      {-128, Bytes({2, 0x80})},
      {127, Bytes({2, 0x7F})},
      {-129, Bytes({3, 0x7F, 0xFF})},
      {128, Bytes({3, 0x80, 0x00})},
      {32767, Bytes({3, 0xFF, 0x7F})},
      {-32768, Bytes({3, 0x00, 0x80})},
      {32768, Bytes({4, 0x00, 0x80, 0x00, 0x00})},
      {-32769, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})},
      {2147483647, Bytes({4, 0xFF, 0xFF, 0xFF, 0x7F})},
      {2147483648LL, Bytes({19, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0})},
      {-2147483649LL, Bytes({19, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WrittenInteger(c.value), c.bytes);
    TfrxBinaryReader reader(c.bytes);
    EXPECT_EQ(reader.ReadInteger(), c.value);
    EXPECT_TRUE(reader.AtEnd());
  }
}

// Texts take vaString, vaLString, vaUTF8String or vaWString by comparing their UTF-8 and UTF-16
// sizes.
TEST(BinaryValueStream, TextFormsFollowTheUtf8Comparison) {
  struct Case {
    const char* scenario;
    QString text;
    TValueType type;
  } cases[] = {
      {"ascii", QStringLiteral("Hello"), TValueType::vaString},
      {"255 ascii bytes", QString(255, QLatin1Char('a')), TValueType::vaString},
      {"256 ascii bytes", QString(256, QLatin1Char('a')), TValueType::vaLString},
      {"latin accents", QString::fromUtf8("Café crème"), TValueType::vaUTF8String},
      {"cyrillic only", QString::fromUtf8("Отчёт"), TValueType::vaWString},
      {"empty", QString(), TValueType::vaWString},
      {"mostly cyrillic with one ascii", QString::fromUtf8("Ф1"), TValueType::vaUTF8String},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const QByteArray bytes = WrittenString(c.text);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(static_cast<TValueType>(bytes[0]), c.type);
    TfrxBinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadString(), c.text);
    EXPECT_TRUE(reader.AtEnd());
  }
  EXPECT_EQ(WrittenString(QString()), Bytes({18, 0, 0, 0, 0}));
  EXPECT_EQ(WrittenString(QString::fromUtf8("Я")), Bytes({18, 1, 0, 0, 0, 0x2F, 0x04}));
  EXPECT_EQ(WrittenString(QStringLiteral("ab")), Bytes({6, 2, 'a', 'b'}));
  EXPECT_EQ(WrittenString(QString::fromUtf8("éa")), Bytes({20, 3, 0, 0, 0, 0xC3, 0xA9, 'a'}));
  EXPECT_EQ(WrittenString(QString::fromUtf8("é")), Bytes({18, 1, 0, 0, 0, 0xE9, 0x00}));
}

// Every floating-point form of older data reads as the number it holds.
TEST(BinaryValueStream, FloatFormsRead) {
  QByteArray data;
  data.append(Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}));  // extended 1.5
  data.append(Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}));  // extended -2.5
  const float single = 0.25f;
  data.append(static_cast<char>(15));
  data.append(reinterpret_cast<const char*>(&single), 4);
  const double dbl = 338.1107;
  data.append(static_cast<char>(21));
  data.append(reinterpret_cast<const char*>(&dbl), 8);
  const std::int64_t currency = 123456;  // 12.3456
  data.append(static_cast<char>(16));
  data.append(reinterpret_cast<const char*>(&currency), 8);
  TfrxBinaryReader reader(data);
  EXPECT_DOUBLE_EQ(reader.ReadFloat(), 1.5);
  EXPECT_DOUBLE_EQ(reader.ReadFloat(), -2.5);
  EXPECT_DOUBLE_EQ(reader.ReadFloat(), 0.25);
  EXPECT_DOUBLE_EQ(reader.ReadFloat(), 338.1107);
  EXPECT_DOUBLE_EQ(reader.ReadFloat(), 12.3456);
  EXPECT_TRUE(reader.AtEnd());
}

// Damaged data raises EBinaryDataError instead of reading past the end or taking a wrong type.
TEST(BinaryValueStream, DamagedDataIsRefused) {
  struct Case {
    const char* scenario;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"unknown type code", Bytes({22})},
      {"int32 cut short", Bytes({4, 1, 2})},
      {"string longer than data", Bytes({6, 5, 'a'})},
      {"binary longer than data", Bytes({10, 0xFF, 0xFF, 0, 0, 1})},
      {"negative binary length", Bytes({10, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"wide string longer than data", Bytes({18, 0xFF, 0xFF, 0xFF, 0x3F, 0x41, 0})},
      {"list without end", Bytes({1, 2, 1})},
      {"set without end", Bytes({11, 1, 'a'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    TfrxBinaryReader reader(c.bytes);
    EXPECT_THROW(reader.SkipValue(), EBinaryDataError);
  }
  // A value of another type than asked for.
  const QByteArray text = WrittenString(QStringLiteral("x"));
  TfrxBinaryReader reader(text);
  EXPECT_THROW(reader.ReadInteger(), EBinaryDataError);
  // Lists nested deeper than any property data could be.
  const QByteArray deep = QByteArray(100, '\x01') + QByteArray(100, '\x00');
  TfrxBinaryReader deepReader(deep);
  EXPECT_THROW(deepReader.ReadValue(), EBinaryDataError);
}

// SkipValue returns exactly the bytes of one value, nested lists and sets included.
TEST(BinaryValueStream, SkipValueKeepsOneValueVerbatim) {
  const QByteArray list = Bytes({1, 2, 5, 1, 6, 1, 'x', 0, 11, 2, 'f', 's', 0, 0});
  const QByteArray data = list + Bytes({9});
  TfrxBinaryReader reader(data);
  EXPECT_EQ(reader.SkipValue(), list);
  EXPECT_TRUE(reader.ReadBoolean());
  EXPECT_TRUE(reader.AtEnd());
}

// Entry names are UTF-8 with one length byte and are cut to 255 bytes.
TEST(BinaryValueStream, NamesAreCutTo255Bytes) {
  QByteArray out;
  TfrxBinaryWriter writer(out);
  writer.WriteName(QStringLiteral("Datasets"));
  writer.WriteName(QString(300, QLatin1Char('n')));
  TfrxBinaryReader reader(out);
  EXPECT_EQ(reader.ReadName(), QStringLiteral("Datasets"));
  EXPECT_EQ(reader.ReadName(), QString(255, QLatin1Char('n')));
  EXPECT_TRUE(reader.AtEnd());
}

// Hexadecimal: upper case out; either case in; decoding stops at a non-digit; an odd last digit is
// dropped.
TEST(BinaryCoding, HexadecimalText) {
  EXPECT_EQ(StreamToHex(Bytes({0x00, 0x1F, 0xA0, 0xFF})), QStringLiteral("001FA0FF"));
  EXPECT_EQ(StreamToHex(QByteArray()), QString());
  struct Case {
    const char* text;
    QByteArray bytes;
  } cases[] = {
      {"001FA0FF", Bytes({0x00, 0x1F, 0xA0, 0xFF})},
      {"001fa0ff", Bytes({0x00, 0x1F, 0xA0, 0xFF})},
      {"0A0B0", Bytes({0x0A, 0x0B})},
      {"0A0BZZ0C", Bytes({0x0A, 0x0B})},
      {"0A0 B0C", Bytes({0x0A})},
      {"0AG1", Bytes({0x0A})},
      {"", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QByteArray fromText("stale");
    HexToStream(QString::fromLatin1(c.text), fromText);
    EXPECT_EQ(fromText, c.bytes);
    QByteArray fromUtf8("stale");
    HexToStream(std::string_view(c.text), fromUtf8);
    EXPECT_EQ(fromUtf8, c.bytes);
  }
}

// CRC-32 is the IEEE 802.3 checksum: the standard check value and equality of equal streams.
TEST(BinaryCoding, StreamCrc32) {
  EXPECT_EQ(StreamCrc32(QByteArray("123456789")), 0xCBF43926u);
  EXPECT_EQ(StreamCrc32(QByteArray()), 0u);
  const QByteArray a = Bytes({8, 'D', 'a', 't', 'a', 's', 'e', 't', 's', 1, 0});
  QByteArray b = a;
  EXPECT_EQ(StreamCrc32(a), StreamCrc32(b));
  b[10] = 1;
  EXPECT_NE(StreamCrc32(a), StreamCrc32(b));
}

// Collections as attribute texts: an empty one is vaList vaNull; items round-trip in order.
TEST(BinaryCollection, AttributeTextForm) {
  QByteArray empty;
  TfrxBinaryWriter emptyWriter(empty);
  WriteCollectionTexts(emptyWriter, {});
  EXPECT_EQ(empty, Bytes({1, 0}));

  QByteArray out;
  TfrxBinaryWriter writer(out);
  const QStringList texts = {QStringLiteral(" Name=\"a\" Value=\"1\""),
                             QString::fromUtf8(" Name=\"Категория\"")};
  WriteCollectionTexts(writer, texts);
  EXPECT_EQ(out.left(3), Bytes({1, 1, 6}));
  TfrxBinaryReader reader(out);
  const TfrxCollectionData data = ReadCollectionData(reader);
  EXPECT_FALSE(data.Legacy);
  EXPECT_EQ(data.Texts, texts);
  EXPECT_TRUE(reader.AtEnd());
}

// The older collection form is read item by item, with order numbers and escaped texts translated.
TEST(BinaryCollection, OlderFormWithEscapes) {
  QByteArray data = Bytes({14});
  // Item 1: order 0, Name = "A\x01" "Bc" (escape), DataSet = ident Cust, Active = True.
  data.append(Bytes({2, 0, 1}));
  data.append(Bytes({4, 'N', 'a', 'm', 'e', 6, 4, 'A', 1, 'B', 'c'}));
  data.append(Bytes({7, 'D', 'a', 't', 'a', 'S', 'e', 't', 7, 4, 'C', 'u', 's', 't'}));
  data.append(Bytes({6, 'A', 'c', 't', 'i', 'v', 'e', 9}));
  data.append(Bytes({0}));
  // Item 2: no order, no properties.
  data.append(Bytes({1, 0}));
  data.append(Bytes({0}));
  TfrxBinaryReader reader(data);
  const TfrxCollectionData read = ReadCollectionData(reader);
  EXPECT_TRUE(reader.AtEnd());
  ASSERT_TRUE(read.Legacy);
  ASSERT_EQ(read.LegacyItems.size(), 2u);
  const TfrxLegacyCollectionItem& first = read.LegacyItems[0];
  EXPECT_EQ(first.Order, 0);
  ASSERT_EQ(first.Properties.size(), 3u);
  EXPECT_EQ(first.Properties[0].first, QStringLiteral("Name"));
  EXPECT_EQ(first.Properties[0].second.Text, QString::fromUtf16(u"A\u00C2c"));
  EXPECT_EQ(first.Properties[1].second.Type, TValueType::vaIdent);
  EXPECT_EQ(first.Properties[1].second.Text, QStringLiteral("Cust"));
  EXPECT_EQ(first.Properties[2].second.Type, TValueType::vaTrue);
  EXPECT_FALSE(read.LegacyItems[1].Order.has_value());
  EXPECT_TRUE(read.LegacyItems[1].Properties.empty());

  // The same bytes are skipped whole by a reader that does not know the entry.
  TfrxBinaryReader skipper(data);
  EXPECT_EQ(skipper.SkipValue(), data);
}

// The escape translation: code 1 plus a character is that character's code plus 128.
TEST(BinaryCollection, LegacyEscapeTranslation) {
  EXPECT_EQ(TranslateLegacyEscapes(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(TranslateLegacyEscapes(QString::fromUtf16(u"\u0001\u0041x")),
            QString::fromUtf16(u"\u00C1x"));
  EXPECT_EQ(TranslateLegacyEscapes(QString::fromUtf16(u"a\u0001")), QString::fromUtf16(u"a\u0001"));
  EXPECT_EQ(TranslateLegacyEscapes(QString::fromUtf16(u"\u0001\u0001\u0001b")),
            QString::fromUtf16(u"\u0081\u00E2"));
}

// A collection value that is neither form is refused.
TEST(BinaryCollection, OtherValuesAreRefused) {
  const QByteArray notAList = Bytes({2, 5});
  TfrxBinaryReader reader(notAList);
  EXPECT_THROW(ReadCollectionData(reader), EBinaryDataError);
  const QByteArray itemWithoutText = Bytes({1, 1, 2, 5, 0, 0});
  TfrxBinaryReader itemReader(itemWithoutText);
  EXPECT_THROW(ReadCollectionData(itemReader), EBinaryDataError);
}

}  // namespace
}  // namespace zarvel
