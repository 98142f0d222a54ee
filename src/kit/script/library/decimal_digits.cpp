/*
 * Turns a double into its shortest decimal digits and does the rounding and the text on those
 * digits instead of on the binary value. FromDouble fills the digits and the exponent, a rounding
 * call changes both in place, and IntegerPart and FractionPart then split them at the decimal
 * point. GeneralFloatText runs that path once NonFiniteText has taken out NaN and the infinities.
 */
#include "kit/script/library/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zarvel::script::lib {

DecimalDigits DecimalDigits::FromDouble(double value) {
  DecimalDigits result;
  if (value == 0 || !std::isfinite(value)) return result;
  result.Negative = value < 0;
  char buffer[64];
  // The shortest text that reads back as the same double, as "d.ddde+XX".
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific)
          .ptr;
  const std::string text(buffer, end);
  const auto e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') result.Digits += text[i];
  // The text has one digit before the point while the struct has none, hence the + 1: 2.675 prints
  // as 2.675e+00 and becomes "2675" at exponent 1.
  result.Exponent = std::atoi(text.c_str() + e + 1) + 1;
  while (!result.Digits.empty() && result.Digits.back() == '0') result.Digits.pop_back();
  return result;
}

// Cuts to the first `keep` digits and carries through nines: 9.96 to one decimal keeps 2 digits of
// "996", the carry turns "99" into "00", a 1 goes in front and the exponent grows, leaving "1" at
// exponent 2, which is 10. With keep 0 a first digit of 5 or more still leaves a single 1 in the
// same way.
void DecimalDigits::RoundAt(int keep) {
  if (keep >= static_cast<int>(Digits.size())) return;
  if (keep < 0) {
    Digits.clear();
    return;
  }
  const bool up = Digits[keep] >= '5';
  Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && Digits[i] == '9') Digits[i--] = '0';
    if (i >= 0) {
      ++Digits[i];
    } else {
      Digits.insert(Digits.begin(), '1');
      ++Exponent;
    }
  }
  while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
}

void DecimalDigits::RoundToSignificant(int count) { RoundAt(count); }

void DecimalDigits::RoundToDecimals(int count) {
  if (IsZero()) return;
  RoundAt(Exponent + count);
}

std::string DecimalDigits::IntegerPart() const {
  std::string result;
  for (int i = 0; i < Exponent; ++i) result += DigitAt(i);
  return result;
}

std::string DecimalDigits::FractionPart() const {
  std::string result;
  // A negative exponent is a count of zeros after the point: "25" at exponent -2 gives "0025".
  for (int i = Exponent < 0 ? Exponent : 0; i < 0; ++i) result += '0';
  for (int i = Exponent > 0 ? Exponent : 0; i < static_cast<int>(Digits.size()); ++i)
    result += Digits[i];
  return result;
}

}  // namespace zarvel::script::lib

namespace zarvel::script::lib {

std::optional<QString> NonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  return std::nullopt;
}

QString GeneralFloatText(double value, int precision, QStringView decimalSeparator) {
  if (const auto text = NonFiniteText(value)) return *text;
  DecimalDigits d = DecimalDigits::FromDouble(value);
  d.RoundToSignificant(precision < 1 ? 1 : precision > 18 ? 18 : precision);
  if (d.IsZero()) return QStringLiteral("0");
  QString text = d.Negative ? QStringLiteral("-") : QString();
  // 0.0001 has exponent -3 and stays fixed, 0.00001 has -4 and becomes 1E-5.
  if (d.Exponent > precision || d.Exponent < -3) {
    text += QChar::fromLatin1(d.Digits[0]);
    if (d.Digits.size() > 1) {
      text += decimalSeparator;
      text += QString::fromLatin1(d.Digits.substr(1));
    }
    text += u'E';
    text += QString::number(d.Exponent - 1);
    return text;
  }
  const std::string integer = d.IntegerPart();
  const std::string fraction = d.FractionPart();
  text += integer.empty() ? QStringLiteral("0") : QString::fromLatin1(integer);
  if (!fraction.empty()) {
    text += decimalSeparator;
    text += QString::fromLatin1(fraction);
  }
  return text;
}

}  // namespace zarvel::script::lib
