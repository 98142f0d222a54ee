#pragma once

#include <QtGlobal>

namespace zarvel::script::lib {

// Number functions of report scripts. Results that are not a real number (the root of a negative
// number, the logarithm of zero) raise LibraryError "Invalid floating point operation" instead of
// showing up later as "NAN" in a report.

// The nearest integer, halves to the even one (Round(2.5) is 2, Round(3.5) is 4, Round(-2.5) is
// -2); raises LibraryError beyond 64 bits or for NaN.
qint64 Round(double value);
// The integer part towards zero (Trunc(-2.7) is -2); raises LibraryError beyond 64 bits or for NaN.
qint64 Trunc(double value);
// The integer and fractional parts as doubles, both keeping the sign (Frac(-2.5) is -0.5).
double Int(double value);
double Frac(double value);
double Abs(double value);
qint64 Abs(qint64 value);
double Sqrt(double value);
// base raised to exponent; Power(0, 0) is 1; a negative base takes integer exponents only.
double Power(double base, double exponent);
double Exp(double value);
// Natural logarithm of a positive number.
double Ln(double value);
double Sin(double value);
double Cos(double value);
double Tan(double value);
double ArcTan(double value);
double Pi();
// The larger and smaller of two numbers.
double Max(double a, double b);
qint64 Max(qint64 a, qint64 b);
double Min(double a, double b);
qint64 Min(qint64 a, qint64 b);
// A random number in [0, 1), or an integer in [0, range) (0 for a range below 1).
double Random();
qint64 Random(qint64 range);

}  // namespace zarvel::script::lib
