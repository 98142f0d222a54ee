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
      {u"Customers", true}, {u"_x1", true},     {u"_", true},       {u"Заказы", true},
      {u"Σύνολο2", true},   {u"𝑥", false},        {u"1st", false},    {u"my.data", false},
      {u"", false},         {u"a b", false},     {u"x-y", false},    {u"Name ", false},
      {u"\"Name\"", false}, {u"a\xD800", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsIdentifier(QString::fromUtf16(c.Text)), c.Expected) << QString::fromUtf16(c.Text).toStdString();
}

// The data set lookup ignores the case of Latin letters only, so Заказы and заказы stay apart.
TEST(NameRules, LatinCaseOnly) {
  EXPECT_TRUE(SameTextLatinCase(u"Customers", u"CUSTOMERS"));
  EXPECT_TRUE(SameTextLatinCase(u"orders_1", u"ORDERS_1"));
  EXPECT_FALSE(SameTextLatinCase(u"Заказы", u"заказы"));
  EXPECT_FALSE(SameTextLatinCase(u"Ab", u"Abc"));
  EXPECT_FALSE(SameTextLatinCase(u"[", u"{"));  // '[' + 0x20 is '{': only A-Z fold
}

// Field names and native data set names ignore case in every alphabet.
TEST(NameRules, AnyAlphabetCase) {
  EXPECT_TRUE(SameTextAnyCase(u"Сумма", u"сумма"));
  EXPECT_TRUE(SameTextAnyCase(u"Name", u"NAME"));
  EXPECT_FALSE(SameTextAnyCase(u"Name", u"Names"));
}

}  // namespace
}  // namespace zarvel
