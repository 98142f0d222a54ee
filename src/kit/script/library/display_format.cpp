/*
 * Shows a variant as a text object would, by first reading it as the kind the format asks for and
 * then handing it to the matching formatter. NumberOf, DateOf and BooleanOf return nothing when
 * the value does not read as their kind, and FormatDisplayValue then falls through to VarToStr, so
 * a misfit value is shown and not refused.
 */
#include "kit/script/library/display_format.h"

#include "kit/script/library/date_functions.h"
#include "kit/script/library/format_date_time.h"
#include "kit/script/library/format_float.h"
#include "kit/script/library/format_text.h"
#include "kit/script/library/library_error.h"
#include "kit/script/library/math_functions.h"
#include "kit/script/library/number_text.h"

#include <cmath>
#include <optional>

namespace zarvel::script::lib {

namespace {

std::optional<double> NumberOf(const QVariant& value) {
  if (IsNumberVariant(value)) return value.toDouble();
  if (value.typeId() == QMetaType::QString && ValidFloat(value.toString()))
    return StrToFloat(value.toString());
  return std::nullopt;
}

// The type letter of the first "%" item of a Format pattern (0 when there is none).
char16_t FirstItemType(const QString& pattern) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
      ++i;
      continue;
    }
    // Flags, width and precision hold no letters, so the first letter is the type: "%-8.2f" gives
    // f.
    for (qsizetype j = i + 1; j < pattern.size(); ++j) {
      const QChar c = pattern[j];
      if (c.isLetter()) return c.toLower().unicode();
    }
    return 0;
  }
  return 0;
}

QString FormatNumber(double number, const DisplayFormat& format, const FormatSettings& locale) {
  // Works on a copy, so that the format's own separators replace the locale's for this one value.
  FormatSettings settings = locale;
  if (!format.DecimalSeparator.isEmpty()) settings.DecimalSeparator = format.DecimalSeparator;
  if (!format.ThousandSeparator.isEmpty()) settings.ThousandSeparator = format.ThousandSeparator;
  if (format.FormatStr.isEmpty()) return FloatToStr(number, settings);
  if (!format.FormatStr.contains(u'%')) return FormatFloat(format.FormatStr, number, settings);
  const char16_t type = FirstItemType(format.FormatStr);
  // These items take a whole number, so 2.7 under "%d" goes in as Round(2.7). NaN and the
  // infinities have no whole value and stay doubles.
  const bool integerItem = type == u'd' || type == u'u' || type == u'x';
  const QVariant argument =
      integerItem && std::isfinite(number) ? QVariant(Round(number)) : QVariant(number);
  return Format(format.FormatStr, {argument}, settings);
}

std::optional<double> DateOf(const QVariant& value, const FormatSettings& settings) {
  switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: return DateTimeFromVariant(value, settings);
    case QMetaType::QString:
      // The date reading comes first and the number reading is tried when it fails, so a text that
      // passes as both is a date.
      if (ValidDate(value.toString(), settings)) return StrToDateTime(value.toString(), settings);
      // Texts that read as numbers are day counts, as numbers are (placeholder data reads 0).
      return NumberOf(value);
    default:
      if (IsNumberVariant(value)) return value.toDouble();
      return std::nullopt;
  }
}

// A text such as "0" is settled by the number test before the words are compared. A text that is
// neither a number nor True or False gives nothing.
std::optional<bool> BooleanOf(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (const auto number = NumberOf(value)) return *number != 0;
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0) return false;
  }
  return std::nullopt;
}

}  // namespace

QString FormatDisplayValue(const QVariant& value, const DisplayFormat& format,
                           const FormatSettings& settings) {
  if (value.isNull()) return {};
  switch (format.Kind) {
    case DisplayKind::fkNumeric:
      if (const auto number = NumberOf(value)) return FormatNumber(*number, format, settings);
      break;
    case DisplayKind::fkDateTime:
      if (const auto date = DateOf(value, settings)) {
        // After the catch, control goes on to VarToStr below. The numeric branch has no catch, so
        // an error from Format reaches the caller.
        try {
          return format.FormatStr.isEmpty() ? DateTimeToStr(*date, settings)
                                            : FormatDateTime(format.FormatStr, *date, settings);
        } catch (const LibraryError&) {
          // A number far outside the calendar is shown as the number it is.
        }
      }
      break;
    case DisplayKind::fkBoolean:
      if (const auto truth = BooleanOf(value)) {
        // Splits at the first comma: "a,b,c" shows "a" for false and "b,c" for true.
        const qsizetype comma = format.FormatStr.indexOf(u',');
        if (comma < 0) return *truth ? QStringLiteral("True") : QStringLiteral("False");
        return *truth ? format.FormatStr.mid(comma + 1) : format.FormatStr.left(comma);
      }
      break;
    case DisplayKind::fkText: break;
  }
  return VarToStr(value, settings);
}

}  // namespace zarvel::script::lib
