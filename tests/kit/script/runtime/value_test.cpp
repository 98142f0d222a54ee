// Conversions of script values as report writers expect them.

#include "runtime_test_util.h"

#include <QDateTime>

namespace zarvel::script::testing {
namespace {

TEST(ScriptValueTest, TextOfValues) {
  EXPECT_EQ(Value(true).ToText(), QStringLiteral("True"));
  EXPECT_EQ(Value(std::int64_t{-12}).ToText(), QStringLiteral("-12"));
  EXPECT_EQ(Value(2.5).ToText(), Localized("2.5"));
  // Doubles show at most 15 significant digits. The next value has 18 digits before the point, so
  // it is rounded and changes to exponent form, written without a plus sign.
  EXPECT_EQ(Value(1.0 / 3).ToText(), Localized("0.333333333333333"));
  EXPECT_EQ(Value(123456789012345678.0).ToText(), Localized("1.23456789012346E17"));
  EXPECT_EQ(Value(0.00001).ToText(), Localized("1E-5"));
  EXPECT_EQ(Value::Null().ToText(), QString());
  EXPECT_EQ(Value::FromArray({Value(std::int64_t{1}), Value(QStringLiteral("a"))}).ToText(),
            QStringLiteral("1,a"));
}

TEST(ScriptValueTest, NumbersFromText) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  } cases[] = {{"00000000000000000000", true, 0},
               {" 12 ", true, 12},
               {"2,5", true, 2.5},
               {"2.5", true, 2.5},
               {"-1e3", true, -1000},
               {"$FF", true, 255},
               {"", false, 0},
               {"1.2.3", false, 0},
               {"abc", false, 0},
               {"1e", false, 0}};
  for (const Case& c : cases) {
    Value v;
    EXPECT_EQ(Value::ParseNumber(QString::fromUtf8(c.text), v), c.reads) << c.text;
    // The value is compared only when the text reads as a number, so the 0 in the failing rows is
    // a mere filler.
    if (c.reads) {
      EXPECT_EQ(v.ToDouble(), c.value) << c.text;
    }
  }
  // A text made of digits stays a text; it becomes a number only when a conversion asks for one,
  // as with "0042" below.
  EXPECT_TRUE(Value(QStringLiteral("00000000000000000000")).IsText());
  EXPECT_EQ(Value(QStringLiteral("0042")).ToInt64(), 42);
  try {
    Value(QStringLiteral("abc")).ToDouble();
    ADD_FAILURE() << "no error";
  } catch (const ValueConversionError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Could not convert variant of type (String) into type (Double)"));
  }
  EXPECT_THROW(Value::Null().ToInt64(), ValueConversionError);
  // An int64 ends near 9.2e18, so 1e300 must raise an error and not wrap or be cut off.
  EXPECT_THROW(Value(1e300).ToInt64(), ValueConversionError);
}

// Dates count days from 30.12.1899 and round-trip through QVariant.
TEST(ScriptValueTest, VariantRoundTrip) {
  const QDateTime noon(QDate(2024, 2, 29), QTime(12, 0));
  const Value date = Value::FromVariant(noon);
  EXPECT_EQ(date.Type(), ValueType::DateTime);
  // 29.02.2024 is day 45351 of this count, and noon adds half a day.
  EXPECT_DOUBLE_EQ(date.ToDouble(), 45351.5);
  EXPECT_EQ(date.ToVariant().toDateTime(), noon);
  EXPECT_EQ(Value::FromVariant(QVariant()).Type(), ValueType::Empty);
  EXPECT_EQ(Value::FromVariant(QVariant::fromValue(nullptr)).Type(), ValueType::Null);
  // 2^63 is one more than the largest int64, so it is held as a Double instead of turning
  // negative.
  EXPECT_EQ(Value::FromVariant(QVariant(qulonglong{1} << 63)).Type(), ValueType::Double);
  EXPECT_EQ(Value::FromVariant(QVariantList{1, "a"}).ToText(), QStringLiteral("1,a"));
  EXPECT_EQ(Value(QStringLiteral("x")).ToVariant(), QVariant(QStringLiteral("x")));
}

}  // namespace
}  // namespace zarvel::script::testing
