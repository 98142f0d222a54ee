#include "base/exception.h"
#include "xml/xml_escape.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <string>

namespace zarvel {
namespace {

struct SpecialCharacter {
  QChar character;
  const char* reference;
};

const SpecialCharacter kSpecials[] = {
    {QChar(0), "&#0;"}, {QChar(10), "&#10;"}, {QChar(13), "&#13;"}, {u'"', "&#34;"},
    {u'&', "&#38;"},    {u'<', "&#60;"},      {u'>', "&#62;"},
};

// Guards that texts below and from 32 characters (two ways of escaping) give the same result for
// every special character, wherever it stands.
TEST(EscapeXmlValue, EverySpecialCharacterAt31And32Characters) {
  for (const auto& special : kSpecials) {
    for (int length : {1, 31, 32, 33, 300}) {
      for (int at : {0, length / 2, length - 1}) {
        QString text(length, u'a');
        text[at] = special.character;
        QString expected = text;
        expected.replace(at, 1, QString::fromLatin1(special.reference));
        EXPECT_EQ(EscapeXmlValue(text), expected)
            << special.reference << " length " << length << " at " << at;
      }
    }
  }
}

// Guards "&quot;" turning into one reference that reads back as a quote, and everything else
// (non-ASCII included) staying as it is.
TEST(EscapeXmlValue, QuotEntityAndPlainCharacters) {
  EXPECT_EQ(EscapeXmlValue(QStringLiteral("&")), QStringLiteral("&#38;"));
  EXPECT_EQ(EscapeXmlValue(QStringLiteral("a&quot;b")), QStringLiteral("a&#34;b"));
  EXPECT_EQ(EscapeXmlValue(QStringLiteral("&quot")), QStringLiteral("&#38;quot"));
  EXPECT_EQ(EscapeXmlValue(QStringLiteral("&&quot;&")), QStringLiteral("&#38;&#34;&#38;"));
  EXPECT_EQ(UnescapeXmlValue(EscapeXmlValue(QStringLiteral("&quot;"))), QStringLiteral("\""));
  const QString plain = QStringLiteral("Итого: 'x' = 5 % \t ✓");
  EXPECT_EQ(EscapeXmlValue(plain), plain);
  const QString longText = QStringLiteral("<Итого & \"всё\">\r\n").repeated(40);
  EXPECT_EQ(UnescapeXmlValue(EscapeXmlValue(longText)), longText);
  // More special characters than a 16-bit count holds.
  EXPECT_EQ(EscapeXmlValue(QStringLiteral("<a>").repeated(40000)),
            QStringLiteral("&#60;a&#62;").repeated(40000));
}

// Guards that no code unit but the seven special ones is touched (lone surrogates included).
TEST(EscapeXmlValue, EveryOtherCodeUnitStays) {
  QString others;
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const QChar c(static_cast<char16_t>(u));
    if (std::none_of(std::begin(kSpecials), std::end(kSpecials),
                     [c](const SpecialCharacter& s) { return s.character == c; }))
      others += c;
  }
  ASSERT_EQ(others.size(), 0x10000 - 7);
  EXPECT_EQ(EscapeXmlValue(others), others);
}

// Guards that appending the escaped UTF-8 form gives the bytes of the escaped text's UTF-8, behind
// what the buffer held, for ASCII and non-ASCII texts, pairs and lone surrogates alike.
TEST(AppendEscapedXmlValue, BytesOfTheEscapedTextInUtf8) {
  const QString texts[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("[Orders.\"Customer\"] &quot; & < > \r\n"),
      QStringLiteral("Итого: <всё> & \"ещё\"\r\n&quot;"),
      QStringLiteral("emoji \U0001F600&quot;x"),
      QString(QChar(0)) + QStringLiteral("nul"),
      QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral("&") + QChar(0xDC00),
      QChar(0xD800) + QStringLiteral("quot;"),
      QStringLiteral("a&quot;b").repeated(20) + QStringLiteral("Ж"),
  };
  for (const QString& text : texts) {
    std::string out = "kept";
    AppendEscapedXmlValue(out, text);
    EXPECT_EQ(out, "kept" + EscapeXmlValue(text).toUtf8().toStdString()) << text.toStdString();
  }
}

// Guards the unescaping rules: numeric references in both bases, the four named ones, one level.
TEST(UnescapeXmlValue, References) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"&#65;", u"A"},
      {u"&#x41;", u"A"},
      {u"&#X41;", u"A"},
      {u"&#$41;", u"A"},
      {u"&#0x41;", u"A"},
      {u"&#1041;", u"\u0411"},
      {u"&#65601;", u"A"},  // 65536 + 65: the low 16 bits
      {u"&#-1;", u"\uFFFF"},
      {u"&quot;&amp;&lt;&gt;", u"\"&<>"},
      {u"&amp;lt;", u"&lt;"},
      {u"&#38;lt;", u"&lt;"},
      {u"&#38;#65;", u"&#65;"},
      {u"a &foo; &", u"a &foo; &"},
      {u"&#65", u"&#65"},  // no semicolon before the end: left as it stands
      {u"x&#6", u"x&#6"},
      {u"&#5;", u"\u0005"},
      {u"&lt", u"&lt"},
      {u"", u""},
      {u"&", u"&"},
      // Numbers too large for 32 bits keep their text, and the rest of the value with them.
      {u"a&#99999999999;b&#65;", u"a&#99999999999;bA"},
      {u"&#x123456789;", u"&#x123456789;"},
      {u"&#2147483648;", u"&#2147483648;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnescapeXmlValue(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
        << QString::fromUtf16(c.in).toStdString();
}

// Guards the conversion error for digits that are no number, raised when unescaping.
TEST(UnescapeXmlValue, DigitsThatAreNoNumberRaiseTheConversionError) {
  for (const char* text : {"&#zz;", "&#;;", "&#1 ;", "&#99999999999x;", "&#x;"}) {
    try {
      UnescapeXmlValue(QString::fromLatin1(text));
      ADD_FAILURE() << text;
    } catch (const EConvertError& error) {
      const QString digits = QString::fromLatin1(text).mid(2).chopped(1);
      EXPECT_EQ(error.Message(), u'\'' + digits + QStringLiteral("' is not a valid integer value"));
    }
  }
}

class VariantToXmlValueTest : public ::testing::Test {
protected:
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Guards the text of each variant kind, and empty text for the kinds the format has no form for.
TEST_F(VariantToXmlValueTest, KindsInTheCLocale) {
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(VariantToXmlValue(QVariant(42)), "42");
  EXPECT_EQ(VariantToXmlValue(QVariant::fromValue<short>(-5)), "-5");
  EXPECT_EQ(VariantToXmlValue(QVariant::fromValue<uchar>(200)), "200");
  EXPECT_EQ(VariantToXmlValue(QVariant(true)), "1");
  EXPECT_EQ(VariantToXmlValue(QVariant(false)), "0");
  EXPECT_EQ(VariantToXmlValue(QVariant(QStringLiteral("a<b\"c"))), "a&#60;b&#34;c");
  EXPECT_EQ(VariantToXmlValue(QVariant(QByteArray("\xC0\x26"))), QStringLiteral("А&#38;"));
  EXPECT_EQ(VariantToXmlValue(QVariant()), "");
  EXPECT_EQ(VariantToXmlValue(QVariant::fromValue<qint64>(7)), "");
}

// Guards the general floating-point form: 15 significant digits, scientific only for very large
// or very small values, the locale's decimal separator.
TEST_F(VariantToXmlValueTest, FloatingPoint) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.5, "1.5"},
      {-0.25, "-0.25"},
      {37.7952755905512, "37.7952755905512"},
      {100, "100"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
      {1e20, "1E20"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1.0 / 3, "0.333333333333333"},
      {0, "0"},
  };
  QLocale::setDefault(QLocale::c());
  for (const auto& c : cases) EXPECT_EQ(VariantToXmlValue(QVariant(c.value)), c.text) << c.value;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(VariantToXmlValue(QVariant(37.5)), "37,5");
  EXPECT_EQ(VariantToXmlValue(QVariant(1.5e-7)), "1,5E-7");
  EXPECT_EQ(VariantToXmlValue(QVariant(2.5f)), "2,5");
  EXPECT_EQ(VariantToXmlValue(QVariant(QDate(2024, 3, 9))), "09.03.2024");
}

}  // namespace
}  // namespace zarvel
