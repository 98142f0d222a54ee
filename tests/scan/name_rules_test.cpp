#include "scan/name_rules.h"

#include <gtest/gtest.h>

#include <QString>

namespace zarvel {
namespace {

// Data set names must be identifiers of any alphabet; 1st and my.data are not.
TEST(NameRules, IdentifierRule) {
  const struct {
    const char16_t* Text;
    bool Expected;
  } cases[] = {
      {u"Customers", true}, {u"_x1", true},      {u"_", true},    {u"Заказы", true},
      {u"Σύνολο2", true},   {u"𝑥", false},       {u"1st", false}, {u"my.data", false},
      {u"", false},         {u"a b", false},     {u"x-y", false}, {u"Name ", false},
      {u"\"Name\"", false}, {u"a\xD800", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsIdentifier(QString::fromUtf16(c.Text)), c.Expected)
        << QString::fromUtf16(c.Text).toStdString();
}

// The data set lookup ignores the case of Latin letters only, so Заказы and заказы stay apart.
TEST(NameRules, LatinCaseOnly) {
  EXPECT_TRUE(EqualsAsciiIgnoringCase(u"Customers", u"CUSTOMERS"));
  EXPECT_TRUE(EqualsAsciiIgnoringCase(u"orders_1", u"ORDERS_1"));
  EXPECT_FALSE(EqualsAsciiIgnoringCase(u"Заказы", u"заказы"));
  EXPECT_FALSE(EqualsAsciiIgnoringCase(u"Ab", u"Abc"));
  EXPECT_FALSE(EqualsAsciiIgnoringCase(u"[", u"{"));  // '[' + 0x20 is '{': only A-Z fold
}

// Field names and native data set names ignore case in every alphabet.
TEST(NameRules, AnyAlphabetCase) {
  EXPECT_TRUE(SameTextAnyCase(u"Сумма", u"сумма"));
  EXPECT_TRUE(SameTextAnyCase(u"Name", u"NAME"));
  EXPECT_FALSE(SameTextAnyCase(u"Name", u"Names"));
}

// Names equal under a rule hash alike, so the hashed indexes of data sets and fields find every
// name the rule finds: each character against its other cases and case folding, whole names in
// two alphabets, and surrogate pairs.
TEST(NameRules, EqualNamesHashAlike) {
  for (char32_t code = 0; code <= 0xFFFF; ++code) {
    const QChar c(static_cast<char16_t>(code));
    if (c.isSurrogate()) continue;
    const QString name = QStringLiteral("a") + c;
    for (const char32_t other : {QChar::toLower(code), QChar::toUpper(code),
                                 QChar::toTitleCase(code), QChar::toCaseFolded(code)}) {
      if (other > 0xFFFF) continue;
      const QString otherName = QStringLiteral("A") + QChar(static_cast<char16_t>(other));
      if (SameTextAnyCase(name, otherName)) {
        EXPECT_EQ(AnyCaseHash{}(name), AnyCaseHash{}(otherName)) << static_cast<unsigned>(code);
      }
      if (EqualsAsciiIgnoringCase(name, otherName)) {
        EXPECT_EQ(LatinCaseHash{}(name), LatinCaseHash{}(otherName)) << static_cast<unsigned>(code);
      }
    }
  }
  const QString deseret = QString::fromUcs4(U"\U00010400x");  // a letter outside the BMP
  const QString deseretLower = QString::fromUcs4(U"\U00010428X");
  ASSERT_TRUE(SameTextAnyCase(deseret, deseretLower));
  EXPECT_EQ(AnyCaseHash{}(deseret), AnyCaseHash{}(deseretLower));
  EXPECT_EQ(AnyCaseHash{}(u"Сумма_Total"), AnyCaseHash{}(u"сУММА_tOTAL"));
  EXPECT_EQ(LatinCaseHash{}(u"Orders_1"), LatinCaseHash{}(u"ORDERS_1"));
}

}  // namespace
}  // namespace zarvel
