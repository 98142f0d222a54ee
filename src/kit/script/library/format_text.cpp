/*
 * Fills "%" patterns with variant arguments and writes numbers in fixed and scientific notation.
 * Format builds a Formatter for a single call; Run copies plain text and hands each item to Item,
 * which reads its parts in a fixed order through the shared cursor FAt and takes arguments through
 * FArgIndex. Malformed items and unsuitable arguments end in Fail, which throws, so no partial
 * text is returned. FixedFloatText serves the f and n items and is also open to callers.
 */
#include "kit/script/library/format_text.h"

#include "kit/script/library/decimal_digits.h"
#include "kit/script/library/library_error.h"
#include "kit/script/library/number_text.h"

#include <cmath>
#include <optional>

namespace zarvel::script::lib {

namespace {

// Integer part digits with a separator every three from the right.
QString GroupedDigits(const std::string& digits, const QString& separator) {
  QString result;
  const int count = static_cast<int>(digits.size());
  for (int i = 0; i < count; ++i) {
    // "1234567" gets separators before index 1 and index 4; the test for i > 0 keeps one from
    // leading "123".
    if (i > 0 && (count - i) % 3 == 0) result += separator;
    result += QChar::fromLatin1(digits[i]);
  }
  return result;
}

// Writes one digit before the separator and at least three in the exponent: 0.00123 with three
// digits gives 1.23E-003. The digit count is held between 1 and 18.
QString ScientificText(double value, int digits, const FormatSettings& settings) {
  if (const auto text = NonFiniteText(value)) return *text;
  digits = std::clamp(digits, 1, 18);
  DecimalDigits d = DecimalDigits::FromDouble(value);
  d.RoundToSignificant(digits);
  QString text = d.Negative && !d.IsZero() ? QStringLiteral("-") : QString();
  // DecimalDigits has its decimal point before the first digit, so its exponent is one above that
  // of a number written with a digit in front.
  const int exponent = d.IsZero() ? 0 : d.Exponent - 1;
  text += QChar::fromLatin1(d.DigitAt(0));
  if (digits > 1) {
    text += settings.DecimalSeparator;
    for (int i = 1; i < digits; ++i) text += QChar::fromLatin1(d.DigitAt(i));
  }
  text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
  text += QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QChar(u'0'));
  return text;
}

// Holds references to the caller's pattern, arguments and settings, which must outlive it. Run
// resets FAt but not FArgIndex, so an object serves one run.
class Formatter {
public:
  Formatter(const QString& pattern, const QVariantList& args, const FormatSettings& settings)
      : FPattern(pattern), FArgs(args), FSettings(settings) {}

  QString Run() {
    QString out;
    for (FAt = 0; FAt < FPattern.size();) {
      const QChar c = FPattern[FAt++];
      if (c != u'%') {
        out += c;
        continue;
      }
      if (FAt < FPattern.size() && FPattern[FAt] == u'%') {
        out += u'%';
        ++FAt;
        continue;
      }
      // A % at the very end also goes to Item, which fails because no type follows.
      out += Item();
    }
    return out;
  }

private:
  [[noreturn]] void Fail() const {
    throw LibraryError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FPattern));
  }

  // Gives a null character past the end, which matches none of the marks it is compared with, so
  // callers need no bounds check.
  QChar Peek() const { return FAt < FPattern.size() ? FPattern[FAt] : QChar(); }

  // Fails for an empty list and for an index set too high. The index cannot be negative, because
  // Number gives no negative value.
  const QVariant& NextArg() {
    if (FArgIndex >= FArgs.size()) Fail();
    return FArgs[FArgIndex++];
  }

  // Digits or "*" (the next argument as a whole number); nothing when neither stands here. Widths
  // and precisions beyond a million characters are errors, not a request for that much memory.
  std::optional<qint64> Number() {
    if (Peek() == u'*') {
      ++FAt;
      const qint64 value = IntegerArg(NextArg());
      if (value < 0 || value > 1000000) Fail();
      return value;
    }
    if (!Peek().isDigit()) return std::nullopt;
    qint64 value = 0;
    while (Peek().unicode() >= u'0' && Peek().unicode() <= u'9') {
      value = value * 10 + (Peek().unicode() - u'0');
      // Tested at each digit, so a long run of digits fails before it can overflow.
      if (value > 1000000) Fail();
      ++FAt;
    }
    return value;
  }

  qint64 IntegerArg(const QVariant& arg) const {
    switch (arg.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong: return arg.toLongLong();
      case QMetaType::Double: {
        const double value = arg.toDouble();
        // Whole doubles pass, so 3.0 serves as 3 while 3.5 fails. Infinity equals its own trunc
        // and is caught by the range test.
        if (value != std::trunc(value) || !(std::fabs(value) < 9.2e18)) Fail();
        return static_cast<qint64>(value);
      }
      case QMetaType::QString:
        // Checked first so that a bad text raises Format's own message rather than StrToInt's.
        if (!ValidInt(arg.toString())) Fail();
        return StrToInt(arg.toString());
      default: Fail();
    }
  }

  double FloatArg(const QVariant& arg) const {
    if (IsNumberVariant(arg)) return arg.toDouble();
    if (arg.typeId() != QMetaType::QString || !ValidFloat(arg.toString())) Fail();
    return StrToFloat(arg.toString());
  }

  QString Item() {
    // The first number may be an index or a width, which only the colon settles: in "%1:8.2f", 1
    // is the index, 8 the width and 2 the precision.
    std::optional<qint64> width = Number();
    if (width && Peek() == u':') {
      ++FAt;
      // Indexes count from 0, and later items without one go on from here.
      FArgIndex = *width;
      width.reset();
    }
    bool leftJustify = false;
    if (Peek() == u'-') {
      leftJustify = true;
      ++FAt;
    }
    if (!width) width = Number();
    std::optional<qint64> precision;
    if (Peek() == u'.') {
      ++FAt;
      // A point without digits means 0, so "%.f" shows no decimals.
      precision = Number().value_or(0);
    }
    if (FAt >= FPattern.size()) Fail();
    const char16_t type = FPattern[FAt++].toLower().unicode();
    const int prec = precision ? static_cast<int>(*precision) : -1;
    QString text;
    switch (type) {
      case u'd':
      case u'u':
      case u'x': {
        const qint64 value = IntegerArg(NextArg());
        // The u and x items show the 64-bit pattern as unsigned, so -1 gives 18446744073709551615
        // or FFFFFFFFFFFFFFFF.
        const bool negative = type == u'd' && value < 0;
        // The minus is set aside so that zeros go between it and the digits: -7 with "%.3d" gives
        // -007. Removing it from the text rather than negating the value also works for the
        // smallest 64-bit number.
        QString digits = type == u'x'   ? QString::number(static_cast<quint64>(value), 16).toUpper()
                         : type == u'u' ? QString::number(static_cast<quint64>(value))
                                        : QString::number(value).remove(u'-');
        if (prec > digits.size()) digits = QString(prec - digits.size(), u'0') + digits;
        text = negative ? u'-' + digits : digits;
        break;
      }
      case u'f':
        text = FixedFloatText(FloatArg(NextArg()), prec < 0 ? 2 : prec, false, FSettings);
        break;
      case u'n':
        text = FixedFloatText(FloatArg(NextArg()), prec < 0 ? 2 : prec, true, FSettings);
        break;
      case u'e': text = ScientificText(FloatArg(NextArg()), prec < 0 ? 15 : prec, FSettings); break;
      case u'g':
        text =
            GeneralFloatText(FloatArg(NextArg()), prec < 0 ? 15 : prec, FSettings.DecimalSeparator);
        break;
      case u's': {
        const QVariant& arg = NextArg();
        text = VarToStr(arg, FSettings);
        if (prec >= 0 && prec < text.size()) text.truncate(prec);
        break;
      }
      default: Fail();
    }
    // Width is a minimum: longer text is kept whole.
    if (width && *width > text.size()) {
      const QString pad(*width - text.size(), u' ');
      text = leftJustify ? text + pad : pad + text;
    }
    return text;
  }

  const QString& FPattern;
  const QVariantList& FArgs;
  const FormatSettings& FSettings;
  qsizetype FAt = 0;
  qsizetype FArgIndex = 0;
};

}  // namespace

QString Format(const QString& pattern, const QVariantList& args, const FormatSettings& settings) {
  return Formatter(pattern, args, settings).Run();
}

QString FixedFloatText(double value, int decimals, bool thousands, const FormatSettings& settings) {
  if (const auto text = NonFiniteText(value)) return *text;
  // More than 18 decimals are never written, whatever precision the pattern asks for.
  decimals = std::clamp(decimals, 0, 18);
  DecimalDigits d = DecimalDigits::FromDouble(value);
  d.RoundToDecimals(decimals);
  // The sign is decided after rounding, so -0.004 with two decimals gives 0.00.
  QString text = d.Negative && !d.IsZero() ? QStringLiteral("-") : QString();
  std::string integer = d.IntegerPart();
  // A number below one can come without an integer digit, and a 0 is shown in its place.
  if (integer.empty()) integer.push_back('0');
  text +=
      thousands ? GroupedDigits(integer, settings.ThousandSeparator) : QString::fromLatin1(integer);
  if (decimals > 0) {
    std::string fraction = d.FractionPart();
    fraction.resize(decimals, '0');
    text += settings.DecimalSeparator;
    text += QString::fromLatin1(fraction);
  }
  return text;
}

}  // namespace zarvel::script::lib
