/*
 * Checks the script library's arithmetic: rounding and truncation to 64-bit integers, splitting a
 * number into whole and fractional parts, roots, powers and logarithms, and random numbers.
 * Results that would be NaN, infinite or too large for the integer type raise a LibraryError, so a
 * bad value stops at the call that made it.
 */
#include "kit/script/library/math_functions.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

#include <cmath>
#include <limits>

namespace zarvel::script::lib {
namespace {

TEST(MathFunctionsTest, RoundTakesHalvesToEvenAndTruncCutsTowardsZero) {
  struct Case {
    double value;
    qint64 round;
    qint64 trunc;
  };
  // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. At 1e15 a double still
  // holds the .5 exactly, which makes the last row a true half.
  const Case cases[] = {
      {2.5, 2, 2},    {3.5, 4, 3},    {-2.5, -2, -2},
      {-3.5, -4, -3}, {0.5, 0, 0},    {1.4999999, 1, 1},
      {2.6, 3, 2},    {-2.7, -3, -2}, {1e15 + 0.5, 1000000000000000, 1000000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.round) << c.value;
    EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
  }
  // The largest qint64 is about 9.22e18, so 1e19 has no integer result.
  EXPECT_THROW(Round(1e19), LibraryError);
  EXPECT_THROW(Trunc(std::numeric_limits<double>::quiet_NaN()), LibraryError);
  // The lower bound is a power of two that a double holds exactly, so it must be accepted and not
  // caught by the range check.
  EXPECT_EQ(Round(-9223372036854775808.0), std::numeric_limits<qint64>::min());
}

TEST(MathFunctionsTest, IntAndFracKeepTheSign) {
  // Both parts carry the sign, so they add up to the value again: -2 + -0.5 = -2.5.
  EXPECT_DOUBLE_EQ(Int(-2.5), -2);
  EXPECT_DOUBLE_EQ(Frac(-2.5), -0.5);
  EXPECT_DOUBLE_EQ(Int(7.25), 7);
  EXPECT_DOUBLE_EQ(Frac(7.25), 0.25);
}

TEST(MathFunctionsTest, ResultsThatAreNoNumberRaiseInsteadOfShowingNan) {
  EXPECT_DOUBLE_EQ(Sqrt(16), 4);
  EXPECT_DOUBLE_EQ(Power(2, 10), 1024);
  EXPECT_DOUBLE_EQ(Power(0, 0), 1);
  // A negative base is fine with a whole exponent; with 1/3, as tried below, there is no real
  // result.
  EXPECT_DOUBLE_EQ(Power(-2, 3), -8);
  EXPECT_DOUBLE_EQ(Ln(std::exp(2.0)), 2);
  // The unary plus turns each lambda into a plain function pointer, giving the braced list the
  // single type it needs.
  for (const auto& call :
       {+[] { Sqrt(-1); }, +[] { Power(-8, 1.0 / 3); }, +[] { Ln(0); }, +[] { Ln(-1); }}) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const LibraryError& error) {
      EXPECT_EQ(error.Message(), "Invalid floating point operation");
    }
  }
  // The smallest qint64 has no positive counterpart: its magnitude is one more than the largest
  // value.
  EXPECT_THROW(Abs(std::numeric_limits<qint64>::min()), LibraryError);
}

TEST(MathFunctionsTest, MinMaxAbsAndRandomRanges) {
  // The casts select the integer overload; the literals 1.5 and 2.5 below select the double one.
  EXPECT_EQ(Max(qint64(3), qint64(-4)), 3);
  EXPECT_EQ(Min(qint64(3), qint64(-4)), -4);
  EXPECT_DOUBLE_EQ(Max(1.5, 2.5), 2.5);
  EXPECT_DOUBLE_EQ(Min(1.5, 2.5), 1.5);
  EXPECT_EQ(Abs(qint64(-3)), 3);
  EXPECT_DOUBLE_EQ(Abs(-1.5), 1.5);
  // The draws differ from run to run, so just the half-open ranges are checked: 1 and 3 themselves
  // must not appear.
  for (int i = 0; i < 200; ++i) {
    const double r = Random();
    EXPECT_TRUE(r >= 0 && r < 1) << r;
    const qint64 n = Random(qint64(3));
    EXPECT_TRUE(n >= 0 && n < 3) << n;
  }
  EXPECT_EQ(Random(qint64(0)), 0);
}

}  // namespace
}  // namespace zarvel::script::lib
