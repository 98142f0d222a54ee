/*
 * Implements the script value: conversion to and from text, numbers, Booleans, objects and
 * QVariant, plus ownership of what the union holds. FType decides which union member may be
 * touched, so the methods switch on it first. Text, object and array contents are taken over by
 * CopyShared and given up by ClearSlow, which the inline copy, assignment and destructor in the
 * header call for those kinds. Numeric and Boolean conversions of text go through ParseNumber and
 * then repeat themselves on the number it produced. Dates travel as day counts through DateTimeOf
 * and DaysOf, which split and join them by the same rule.
 */
#include "kit/script/runtime/value.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace zarvel::script {

namespace {

// Day 0 of date-time values.
const QDate& EpochDate() {
  static const QDate epoch(1899, 12, 30);
  return epoch;
}

// Splits by floor, so the fraction is a time counted forward from midnight even before day 0:
// -0.25 is day -1 plus 0.75, which gives 29.12.1899 18:00. DaysOf joins the parts the same way,
// and the two must stay in step.
QDateTime DateTimeOf(double days) {
  const double whole = std::floor(days);
  // Rounding to whole milliseconds hides the binary error of the fraction. It can yield a full
  // 86400000, which addMSecs carries into the next day.
  double msecs = std::round((days - whole) * 86400000.0);
  QDateTime result(EpochDate().addDays(static_cast<qint64>(whole)), QTime(0, 0));
  return result.addMSecs(static_cast<qint64>(msecs));
}

// The inverse of DateTimeOf: 02.01.1900 06:00 is 3 + 0.25 = 3.25. An invalid time adds nothing,
// which is how a plain date stays a whole number.
double DaysOf(const QDate& date, const QTime& time) {
  double days = static_cast<double>(EpochDate().daysTo(date));
  if (time.isValid()) days += time.msecsSinceStartOfDay() / 86400000.0;
  return days;
}

// A whole number shows as a date alone and a value on day 0 with a fraction as a time alone, so
// 0.5 gives "12:00:00" and 3.25 gives date and time. Exactly 0 has no fraction and therefore shows
// as the date of day 0.
QString DateTimeText(double days) {
  const QDateTime dt = DateTimeOf(days);
  const QLocale locale = QLocale::system();
  const bool hasTime = days != std::floor(days);
  const bool hasDate = std::floor(days) != 0;
  if (!hasTime) return locale.toString(dt.date(), QLocale::ShortFormat);
  const QString time = dt.time().toString(QStringLiteral("hh:mm:ss"));
  if (!hasDate) return time;
  return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

}  // namespace

QString ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Empty: return QStringLiteral("Empty");
    case ValueType::Null: return QStringLiteral("Null");
    case ValueType::Boolean: return QStringLiteral("Boolean");
    case ValueType::Integer: return QStringLiteral("Int64");
    case ValueType::Double: return QStringLiteral("Double");
    case ValueType::Text: return QStringLiteral("String");
    case ValueType::DateTime: return QStringLiteral("Date");
    case ValueType::Object: return QStringLiteral("Object");
    case ValueType::Array: return QStringLiteral("Array");
  }
  return {};
}

ValueConversionError::ValueConversionError(ValueType from, ValueType to)
    : Exception(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                    .arg(ValueTypeName(from), ValueTypeName(to))) {}

// An object starts with a count of 0, so the first Value made from it becomes its owner, and the
// object is deleted when the last such Value goes. A null pointer never gets the Object kind, so
// code that sees that kind may use FObject unchecked.
Value::Value(Object* object) : FType(object ? ValueType::Object : ValueType::Null) {
  FObject = object;
  if (object) object->AddRef();
}

Value Value::NewArray(std::size_t count) { return FromArray(std::vector<Value>(count)); }

Value Value::FromArray(std::vector<Value> items) {
  Value v;
  auto* data = new ArrayData;
  // The one reference is the one held by v; copies add theirs in CopyShared.
  data->refs = 1;
  data->items = std::move(items);
  v.FType = ValueType::Array;
  v.FArray = data;
  return v;
}

// Gives up the content but leaves FType as it was, so the union is stale until Clear sets the kind
// to Empty. Call it through Clear only.
void Value::ClearSlow() {
  switch (FType) {
    case ValueType::Text: FText.~QString(); break;
    case ValueType::Object: FObject->Release(); break;
    case ValueType::Array:
      if (--FArray->refs == 0) delete FArray;
      break;
    default: break;
  }
}

void Value::CopyShared(const Value& other) {
  switch (FType) {
    // The union holds no live QString at this point, so it has to be constructed in place;
    // assigning would work on raw bytes.
    case ValueType::Text: new (&FText) QString(other.FText); break;
    case ValueType::Object:
      FObject = other.FObject;
      FObject->AddRef();
      break;
    case ValueType::Array:
      FArray = other.FArray;
      ++FArray->refs;
      break;
    default: FInt = other.FInt; break;
  }
}

// Read from the system locale once, on first use, and kept for the life of the process. A later
// change of locale does not alter how numbers are written.
QChar DecimalSeparator() {
  static const QChar separator = [] {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
  }();
  return separator;
}

QString FormatNumber(double value, QChar decimalSeparator) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Also catches negative zero, which would otherwise be written with a minus sign.
  if (value == 0) return QStringLiteral("0");
  QString text = QString::number(value, 'g', 15);
  const qsizetype e = text.indexOf(u'e');
  if (e >= 0) {
    // "1.5e+20" -> "1.5E20", "1e-07" -> "1E-7"
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    // Drops the sign, which the 'g' format writes for positive exponents too; a minus is put back
    // below.
    exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.front() == u'0') exponent.remove(0, 1);
    text = mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
  }
  if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
  return text;
}

// Accepts blanks, an optional sign, then either "$" with hexadecimal digits or a decimal number
// with optional fraction and exponent. The whole text must fit: "1,5" is 1.5, but "1,234.5" fails
// at the second separator. On failure `out` is left untouched.
bool Value::ParseNumber(QStringView text, Value& out) {
  qsizetype i = 0, n = text.size();
  while (i < n && text[i].isSpace()) ++i;
  while (n > i && text[n - 1].isSpace()) --n;
  if (i == n) return false;
  qsizetype start = i;
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') {
    negative = text[i] == u'-';
    ++i;
  }
  if (i < n && text[i] == u'$') {  // hexadecimal, as Pascal writes it
    ++i;
    if (i == n) return false;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
      const int d = (text[i] >= u'0' && text[i] <= u'9')   ? text[i].unicode() - u'0'
                    : (text[i] >= u'a' && text[i] <= u'f') ? text[i].unicode() - u'a' + 10
                    : (text[i] >= u'A' && text[i] <= u'F') ? text[i].unicode() - u'A' + 10
                                                           : -1;
      // Tests before multiplying, so that the shift by four bits cannot lose high bits. The full
      // 64 bits are accepted, and the cast below reads them as signed: "$FFFFFFFFFFFFFFFF" is -1.
      if (d < 0 || v > (std::numeric_limits<std::uint64_t>::max() >> 4)) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    const auto iv = static_cast<std::int64_t>(v);
    out = Value(negative ? -iv : iv);
    return true;
  }
  bool digits = false, fraction = false, exponent = false;
  std::uint64_t whole = 0;
  bool wholeOverflow = false;
  QByteArray ascii;
  ascii.reserve(n - start);
  if (negative) ascii.append('-');
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    digits = true;
    const unsigned d = text[i].unicode() - u'0';
    // Tests before the step that would overflow. The flag stays set and the digits still go into
    // `ascii`, so a longer number becomes a Double instead of being refused.
    if (whole > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
      wholeOverflow = true;
    else
      whole = whole * 10 + d;
    ascii.append(static_cast<char>(text[i].unicode()));
  }
  if (i < n && (text[i] == u'.' || text[i] == u',')) {
    fraction = true;
    // Either separator is stored as a point. Setting `fraction` even without digits after it makes
    // "5." a Double, while "5" is an Integer.
    ascii.append('.');
    ++i;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      digits = true;
      ascii.append(static_cast<char>(text[i].unicode()));
    }
  }
  // One digit on either side of the separator is enough: ".5" passes, while "-", "." and "e5" do
  // not.
  if (!digits) return false;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    exponent = true;
    ascii.append('e');
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
      ascii.append(static_cast<char>(text[i++].unicode()));
    bool expDigits = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      expDigits = true;
      ascii.append(static_cast<char>(text[i].unicode()));
    }
    if (!expDigits) return false;
  }
  if (i != n) return false;
  // Integers take this path to stay exact, without a detour through double. The limit applies to
  // the magnitude before the sign, so "-9223372036854775808" comes out as a Double.
  if (!fraction && !exponent && !wholeOverflow &&
      whole <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    const auto v = static_cast<std::int64_t>(whole);
    out = Value(negative ? -v : v);
    return true;
  }
  out = Value(std::strtod(ascii.constData(), nullptr));
  return true;
}

QString Value::ToText() const {
  switch (FType) {
    case ValueType::Empty:
    case ValueType::Null: return {};
    case ValueType::Boolean: return FInt ? QStringLiteral("True") : QStringLiteral("False");
    case ValueType::Integer: return QString::number(FInt);
    case ValueType::Double: return FormatNumber(FDouble, DecimalSeparator());
    case ValueType::DateTime: return DateTimeText(FDouble);
    case ValueType::Text: return FText;
    case ValueType::Object: return FObject->ClassName();
    case ValueType::Array: {
      QString result;
      // Elements convert recursively, so nested arrays run together without brackets, and an Empty
      // element leaves a gap: 1, Empty, 3 gives "1,,3".
      for (std::size_t i = 0; i < FArray->items.size(); ++i) {
        if (i) result += QLatin1Char(',');
        result += FArray->items[i].ToText();
      }
      return result;
    }
  }
  return {};
}

double Value::ToDouble() const {
  switch (FType) {
    case ValueType::Empty: return 0;
    case ValueType::Boolean: return FInt ? 1 : 0;
    case ValueType::Integer: return static_cast<double>(FInt);
    case ValueType::Double:
    case ValueType::DateTime: return FDouble;
    case ValueType::Text: {
      Value number;
      // ParseNumber yields only Integer or Double, so this recursion ends after one step. An empty
      // text is no number and throws, unlike an Empty value.
      if (ParseNumber(FText, number)) return number.ToDouble();
      throw ValueConversionError(FType, ValueType::Double);
    }
    default: throw ValueConversionError(FType, ValueType::Double);
  }
}

std::int64_t Value::ToInt64() const {
  switch (FType) {
    case ValueType::Empty: return 0;
    case ValueType::Boolean:
    case ValueType::Integer: return FInt;
    case ValueType::Double:
    case ValueType::DateTime: {
      const double r = std::round(FDouble);
      // Written as a negated range test so that NaN, which fails both comparisons, throws too. The
      // upper bound is 2^63 and excluded, because the largest int64 is one less and has no exact
      // double.
      if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        throw ValueConversionError(QStringLiteral("Integer overflow"));
      return static_cast<std::int64_t>(r);
    }
    case ValueType::Text: {
      Value number;
      // Whole numbers in text stay exact here, beyond the 53 bits a double could keep; "2.5"
      // becomes a Double first and is then rounded to 3.
      if (ParseNumber(FText, number)) return number.ToInt64();
      throw ValueConversionError(FType, ValueType::Integer);
    }
    default: throw ValueConversionError(FType, ValueType::Integer);
  }
}

bool Value::ToBool() const {
  switch (FType) {
    case ValueType::Empty: return false;
    case ValueType::Boolean:
    case ValueType::Integer: return FInt != 0;
    case ValueType::Double:
    case ValueType::DateTime: return FDouble != 0;
    case ValueType::Text: {
      // The words are tried before the number, since ParseNumber would refuse them. Text that is
      // neither, the empty text included, throws.
      if (FText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
      if (FText.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
      Value number;
      if (ParseNumber(FText, number)) return number.ToBool();
      throw ValueConversionError(FType, ValueType::Boolean);
    }
    case ValueType::Object: return true;
    default: throw ValueConversionError(FType, ValueType::Boolean);
  }
}

Object* Value::ToObject() const {
  if (FType == ValueType::Object) return FObject;
  // Relies on Empty and Null being the first two enumerators of ValueType.
  if (FType <= ValueType::Null) return nullptr;
  throw ValueConversionError(FType, ValueType::Object);
}

Value Value::FromVariant(const QVariant& v) {
  if (!v.isValid()) return {};
  // Strings are exempt, so a null string variant becomes an empty Text and not Null.
  if (v.isNull() && v.typeId() != QMetaType::QString) return Null();
  switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Value(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
      const qulonglong u = v.toULongLong();
      // A value above the int64 range becomes a Double, losing low digits, because a cast would
      // turn it negative.
      if (u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<double>(u));
      return Value(static_cast<std::int64_t>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QString: return Value(v.toString());
    case QMetaType::QDate: return DateTime(DaysOf(v.toDate(), QTime()));
    case QMetaType::QTime: return DateTime(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QDateTime: {
      // Day counts carry no time zone, and DateTimeOf rebuilds them as local time, so a UTC value
      // is shifted to local before it is split.
      const QDateTime dt = v.toDateTime().toLocalTime();
      return DateTime(DaysOf(dt.date(), dt.time()));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      std::vector<Value> items;
      for (const QVariant& item : v.toList()) items.push_back(FromVariant(item));
      return FromArray(std::move(items));
    }
    default:
      if (v.canConvert<QString>()) return Value(v.toString());
      return {};
  }
}

QVariant Value::ToVariant() const {
  switch (FType) {
    case ValueType::Empty: return {};
    // A variant holding nullptr is valid but null, so FromVariant reads it back as Null, while the
    // invalid variant for Empty comes back as Empty.
    case ValueType::Null: return QVariant::fromValue(nullptr);
    case ValueType::Boolean: return QVariant(FInt != 0);
    case ValueType::Integer: return QVariant(static_cast<qlonglong>(FInt));
    case ValueType::Double: return QVariant(FDouble);
    case ValueType::DateTime: return QVariant(DateTimeOf(FDouble));
    case ValueType::Text: return QVariant(FText);
    case ValueType::Object: return {};
    case ValueType::Array: {
      QVariantList list;
      // An object inside the array becomes an invalid entry, which keeps the positions of the
      // others. The list has no place for the array's `low`, so an array converted back starts at
      // 0.
      for (const Value& item : FArray->items) list.append(item.ToVariant());
      return list;
    }
  }
  return {};
}

bool operator==(const Value& a, const Value& b) {
  // No conversion between kinds takes place: Integer 1 and Double 1.0 are unequal.
  if (a.FType != b.FType) return false;
  switch (a.FType) {
    case ValueType::Empty:
    case ValueType::Null: return true;
    case ValueType::Boolean:
    case ValueType::Integer: return a.FInt == b.FInt;
    case ValueType::Double:
    case ValueType::DateTime: return a.FDouble == b.FDouble;
    case ValueType::Text: return a.FText == b.FText;
    case ValueType::Object: return a.FObject == b.FObject;
    // Compares the shared data, not the elements. Copies of one array are equal, but two arrays
    // built separately from the same items are not.
    case ValueType::Array: return a.FArray == b.FArray;
  }
  return false;
}

}  // namespace zarvel::script
