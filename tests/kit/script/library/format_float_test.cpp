/*
 * Checks number formatting by pattern, where 0 and # are digit places and a semicolon splits the
 * pattern into sections chosen by sign. Rounding comes first and the section follows from the
 * rounded value, so a tiny number counts as zero. The locale settings replace the pattern's point
 * and comma with their own separators, and exponent patterns scale the number before its digits
 * are placed.
 */
#include "kit/script/library/format_float.h"

#include "library_test_util.h"

#include <limits>

namespace zarvel::script::lib {
namespace {

using testing::English;
using testing::Russian;

TEST(FormatFloatTest, DigitPlacesThousandsAndDecimals) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  // Rounding works on the decimal digits, not on the binary value: 2.675 is stored slightly below
  // the half, yet gives 2.68. A # place drops a digit that is not needed and a 0 place fills it,
  // so 0.5 is .5 under #.## and 3 is 3.0 under 0.0#.
  const Case cases[] = {
      {"0", 0.4, "0"},
      {"0", 2.5, "3"},  // halves away from zero, unlike Round
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2.68"},  // rounds the digits the number reads as
      {"0.00", 1.005, "1.01"},
      {"0.00", 1234.5, "1234.50"},
      {"#.##", 0.5, ".5"},
      {"#.##", 3, "3"},  // no separator without decimals
      {"0.##", 3.1, "3.1"},
      {"0.0#", 3, "3.0"},
      {"#", 0, ""},
      {"000", 7, "007"},
      {"#0", 7, "7"},
      {"00", 12345, "12345"},  // more digits than places are all shown
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 999, "999"},
      {"#,##0", 0, "0"},
      {",0", 1000, "1,000"},
      {"0.00", 1e20, "100000000000000000000.00"},
      {"0.000", 0.0005, "0.001"},
      {"\"$\"0.00", 5, "$5.00"},
      {"'Итого: '0", 5, "Итого: 5"},
      {"0 'шт.'", 3, "3 шт."},
      {"0%", 50, "50%"},
      {"000-000", 123456, "123-456"},
      {"", 1.5, "1.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value, English()), c.expected)
        << c.pattern << " " << c.value;
  // The pattern's comma and point are placeholders in every locale; Russian output has no-break
  // spaces and a decimal comma in their place.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, Russian()),
            QStringLiteral("1\u00A0234\u00A0567,89"));
}

TEST(FormatFloatTest, SectionsForPositiveNegativeAndZero) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  // A negative section shows the number without its minus, so -5 becomes (5.00) and the section
  // must bring its own sign. With two sections zero uses the first.
  const Case cases[] = {
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00)", 5, "5.00"},
      {"0.00;(0.00)", 0, "0.00"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;(0.00);'zero'", 0.001, "zero"},  // rounds to zero
      {"0.00;(0.00);'zero'", -0.001, "zero"},
      {"0.00;;'zero'", -5, "-5.00"},  // an empty negative section: the first, with a minus
      {"0.00", -0.001, "0.00"},       // no "-0.00"
      {"0;-0;-", 0, "-"},
      {"+0;-0;0", 3, "+3"},
      {"'a;b'0", 1, "a;b1"},  // a quoted ";" separates nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value, English()), c.expected)
        << c.pattern << " " << c.value;
}

TEST(FormatFloatTest, ExponentPatterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  // The integer places set the digits before the point: 1234 under 00.0 is 12.3E+2. Rounding can
  // carry into a new digit, so -9.999 becomes -10.00 and is scaled again to -1.00E+01. E+ writes
  // the sign of each exponent, E- just a minus.
  const Case cases[] = {
      {"0.00E+00", 1234.5, "1.23E+03"},  {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.00E-00", 1234.5, "1.23E03"},   {"0.00E-00", 0.00012345, "1.23E-04"},
      {"0.###e+0", 1500, "1.5e+3"},      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", -9.999, "-1.00E+01"}, {"00.0E+0", 1234, "12.3E+2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value, English()), c.expected)
        << c.pattern << " " << c.value;
}

TEST(FormatFloatTest, NotANumberAndInfinitiesAreNamed) {
  // These values have no digits to place, so the pattern is set aside and a fixed name is
  // returned.
  EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN(), English()), "NAN");
  EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity(), English()), "INF");
  EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity(), English()), "-INF");
}

}  // namespace
}  // namespace zarvel::script::lib
