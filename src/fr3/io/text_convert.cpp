/*
 * Converts between numbers and the texts stored in attributes, working on UTF-8 bytes; the QString
 * overloads wrap the byte versions. Integer readers share ParseInteger and differ in range and in
 * whether a bad text raises or gives none. Float reading and writing each try a short path for
 * plain decimals first and turn to the general conversion when it declines, so both paths must
 * agree on any value the short one takes. Writing uses the separator the caller passes, while
 * reading takes either "." or "," whatever the locale.
 */
#include "fr3/io/text_convert.h"

#include "base/exception.h"
#include "base/utf8_append.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <optional>

namespace zarvel {

namespace {

[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw EConvertError(
      QStringLiteral("'%1' is not a valid integer value")
          .arg(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The platform's integer syntax; none for anything else. `wide` selects the 64-bit range, else
// decimal values must fit 32 bits and hexadecimal ones wrap in 32 bits.
std::optional<std::int64_t> ParseInteger(std::string_view text, bool wide) {
  // Only leading blanks are skipped: "12 " fails later, when the digit loop meets the blank.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Nothing is left after the sign and prefix, as in "", "-" or "$".
  if (i >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  if (hex) {
    const std::uint64_t max = wide ? ~std::uint64_t{0} : 0xFFFFFFFFull;
    for (; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      // Tested before the shift, which would push the top digit out. In 32 bits a value above
      // 0FFFFFFF cannot take another digit; leading zeros cost nothing, so "$0000000012" is still
      // 18.
      if (d < 0 || value > (max >> 4)) return std::nullopt;
      value = value << 4 | static_cast<unsigned>(d);
    }
    // The narrow case goes through 32 bits so that the sign bit is the 32-bit one: "$FFFFFFFF"
    // gives -1, not 4294967295.
    const std::int64_t signedValue =
        wide ? static_cast<std::int64_t>(value)
             : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // Negated as unsigned, because negating the lowest 64-bit value as signed would overflow.
    return negative ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(signedValue))
                    : signedValue;
  }
  // The negative range reaches one further than the positive one, so the loop lets limit + 1
  // through and the sign decides afterwards: "-2147483648" is read, "2147483648" is refused.
  const std::uint64_t limit = wide ? 9223372036854775807ull : 2147483647ull;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit + 1) return std::nullopt;
  }
  if (!negative && value > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0ull - value) : static_cast<std::int64_t>(value);
}

}  // namespace

QChar LocaleDecimalSeparator() {
  static const QChar separator = [] {
    const QString point = QLocale::system().decimalPoint();
    // A QChar holds one UTF-16 unit, so a decimal point of any other length falls back to ".".
    return point.size() == 1 ? point.front() : QChar(u'.');
  }();
  return separator;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  const auto value = ParseInteger(text, false);
  return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(*value)) : std::nullopt;
}

std::int32_t StrToInt(std::string_view text) {
  const auto value = ParseInteger(text, false);
  if (!value) ThrowNotInteger(text);
  return static_cast<std::int32_t>(*value);
}

std::int32_t StrToInt(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return StrToInt(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::int64_t StrToInt64(std::string_view text) {
  const auto value = ParseInteger(text, true);
  if (!value) ThrowNotInteger(text);
  return *value;
}

namespace {

// The output is UTF-8, so a separator outside ASCII takes several bytes; U+066B, for one, takes
// two.
void AppendSeparator(std::string& out, QChar separator) {
  if (separator.unicode() < 0x80)
    out += static_cast<char>(separator.unicode());
  else
    AppendUtf8(out, QStringView(&separator, 1));
}

// Most positions and sizes are short decimals (7.15, 18.9, 40.5), written here without the
// general formatting: a double that is the nearest one to m / 10^k, with m of at most 15 digits,
// rounds to exactly that decimal at 15 significant digits. The smallest such k leaves no trailing
// zero in the fraction. False, having written nothing, for any other value.
bool AppendShortDecimal(std::string& out, double value, QChar separator) {
  // Trace for 7.15: scales 1 and 10 give no m that divides back to 7.15; scale 100 gives m = 715,
  // written as 715 / 100 = "7", the separator and "15".
  static constexpr std::int64_t kScales[] = {1, 10, 100, 1000, 10000};
  for (int k = 0; k < 5; ++k) {
    const auto scale = static_cast<double>(kScales[k]);
    const double scaled = value * scale;
    // Further scales only make the product larger, so there is no point in going on. The bound
    // also keeps the cast below within 64 bits.
    if (!(std::fabs(scaled) < 1e15)) return false;
    // The cast truncates toward zero, so the half is added away from zero to round to the nearest
    // integer.
    const auto m = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    // The exact comparison after dividing decides, so a rounding error in the product above cannot
    // let a wrong decimal through.
    if (static_cast<double>(m) / scale != value) continue;
    // The sign is written on its own because the integer part may be 0: -0.5 has m = -5, and 5 /
    // 10 alone would give "0".
    if (m < 0) out += '-';
    const std::int64_t magnitude = m < 0 ? -m : m;
    char digits[24];
    out.append(digits,
               static_cast<std::size_t>(
                   std::to_chars(digits, digits + 24, magnitude / kScales[k]).ptr - digits));
    if (k == 0) return true;
    AppendSeparator(out, separator);
    // Adding the scale puts a 1 in front that keeps the fraction's leading zeros: for 7.05, 705 %
    // 100 + 100 = 105, and skipping the first digit leaves "05".
    const auto fraction = std::to_chars(digits, digits + 24, magnitude % kScales[k] + kScales[k]);
    out.append(digits + 1, static_cast<std::size_t>(fraction.ptr - digits - 1));  // zero-padded
    return true;
  }
  return false;
}

}  // namespace

void AppendFloatText(std::string& out, double value, QChar separator) {
  if (std::isnan(value)) return void(out += "NAN");
  if (std::isinf(value)) return void(out += value > 0 ? "INF" : "-INF");
  // Negative zero compares equal too, so it is written without a sign.
  if (value == 0) return void(out += '0');
  if (AppendShortDecimal(out, value, separator)) return;
  // 15 significant digits, rounded once: d.dddddddddddddde±x.
  char buf[40];
  // One digit before the point and 14 behind it make 15. For 0.1 + 0.2 this gives
  // 3.00000000000000e-01, which ends as "0.3" once the zeros are stripped.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const std::size_t ePos = sci.find('e');
  char digitBuf[16];
  std::size_t count = 0;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digitBuf[count++] = c;
  while (count > 1 && digitBuf[count - 1] == '0') --count;
  const std::string_view digits(digitBuf, count);
  int exponent = 0;
  // from_chars accepts a leading "-" but no "+", so a plus is stepped over.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);

  if (negative) out += '-';
  // Meaningful only for exponents from 0 up; the branches for negative ones must not use it, as
  // the conversion wraps there.
  const auto intDigits = static_cast<std::size_t>(exponent + 1);
  // The exponent is taken after rounding, so 999999999999999.9 becomes "1E15".
  if (exponent < -5 || exponent >= 15) {
    out += digits[0];
    if (count > 1) {
      AppendSeparator(out, separator);
      out += digits.substr(1);
    }
    out += 'E';
    char expBuf[8];
    out.append(expBuf,
               static_cast<std::size_t>(std::to_chars(expBuf, expBuf + 8, exponent).ptr - expBuf));
  } else if (exponent < 0) {
    out += '0';
    AppendSeparator(out, separator);
    // Exponent -3 needs two zeros behind the separator: 0.001234567.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else if (count <= intDigits) {
    out += digits;
    // Stripped zeros that belong to the integer part are put back: digits "1" with exponent 2
    // become "100".
    out.append(intDigits - count, '0');
  } else {
    out += digits.substr(0, intDigits);
    AppendSeparator(out, separator);
    out += digits.substr(intDigits);
  }
}

QString FloatToText(double value, QChar separator) {
  std::string text;
  AppendFloatText(text, value, separator);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// The value of a short plain decimal ([sign] digits [separator digits], at most 15 digits, no
// blanks or exponent: what positions and sizes in files look like), none for any other text.
// Mantissa and power of ten are exact doubles and the division rounds correctly, so the value is
// the one the full parse finds.
std::optional<double> ShortDecimal(std::string_view text) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::int64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = -1;  // -1 before a separator
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Leading zeros count as well; a longer text is not refused, only left to the full parse.
      if (++digits > 15) return std::nullopt;
      mantissa = mantissa * 10 + (c - '0');
      if (fractionDigits >= 0) ++fractionDigits;
    } else if ((c == ',' || c == '.') && fractionDigits < 0) {
      fractionDigits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // "-18,9" has mantissa 189 and one fraction digit: 189 / 10 = 18.9, then negated. The 15-digit
  // cap also keeps the index inside the table.
  const double value =
      static_cast<double>(mantissa) / kPowersOfTen[fractionDigits < 0 ? 0 : fractionDigits];
  return negative ? -value : value;
}

}  // namespace

double StrToFloatAnySeparator(std::string_view utf8) {
  if (const std::optional<double> value = ShortDecimal(utf8)) return *value;
  // Normalise: blanks dropped, either separator becomes ".", then the platform's float syntax:
  // [sign] digits [. digits] [E [sign] digits], at least one mantissa digit.
  std::string s;
  s.reserve(utf8.size());
  for (char c : utf8) {
    if (c == ' ') continue;
    s.push_back(c == ',' ? '.' : c);
  }
  // Always throws; the return type only lets callers write `return fail()`. The message shows the
  // normalised text, without blanks and with the locale's separator.
  const auto fail = [&]() -> double {
    QString shown = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    shown.replace(u'.', LocaleDecimalSeparator());
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(shown));
  };
  // The syntax is checked by hand because from_chars would also accept "inf" and "nan" and would
  // stop quietly before trailing characters.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissaDigits;
  }
  // ".5" and "5." pass, a lone "." or sign does not.
  if (mantissaDigits == 0) return fail();
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return fail();
  }
  // Grouped numbers end here: "1,000.5" became "1.000.5", and the scan stops at the second point.
  if (i != s.size()) return fail();
  // from_chars takes no leading "+". Reading s[0] is fine, as a mantissa digit was found.
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  double value = 0;
  const auto res = std::from_chars(begin, s.data() + s.size(), value);
  // from_chars leaves `value` untouched in both directions, so the exponent's sign has to tell
  // them apart: "1e-400" gives 0, "1e400" raises.
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow (a negative exponent) reads as zero; overflow is no number of the target type.
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string::npos && e + 1 < s.size() && s[e + 1] == '-') return 0.0;
    return fail();
  }
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return fail();
  return value;
}

double StrToFloatAnySeparator(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return StrToFloatAnySeparator(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace zarvel
