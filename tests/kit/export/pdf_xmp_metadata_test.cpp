// The XMP packet made from a document information dictionary: each entry set is there under its
// own property with the same text, escaped as XML; dates convert at the precision they have.

#include "xmp_properties.h"

#include "kit/export/pdf_xmp_metadata.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

QPDFObjectHandle Information(const std::vector<std::pair<const char*, QString>>& entries) {
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  for (const auto& [key, value] : entries)
    info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
  return info;
}

TEST(PdfXmpMetadata, EveryEntrySetUnderItsProperty) {
  const QPDFObjectHandle info = Information({{"/Title", "Продажи <2026> & итоги"},
                                             {"/Author", "Отдел \"Север\""},
                                             {"/Subject", "Квартал 4"},
                                             {"/Keywords", "итоги, продажи"},
                                             {"/Creator", "Zarvel"},
                                             {"/Producer", "Painter 1.0"},
                                             {"/CreationDate", "D:20270101014803Z"},
                                             {"/ModDate", "D:20270102030405+03'00'"}});
  const QByteArray packet = PdfAMetadata(info);
  EXPECT_TRUE(
      packet.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"));
  EXPECT_TRUE(packet.trimmed().endsWith("<?xpacket end=\"w\"?>"));
  EXPECT_TRUE(packet.contains("&lt;2026&gt; &amp; итоги")) << packet.toStdString();
  const QMap<QString, QString> expected{{"dc:title", "Продажи <2026> & итоги"},
                                        {"dc:creator", "Отдел \"Север\""},
                                        {"dc:description", "Квартал 4"},
                                        {"pdf:Keywords", "итоги, продажи"},
                                        {"xmp:CreatorTool", "Zarvel"},
                                        {"pdf:Producer", "Painter 1.0"},
                                        {"xmp:CreateDate", "2027-01-01T01:48:03Z"},
                                        {"xmp:ModifyDate", "2027-01-02T03:04:05+03:00"},
                                        {"pdfaid:part", "1"},
                                        {"pdfaid:conformance", "B"}};
  EXPECT_EQ(test::XmpProperties(packet), expected);
  // The author is the one item of an ordered list, title and subject default-language items.
  EXPECT_TRUE(packet.contains("<dc:creator><rdf:Seq><rdf:li>")) << packet.toStdString();
  EXPECT_TRUE(packet.contains("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">"));
}

// Entries not set are not there, nor are empty texts; what is no string counts as not set.
TEST(PdfXmpMetadata, OnlyWhatIsSet) {
  QPDFObjectHandle info = Information({{"/Title", "Только заголовок"}, {"/Subject", ""}});
  info.replaceKey("/Author", QPDFObjectHandle::newInteger(5));
  const QMap<QString, QString> expected{
      {"dc:title", "Только заголовок"}, {"pdfaid:part", "1"}, {"pdfaid:conformance", "B"}};
  EXPECT_EQ(test::XmpProperties(PdfAMetadata(info)), expected);
}

// Characters beyond the basic plane stay; those XML cannot hold are left out, so the packet
// stays well-formed.
TEST(PdfXmpMetadata, CharactersXmlCannotHoldLeftOut) {
  const QString title = QString::fromUtf8("Отчёт \xF0\x9F\x93\x8A") + QChar(0x01) +
                        QStringLiteral("\tитог") + QChar(0xFFFE) + QChar(0xFFFF);
  const QMap<QString, QString> properties =
      test::XmpProperties(PdfAMetadata(Information({{"/Title", title}})));
  EXPECT_EQ(properties["dc:title"], QString::fromUtf8("Отчёт \xF0\x9F\x93\x8A\tитог"));
}

TEST(PdfXmpMetadata, DatesAtTheirOwnPrecision) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:20270101014803Z", "2027-01-01T01:48:03Z"},
      {"D:20261231235930+05'30'", "2026-12-31T23:59:30+05:30"},
      {"D:20261231235930-08'00", "2026-12-31T23:59:30-08:00"},
      {"D:20261231235930+05", "2026-12-31T23:59:30+05:00"},
      {"D:20261231235930Z00'00'", "2026-12-31T23:59:30Z"},
      {"D:202612312359", "2026-12-31T23:59Z"},
      {"D:2026123123", "2026-12-31T23:00Z"},
      {"D:20261231", "2026-12-31"},
      {"D:202612", "2026-12"},
      {"D:2026", "2026"},
      {"20261231", "2026-12-31"},
      {"D:26", ""},
      {"31.12.2026", ""},
      {"D:20261231235930X", ""},
  };
  for (const auto& [pdf, xmp] : cases) EXPECT_EQ(XmpDate(pdf), QByteArray(xmp)) << pdf;
}

}  // namespace
}  // namespace zarvel
