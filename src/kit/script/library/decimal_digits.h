#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

namespace zarvel::script::lib {

// A finite double as the decimal digits people read for it: 0.1 is "1" at exponent 0, 2.675 is
// "2675" at exponent 1, not the binary value's longer expansion, so rounding a half written in the
// text rounds as it reads (2.675 to two decimals is 2.68).
//
// Value = 0.<Digits> * 10^Exponent; Digits has no leading or trailing zeros and is empty for zero.
struct DecimalDigits {
  std::string Digits;
  int Exponent = 0;
  bool Negative = false;

  static DecimalDigits FromDouble(double value);
  bool IsZero() const { return Digits.empty(); }
  // Rounds half away from zero to `count` significant digits (count >= 1).
  void RoundToSignificant(int count);
  // Rounds half away from zero to `count` digits after the decimal point (count may be negative).
  void RoundToDecimals(int count);
  // Number of digits before the decimal point (0 for values below 1).
  int IntegerDigitCount() const { return Exponent > 0 ? Exponent : 0; }
  // The digit at 10^(Exponent - 1 - index) position counted from the first significant digit,
  // '0' outside the stored digits.
  char DigitAt(int index) const {
    return index >= 0 && index < static_cast<int>(Digits.size()) ? Digits[index] : '0';
  }
  // The integer part as digits ("" for values below 1) and the fraction digits ("" when none).
  std::string IntegerPart() const;
  std::string FractionPart() const;

private:
  void RoundAt(int keep);
};

// "NAN", "INF" or "-INF" for a value that is not finite, else nothing.
std::optional<QString> NonFiniteText(double value);

// `value` in general form with up to `precision` significant digits (1 to 18): fixed while the
// integer part has at most `precision` digits and the value is at least 0.0001, scientific
// otherwise ("1.5E20", "1E-5"); no trailing zeros; "NAN", "INF", "-INF".
QString GeneralFloatText(double value, int precision, QStringView decimalSeparator);

}  // namespace zarvel::script::lib
