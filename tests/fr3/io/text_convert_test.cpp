#include "fr3/io/text_convert.h"
#include "base/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace zarvel {
namespace {

// Floats are written in the platform's general form: 15 significant digits, no trailing zeros,
// exponent form only for very small or very large magnitudes.
TEST(FloatToText, GeneralFormWithAtMostFifteenDigits) {
  // At 15 digits the binary error of 0.1 + 0.2 rounds away, and negative zero loses its sign. The
  // rows also pin both switches to exponent form: 123456789012345 stays plain but 1e15 does not,
  // and 0.00001 stays plain but 0.000001 does not.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {338.1107, "338.1107"},
      {-12.5, "-12.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {-2.5e-7, "-2.5E-7"},
      {3.77953, "3.77953"},
      {44196.5, "44196.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToText(c.value, u'.'), QString::fromLatin1(c.text)) << c.text;
  EXPECT_EQ(FloatToText(338.1107, u','), QStringLiteral("338,1107"));
  EXPECT_EQ(FloatToText(1.5e20, u','), QStringLiteral("1,5E20"));
}

// A decimal of at most 15 digits with up to four of them behind the separator (as positions and
// sizes are) is written as exactly that decimal, whichever way the double was arrived at.
TEST(FloatToText, ShortDecimalsAreWrittenAsThemselves) {
  std::mt19937_64 random(20270101);
  for (int n = 0; n < 20000; ++n) {
    const int decimals = static_cast<int>(random() % 5);
    const int digits =
        decimals + 1 + static_cast<int>(random() % static_cast<unsigned>(15 - decimals));
    std::int64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    std::int64_t m = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit));
    if (m % 10 == 0) ++m;  // no trailing zero, so the decimal is written with all its places
    if (random() % 2) m = -m;
    std::int64_t scale = 1;
    for (int d = 0; d < decimals; ++d) scale *= 10;
    const std::int64_t magnitude = m < 0 ? -m : m;
    std::string expected = m < 0 ? "-" : "";
    expected += std::to_string(magnitude / scale);
    if (decimals > 0) {
      const std::string fraction = std::to_string(magnitude % scale + scale).substr(1);
      expected += ',' + fraction;
    }
    const double value = static_cast<double>(m) / static_cast<double>(scale);
    EXPECT_EQ(FloatToText(value, u',').toStdString(), expected) << m << " / " << scale;
  }
  // Sums that miss the short decimal by an ulp take the general form.
  EXPECT_EQ(FloatToText(0.1 + 0.7, u'.'), QStringLiteral("0.8"));
  EXPECT_EQ(FloatToText(715.0 / 100 * 3, u'.'), QStringLiteral("21.45"));
  EXPECT_EQ(FloatToText(1.00005 - 1, u'.'), QStringLiteral("0.0000500000000001055"));
}

// Either separator reads, blanks anywhere are dropped, and texts written by FloatToText read back.
TEST(StrToFloatAnySeparator, AcceptsPointCommaAndBlanks) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"338.1107", 338.1107},
      {"338,1107", 338.1107},
      {" 1 234,5 ", 1234.5},
      {"-0,25", -0.25},
      {"+3", 3},
      {"1E-6", 1e-6},
      {"1,5E20", 1.5e20},
      {".5", 0.5},
      {"5.", 5},
      {"1e-400", 0},
  };
  // The comparison is exact, so the reader must give the same double as the literal. Underflow is
  // no error: 1e-400 reads as 0.
  for (const auto& c : cases)
    EXPECT_EQ(StrToFloatAnySeparator(QString::fromLatin1(c.text)), c.value) << c.text;
  // The two readings are compared with each other and not with v, because 1.0 / 3 is written with
  // 15 digits and reads back as a slightly different double.
  for (double v : {0.1, 1.0 / 3, 123.456, -98765.4321, 1e-7, 2.5e18})
    EXPECT_EQ(StrToFloatAnySeparator(FloatToText(v, u',')),
              StrToFloatAnySeparator(FloatToText(v, u'.')));
}

// Plain decimals of every length around the 15 digits a double holds exactly, with either
// separator anywhere and either sign, read to the very double the standard parse gives.
TEST(StrToFloatAnySeparator, PlainDecimalsReadAsTheStandardParseReadsThem) {
  std::mt19937 random(20260101);
  for (int n = 0; n < 20000; ++n) {
    const int digits = 1 + static_cast<int>(random() % 18);
    std::string text = random() % 3 == 0 ? "-" : "";
    const int separatorAt = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == separatorAt) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (separatorAt == digits) text += '.';
    double expected = 0;
    const char* const end = text.data() + text.size();
    ASSERT_EQ(std::from_chars(text.data(), end, expected).ptr, end) << text;
    std::string comma = text;
    std::replace(comma.begin(), comma.end(), '.', ',');
    for (const std::string& written : {text, comma}) {
      const double read = StrToFloatAnySeparator(std::string_view(written));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected))
          << written;
    }
  }
}

// Texts that are no number raise the platform's message.
TEST(StrToFloatAnySeparator, RejectsNonNumbers) {
  // Overflow raises, unlike underflow. The two separators cannot be mixed in one text, and the
  // hexadecimal form that StrToInt takes is refused here.
  for (const char* text : {"", "abc", "1.2.3", "1,2.3", "1e", "--1", "0x10", "1e999", "NAN"})
    EXPECT_THROW(StrToFloatAnySeparator(QString::fromLatin1(text)), EConvertError) << text;
  try {
    StrToFloatAnySeparator(QStringLiteral("12a"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'12a' is not a valid floating point value"));
  }
}

// The integer parser: decimal, hexadecimal after $, x, X or 0x; 32-bit range; exact message.
TEST(StrToInt, DecimalAndHexadecimalForms) {
  // Hexadecimal digits fill the 32-bit pattern, so $FFFFFFFF is -1. The minimum is spelled as a
  // subtraction because the literal 2147483648 does not fit in 32 bits.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"-15", -15},
      {"+7", 7},
      {"  42", 42},
      {"$1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0XfF", 255},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"536870911", 536870911},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(std::string_view(c.text)), c.value) << c.text;
  // Leading blanks are accepted above, but a trailing one is an error, as is a prefix with no
  // digits after it.
  for (const char* text :
       {"", " ", "12 ", "1.5", "abc", "2147483648", "$100000000", "0x", "--1", "True"})
    EXPECT_THROW(StrToInt(std::string_view(text)), EConvertError) << text;
  try {
    StrToInt(std::string_view("1x"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'1x' is not a valid integer value"));
  }
  // Both ends of the 64-bit range must be read exactly, and one past the maximum raises instead of
  // wrapping to a negative value.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$7FFFFFFFFFFFFFFF"), INT64_MAX);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

}  // namespace
}  // namespace zarvel
