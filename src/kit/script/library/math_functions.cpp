/*
 * Gives report scripts their arithmetic on top of the standard library. Checked turns a NaN result
 * into an error, and ToInt64 refuses whole numbers that do not fit 64 bits. Ln and the integer Abs
 * test their argument themselves.
 */
#include "kit/script/library/math_functions.h"

#include "kit/script/library/library_error.h"

#include <QRandomGenerator>
#include <QString>

#include <cmath>
#include <limits>
#include <numbers>

namespace zarvel::script::lib {

namespace {

// Infinity is let through, so Power(10, 400) returns it.
double Checked(double result) {
  if (std::isnan(result)) throw LibraryError(QStringLiteral("Invalid floating point operation"));
  return result;
}

// Expects a value already made whole. The negated range test also catches NaN, which fails both
// comparisons.
qint64 ToInt64(double integral) {
  // 2^63 is the first double beyond the range; the smallest, -2^63, is in it.
  if (!(integral >= -9223372036854775808.0 && integral < 9223372036854775808.0))
    throw LibraryError(QStringLiteral("Invalid floating point operation"));
  return static_cast<qint64>(integral);
}

}  // namespace

// Halves go to even under the default rounding mode, which nearbyint follows.
qint64 Round(double value) { return ToInt64(std::nearbyint(value)); }
qint64 Trunc(double value) { return ToInt64(std::trunc(value)); }
double Int(double value) { return std::trunc(value); }
double Frac(double value) { return value - std::trunc(value); }
double Abs(double value) { return std::fabs(value); }
qint64 Abs(qint64 value) {
  // -2^63 has no positive counterpart in 64 bits.
  if (value == std::numeric_limits<qint64>::min())
    throw LibraryError(QStringLiteral("Integer overflow"));
  return value < 0 ? -value : value;
}
double Sqrt(double value) { return Checked(std::sqrt(value)); }
double Power(double base, double exponent) { return Checked(std::pow(base, exponent)); }
double Exp(double value) { return std::exp(value); }
double Ln(double value) {
  // Tested beforehand because log(0) is minus infinity, which Checked would let through.
  if (!(value > 0)) throw LibraryError(QStringLiteral("Invalid floating point operation"));
  return std::log(value);
}
double Sin(double value) { return Checked(std::sin(value)); }
double Cos(double value) { return Checked(std::cos(value)); }
double Tan(double value) { return Checked(std::tan(value)); }
double ArcTan(double value) { return std::atan(value); }
double Pi() { return std::numbers::pi; }
double Max(double a, double b) { return a > b ? a : b; }
qint64 Max(qint64 a, qint64 b) { return a > b ? a : b; }
double Min(double a, double b) { return a < b ? a : b; }
qint64 Min(qint64 a, qint64 b) { return a < b ? a : b; }
double Random() { return QRandomGenerator::global()->generateDouble(); }
qint64 Random(qint64 range) {
  // A negative range is stopped before the cast, which would make it huge.
  return range < 1 ? 0 : static_cast<qint64>(QRandomGenerator::global()->bounded(quint64(range)));
}

}  // namespace zarvel::script::lib
