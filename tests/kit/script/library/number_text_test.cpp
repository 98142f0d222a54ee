/*
 * Checks the conversions between numbers and text in both directions. Writing uses the locale's
 * decimal separator, while reading accepts a point or a comma. The strict readers demand that the
 * whole text is a number and otherwise raise an error naming it, with companions that test the
 * text first or return a default. The JScript readers instead take the longest numeric prefix and
 * give NaN when there is none.
 */
#include "kit/script/library/number_text.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace zarvel::script::lib {
namespace {

using testing::English;
using testing::Russian;

TEST(NumberTextTest, FloatToStrShowsFifteenSignificantDigitsWithTheLocaleSeparator) {
  struct Case {
    double value;
    const char* expected;
  };
  // Up to 15 digits before the point are written plainly; a 16th switches to an exponent and is
  // rounded off, so 1234567890123456 ends in 346E15. On the small side 0.0001 is still plain and
  // 0.00001 is 1E-5. Negative zero loses its sign.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.1 + 0.2, "0.3"},  // the binary noise beyond 15 digits goes
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {100, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value, English()), c.expected) << c.value;
  EXPECT_EQ(FloatToStr(1.5, Russian()), "1,5");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), English()), "NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), English()), "-INF");
  EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(NumberTextTest, StrToIntReadsDecimalAndHexadecimalAndNamesTheBadText) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt(" -42 "), -42);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x1f"), 31);
  EXPECT_EQ(StrToInt("00000000000000000000"), 0);
  // The two limits are not symmetric: the negative one is larger by one, so a reader that parses
  // the digits as a positive number and then negates would fail on it.
  EXPECT_EQ(StrToInt("9223372036854775807"), std::numeric_limits<qint64>::max());
  EXPECT_EQ(StrToInt("-9223372036854775808"), std::numeric_limits<qint64>::min());
  // The near misses matter most: one past the largest value, a hexadecimal prefix without digits,
  // and a blank between sign and digits.
  for (const char* bad : {"abc", "", "1.5", "12a", "9223372036854775808", "$", "- 1", "0x"}) {
    // The test function and the reader must agree, since a script may call one to guard the other.
    EXPECT_FALSE(ValidInt(bad)) << bad;
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad << " was read";
    } catch (const LibraryError& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("'%1' is not a valid integer value").arg(bad));
    }
  }
  // The default replaces just unreadable text; a good number, as in the next check, ignores it.
  EXPECT_EQ(StrToIntDef("abc", -1), -1);
  EXPECT_EQ(StrToIntDef("12", -1), 12);
}

TEST(NumberTextTest, StrToFloatReadsEitherSeparator) {
  // No settings are passed, so the same text reads alike in every locale.
  EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat(" -2.5e3 "), -2500);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("5."), 5);
  EXPECT_DOUBLE_EQ(StrToFloat("00000000000000000000"), 0);
  // One separator is the limit, so a comma cannot group thousands: 1,2,3 is refused, and so is 1
  // 000. A number too large for a double, 1e999, is an error rather than infinity.
  for (const char* bad : {"abc", "", "1.2.3", "1,2,3", "1e", "e5", ".", "1 000", "1e999"}) {
    EXPECT_FALSE(ValidFloat(bad)) << bad;
    EXPECT_THROW(StrToFloat(bad), LibraryError) << bad;
  }
  try {
    StrToFloat("x1");
  } catch (const LibraryError& error) {
    EXPECT_EQ(error.Message(), "'x1' is not a valid floating point value");
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(NumberTextTest, VarToStrShowsEachTypeAsTextObjectsDo) {
  // A null variant gives an empty text instead of an error.
  EXPECT_EQ(VarToStr(QVariant(), Russian()), "");
  EXPECT_EQ(VarToStr(QVariant(true), Russian()), "True");
  EXPECT_EQ(VarToStr(QVariant(false), Russian()), "False");
  EXPECT_EQ(VarToStr(QVariant(qint64(12)), Russian()), "12");
  EXPECT_EQ(VarToStr(QVariant(2.5), Russian()), "2,5");
  EXPECT_EQ(VarToStr(QVariant("x"), Russian()), "x");
  EXPECT_EQ(VarToStr(QVariant(QDateTime(QDate(2026, 12, 14), QTime(9, 5))), Russian()),
            "14.12.2026 09:05:00");
  EXPECT_EQ(CStr(QVariant(1.25), English()), "1.25");
}

TEST(NumberTextTest, CIntRoundsHalvesToEven) {
  // Halves go to the even neighbour, as with Round: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(CInt(2.5), 2);
  EXPECT_EQ(CInt(3.5), 4);
  EXPECT_EQ(CInt(-2.5), -2);
  EXPECT_EQ(CInt(2.6), 3);
  // Text is read as a number first and rounded afterwards: 4,5 becomes 4.5 and then the even 4.
  EXPECT_EQ(CInt(QVariant("4,5")), 4);
  // True is -1 in Basic, not 1.
  EXPECT_EQ(CInt(QVariant(true)), -1);
  EXPECT_EQ(CInt(QVariant()), 0);
  EXPECT_THROW(CInt(QVariant("abc")), LibraryError);
  EXPECT_THROW(CInt(1e300), LibraryError);
}

TEST(NumberTextTest, ParseIntAndParseFloatReadTheLongestPrefixLikeJScript) {
  EXPECT_EQ(parseInt("42px"), 42);
  EXPECT_EQ(parseInt("  -17"), -17);
  // Without a radix the 0x prefix selects 16, so 1A is 1 * 16 + 10 = 26; with radix 16 the prefix
  // is optional.
  EXPECT_EQ(parseInt("0x1A"), 26);
  EXPECT_EQ(parseInt("1A", 16), 26);
  EXPECT_EQ(parseInt("0x1A", 16), 26);
  EXPECT_EQ(parseInt("101", 2), 5);
  EXPECT_EQ(parseInt("3.9"), 3);
  EXPECT_TRUE(std::isnan(parseInt("px")));
  // The smallest radix is 2, so 1 gives NaN even though the text is a digit.
  EXPECT_TRUE(std::isnan(parseInt("1", 1)));
  EXPECT_TRUE(std::isnan(parseInt("")));
  EXPECT_DOUBLE_EQ(parseFloat("3.14abc"), 3.14);
  EXPECT_DOUBLE_EQ(parseFloat(" -1.5e2x"), -150);
  // An exponent without digits is left out of the prefix, so 1e reads as 1, where StrToFloat
  // refuses it.
  EXPECT_DOUBLE_EQ(parseFloat("1e"), 1);
  EXPECT_DOUBLE_EQ(parseFloat(".5"), 0.5);
  // A comma ends the number here, while StrToFloat takes it as the decimal separator.
  EXPECT_DOUBLE_EQ(parseFloat("2,5"), 2);
  EXPECT_TRUE(std::isinf(parseFloat("-Infinity")));
  // Overflow gives infinity here instead of the error StrToFloat raises.
  EXPECT_TRUE(std::isinf(parseFloat("1e999")));
  EXPECT_TRUE(std::isnan(parseFloat("abc")));
}

}  // namespace
}  // namespace zarvel::script::lib
