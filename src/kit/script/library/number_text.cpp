/*
 * Converts text to numbers and back, and turns variants into text or integers. StrToInt and
 * StrToFloat, their Def forms, ValidInt and ValidFloat share ParseInt and ParseFloat, so they
 * accept the same texts and differ only in how they report failure; they need the whole text to be
 * a number. The lower-case parseInt and parseFloat read a number from the start, ignore what
 * follows it, and answer NaN when there is none.
 */
#include "kit/script/library/number_text.h"

#include "kit/script/library/date_functions.h"
#include "kit/script/library/decimal_digits.h"
#include "kit/script/library/library_error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace zarvel::script::lib {

namespace {

// Control characters count as blanks too, along with Unicode spaces such as the no-break space.
bool IsBlank(QChar c) { return c.unicode() <= u' ' || c.isSpace(); }

// Returns a view into the text, which must stay alive while the view is used.
QStringView TrimBlanks(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

int DigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'z') return u - u'a' + 10;
  if (u >= u'A' && u <= u'Z') return u - u'A' + 10;
  // Larger than the highest radix, 36, so a test against the radix refuses it.
  return 99;
}

// Takes an optional sign, then "$" or "0x" for hexadecimal, then digits up to the end, with blanks
// allowed around it all: "-$1F" is -31. Gives nothing for an empty text, a stray character or an
// overflow.
std::optional<qint64> ParseInt(const QString& text) {
  QStringView t = TrimBlanks(text);
  bool negative = false;
  if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) {
    negative = t[0] == u'-';
    t = t.mid(1);
  }
  int radix = 10;
  if (t.startsWith(u'$')) {
    radix = 16;
    t = t.mid(1);
  } else if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
    // A bare "0x" does not get here; it is read as decimal and fails at the x.
    radix = 16;
    t = t.mid(2);
  }
  if (t.isEmpty()) return std::nullopt;
  quint64 magnitude = 0;
  // Decimal texts stop at 9223372036854775807, or one more after a minus; hexadecimal ones may use
  // all 64 bits.
  const quint64 limit = radix == 16
                            ? std::numeric_limits<quint64>::max()
                            : quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
  for (QChar c : t) {
    const int digit = DigitValue(c);
    if (digit >= radix) return std::nullopt;
    // Asks before multiplying whether the next digit still fits. In a decimal without a minus,
    // 922337203685477580 may take a 7 but not an 8.
    if (magnitude > (limit - digit) / radix) return std::nullopt;
    magnitude = magnitude * radix + digit;
  }
  // Hexadecimal texts may spell the two's complement of a negative number ("$FFFFFFFFFFFFFFFF").
  const qint64 value = static_cast<qint64>(magnitude);
  // Negated as an unsigned number, because the smallest 64-bit value has no positive counterpart
  // to negate.
  return negative ? static_cast<qint64>(0 - magnitude) : value;
}

// The ASCII form of a decimal number with "." as separator, or nothing when `text` is not one.
std::optional<std::string> DecimalAscii(QStringView t, bool acceptComma) {
  std::string ascii;
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ascii += static_cast<char>(t[i++].unicode());
  int mantissaDigits = 0;
  while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
    ascii += static_cast<char>(t[i++].unicode());
    ++mantissaDigits;
  }
  // With acceptComma, "1,5" and "1.5" read alike and "1,234" is 1.234, since no thousand
  // separators are accepted.
  if (i < t.size() && (t[i] == u'.' || (acceptComma && t[i] == u','))) {
    ascii += '.';
    ++i;
    while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
      ascii += static_cast<char>(t[i++].unicode());
      ++mantissaDigits;
    }
  }
  // "5." and ".5" pass; a lone point or sign does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
      ascii += static_cast<char>(t[i++].unicode());
    int exponentDigits = 0;
    while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
      ascii += static_cast<char>(t[i++].unicode());
      ++exponentDigits;
    }
    // An "e" must bring digits. parseFloat copes with "1e" by trying the shorter "1".
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  return ascii;
}

std::optional<double> AsciiToDouble(const std::string& ascii) {
  const char* begin = ascii.data();
  // from_chars takes a leading minus but no plus. DecimalAscii delivers at least one digit, so
  // there is a character to look at.
  if (*begin == '+') ++begin;
  double value = 0;
  const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
  // This also refuses numbers outside a double's range, so StrToFloat raises on "1e999".
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseFloat(const QString& text) {
  const auto ascii = DecimalAscii(TrimBlanks(text), true);
  if (!ascii) return std::nullopt;
  return AsciiToDouble(*ascii);
}

}  // namespace

QString IntToStr(qint64 value) { return QString::number(value); }

// Uses 15 significant digits, as FormatFloat does for an empty pattern, so the two show the same
// text.
QString FloatToStr(double value, const FormatSettings& settings) {
  return GeneralFloatText(value, 15, settings.DecimalSeparator);
}

qint64 StrToInt(const QString& text) {
  if (const auto value = ParseInt(text)) return *value;
  throw LibraryError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The default also stands in for numbers too large for 64 bits.
qint64 StrToIntDef(const QString& text, qint64 defaultValue) {
  return ParseInt(text).value_or(defaultValue);
}

double StrToFloat(const QString& text) {
  if (const auto value = ParseFloat(text)) return *value;
  throw LibraryError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

double StrToFloatDef(const QString& text, double defaultValue) {
  return ParseFloat(text).value_or(defaultValue);
}

// True exactly when StrToInt would not raise, which Format relies on.
bool ValidInt(const QString& text) { return ParseInt(text).has_value(); }

bool ValidFloat(const QString& text) { return ParseFloat(text).has_value(); }

// Booleans, and texts that hold a number, are not numbers here, so Format refuses True for a float
// item.
bool IsNumberVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
  }
}

QString VarToStr(const QVariant& value, const FormatSettings& settings) {
  if (value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Floating point needs its own case to get the settings' decimal separator, which QVariant's
    // own text form does not know.
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(value.toDouble(), settings);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: return DateTimeToStr(DateTimeFromVariant(value), settings);
    default: return value.toString();
  }
}

QString CStr(const QVariant& value, const FormatSettings& settings) {
  return VarToStr(value, settings);
}

// Null is 0, and a text goes through StrToFloat, which raises if it is not a number. Fractions
// round with halves to even, so "2,5" gives 2.
qint64 CInt(const QVariant& value) {
  if (value.isNull()) return 0;
  double number = 0;
  switch (value.typeId()) {
    case QMetaType::Bool:
      // Basic's truth is all bits set.
      return value.toBool() ? -1 : 0;
    case QMetaType::QString: number = StrToFloat(value.toString()); break;
    // Returned directly because a double holds every whole number exactly only up to 2^53.
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong();
    default: number = value.toDouble();
  }
  const double rounded = std::nearbyint(number);
  // The bound is 2^63 as a double. The negated test also refuses NaN.
  if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18))
    throw LibraryError(QStringLiteral("'%1' is out of the integer range").arg(value.toString()));
  return static_cast<qint64>(rounded);
}

// Reads digits up to the first character outside the radix: "12px" in radix 10 is 12. The result
// is a double so that NaN can stand for no digits, and a long number loses precision instead of
// wrapping round.
double parseInt(const QString& text, int radix) {
  QStringView t = text;
  while (!t.isEmpty() && IsBlank(t[0])) t = t.mid(1);
  bool negative = false;
  if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) {
    negative = t[0] == u'-';
    t = t.mid(1);
  }
  const bool hexPrefix = t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X');
  // Radix 0 lets the prefix decide. With radix 10 the prefix stays in the text, so "0x1F" reads as
  // 0.
  if (radix == 0) {
    radix = hexPrefix ? 16 : 10;
  }
  if (radix < 2 || radix > 36) return std::numeric_limits<double>::quiet_NaN();
  if (radix == 16 && hexPrefix) t = t.mid(2);
  double value = 0;
  qsizetype digits = 0;
  while (digits < t.size() && DigitValue(t[digits]) < radix) {
    value = value * radix + DigitValue(t[digits]);
    ++digits;
  }
  if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
  return negative ? -value : value;
}

double parseFloat(const QString& text) {
  QStringView t = text;
  while (!t.isEmpty() && IsBlank(t[0])) t = t.mid(1);
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  // Only the start has to match, and case matters.
  if (t.mid(i).startsWith(u"Infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  // The longest prefix that reads as a decimal number: try shorter ones from the end of the run of
  // characters that can belong to one.
  qsizetype end = i;
  // "1.2.3" is taken as a whole and then cut back to "1.2". A comma ends the run, so "1,5" reads
  // as 1.
  while (end < t.size() && (t[end].isDigit() || t[end] == u'.' || t[end] == u'e' ||
                            t[end] == u'E' || t[end] == u'-' || t[end] == u'+'))
    ++end;
  for (; end > i; --end) {
    if (const auto ascii = DecimalAscii(t.mid(i, end - i), false)) {
      if (const auto value = AsciiToDouble(*ascii)) return negative ? -*value : *value;
      // Out of range: the magnitude overflows to infinity or underflows to zero.
      const bool tiny = ascii->find("e-") != std::string::npos;
      const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
      return negative ? -magnitude : magnitude;
    }
  }
  // Reached when no prefix reads as a number, as for "abc" or an empty text.
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace zarvel::script::lib
