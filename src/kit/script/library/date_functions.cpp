/*
 * Converts between calendar dates, clock times, their text forms and a single double: the whole
 * part counts days from 30.12.1899 and the fraction is the time of day. Values are built with
 * DateToDay and Combine and taken apart by SplitDateTime, which also checks the range. The text
 * parsers return nothing on bad input, so ParseDateTime can try one reading after another; the
 * public functions turn that into a LibraryError or, for ValidDate, into false.
 */
#include "kit/script/library/date_functions.h"

#include "kit/script/library/format_date_time.h"
#include "kit/script/library/library_error.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <optional>
#include <vector>

namespace zarvel::script::lib {

namespace {

constexpr qint64 DayZeroJulian = 2415019;  // 30.12.1899
constexpr qint64 MsPerDay = 86400000;

// A day count and a time of day as one value (the fraction always counts forward).
double Combine(qint64 days, double timeOfDay) {
  // Before day zero the time is subtracted, so that the whole part remains the day: day -1 at
  // 06:00 is -1.25, not -0.75. SplitDateTime undoes this with trunc and fabs.
  return days >= 0 ? static_cast<double>(days) + timeOfDay : static_cast<double>(days) - timeOfDay;
}

struct Split {
  qint64 Days = 0;
  qint64 Milliseconds = 0;
};

// The day and the millisecond of that day; raises for values outside the years 1 to 9999.
Split SplitDateTime(double dateTime) {
  // 01.01.0001 and 31.12.9999 as day counts.
  if (!(dateTime > -693594.0 && dateTime < 2958466.0))
    throw LibraryError(QStringLiteral("Invalid date value"));
  Split split;
  // The value is finite and in range by now, since NaN fails the test above as well. Truncation
  // goes toward zero, so -1.25 gives day -1 and a quarter of a day.
  split.Days = static_cast<qint64>(std::trunc(dateTime));
  split.Milliseconds =
      std::llround(std::fabs(dateTime - static_cast<double>(split.Days)) * MsPerDay);
  // Rounding can reach a full day; the time is then held at the last millisecond instead of moving
  // to the next date.
  if (split.Milliseconds >= MsPerDay) split.Milliseconds = MsPerDay - 1;
  return split;
}

QDate DayToDate(qint64 days) { return QDate::fromJulianDay(days + DayZeroJulian); }

double DateToDay(const QDate& date) {
  return static_cast<double>(date.toJulianDay() - DayZeroJulian);
}

// The numbers of `text` split at any of `separators`; nothing when a piece is not all digits.
std::optional<std::vector<int>> Numbers(QStringView text, QStringView separators) {
  std::vector<int> numbers;
  std::vector<int> widths;
  qsizetype start = 0;
  // Runs one step past the end so that the last piece is closed like the others.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !separators.contains(text[i])) continue;
    const QStringView piece = text.mid(start, i - start);
    // An empty piece means a leading, trailing or doubled separator. The limit of four digits also
    // keeps the sum below from overflowing.
    if (piece.isEmpty() || piece.size() > 4) return std::nullopt;
    int value = 0;
    for (QChar c : piece) {
      if (c.unicode() < u'0' || c.unicode() > u'9') return std::nullopt;
      value = value * 10 + (c.unicode() - u'0');
    }
    numbers.push_back(value);
    start = i + 1;
  }
  return numbers;
}

int FullYear(int year, qsizetype digits) {
  // The written width decides, not the value: "49" is 2049 and "50" is 1950, but "0050" remains
  // the year 50.
  if (digits > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

// The order of day, month and year in the locale's short date format, as the letters 'd', 'm', 'y'.
QString DateOrder(const FormatSettings& settings) {
  // Keeps the first occurrence of each letter, so "yyyy-mm-dd" gives "ymd". A format that lacks
  // one of the three falls back to day first.
  QString order;
  for (QChar c : settings.ShortDateFormat.toLower()) {
    if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c)) order += c;
  }
  return order.size() == 3 ? order : QStringLiteral("dmy");
}

std::optional<double> ParseDate(QStringView text, const FormatSettings& settings) {
  text = text.trimmed();
  // Piece widths matter for the year; find them from the text itself.
  QString separators = QStringLiteral(".-/") + settings.DateSeparator;
  const auto numbers = Numbers(text, separators);
  if (!numbers || numbers->size() < 2 || numbers->size() > 3) return std::nullopt;
  qsizetype firstWidth = 0;
  while (firstWidth < text.size() && !separators.contains(text[firstWidth])) ++firstWidth;
  qsizetype lastWidth = 0;
  while (lastWidth < text.size() && !separators.contains(text[text.size() - 1 - lastWidth]))
    ++lastWidth;
  // A date written without a year gets the current one.
  int year = QDate::currentDate().year();
  int month = 0;
  int day = 0;
  const auto& n = *numbers;
  // Four digits in front mean year, month, day in any locale. With two numbers this branch is not
  // taken, so "2024-03" fails as a day or month out of range.
  if (n.size() == 3 && firstWidth == 4) {
    year = n[0];
    month = n[1];
    day = n[2];
  } else {
    // Dotted dates are day first wherever they are written; others follow the locale.
    QString order = text.contains(u'.') ? QStringLiteral("dmy") : DateOrder(settings);
    // Dropping the year leaves the locale's order of the other two: with "mdy", "3/5" is March 5.
    if (n.size() == 2) order.remove(u'y');
    for (size_t i = 0; i < n.size(); ++i) {
      switch (order[i].unicode()) {
        case u'd': day = n[i]; break;
        case u'm': month = n[i]; break;
        default: year = FullYear(n[i], i + 1 == n.size() ? lastWidth : firstWidth);
      }
    }
  }
  const QDate date(year, month, day);
  // The day and month have not been checked until here; isValid refuses dates such as 31.02.
  if (!date.isValid() || year < 1 || year > 9999) return std::nullopt;
  return DateToDay(date);
}

std::optional<double> ParseTime(QStringView text, const FormatSettings& settings) {
  text = text.trimmed();
  int pmShift = -1;  // -1: 24-hour clock; 0: AM; 12: PM
  const auto stripSuffix = [&](const QString& suffix, int shift) {
    if (!suffix.isEmpty() && text.endsWith(suffix, Qt::CaseInsensitive)) {
      text = text.chopped(suffix.size()).trimmed();
      pmShift = shift;
      return true;
    }
    return false;
  };
  // The locale's own markers are tried before the English ones, and the chain stops at the first
  // match so that one suffix at most is removed.
  if (!stripSuffix(settings.TimePMString, 12) && !stripSuffix(settings.TimeAMString, 0) &&
      !stripSuffix(QStringLiteral("PM"), 12))
    stripSuffix(QStringLiteral("AM"), 0);
  int milliseconds = 0;
  const qsizetype dot = text.indexOf(u'.');
  // A dot starts a fraction only after two colons, because otherwise it may be the locale's time
  // separator.
  if (dot >= 0 && text.count(u':') == 2) {
    const QStringView fraction = text.mid(dot + 1);
    if (fraction.isEmpty() || fraction.size() > 3) return std::nullopt;
    bool ok = false;
    milliseconds = fraction.toInt(&ok);
    if (!ok) return std::nullopt;
    // Scales by the missing digits: ".5" becomes 500 milliseconds and ".25" becomes 250.
    for (qsizetype i = fraction.size(); i < 3; ++i) milliseconds *= 10;
    text = text.left(dot);
  }
  const auto numbers = Numbers(text, QString(u':') + settings.TimeSeparator);
  if (!numbers || numbers->size() < 2 || numbers->size() > 3) return std::nullopt;
  int hour = (*numbers)[0];
  if (pmShift >= 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 1 PM is 13.
    hour = hour % 12 + pmShift;
  }
  const int minute = (*numbers)[1];
  const int second = numbers->size() == 3 ? (*numbers)[2] : 0;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + milliseconds) / MsPerDay;
}

// Tries the whole text as a date, then a date and a time split at the first "T" or else the first
// space, then a time alone. "10:30 PM" also splits at its space, but "10:30" is no date, so the
// last attempt reads it.
std::optional<double> ParseDateTime(QStringView text, const FormatSettings& settings) {
  text = text.trimmed();
  if (const auto date = ParseDate(text, settings)) return date;
  qsizetype split = text.indexOf(u'T');
  if (split < 0) split = text.indexOf(u' ');
  if (split > 0) {
    const auto date = ParseDate(text.left(split), settings);
    const auto time = ParseTime(text.mid(split + 1), settings);
    if (date && time) return Combine(static_cast<qint64>(*date), *time);
  }
  return ParseTime(text, settings);
}

}  // namespace

double EncodeDate(int year, int month, int day) {
  const QDate date(year, month, day);
  if (year < 1 || year > 9999 || !date.isValid())
    throw LibraryError(QStringLiteral("Invalid argument to date encode"));
  return DateToDay(date);
}

double EncodeTime(int hour, int minute, int second, int milliSecond) {
  // Hour 24 and second 60 are refused, which keeps the result below one day.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      milliSecond < 0 || milliSecond > 999)
    throw LibraryError(QStringLiteral("Invalid argument to time encode"));
  return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + milliSecond) / MsPerDay;
}

DateParts DecodeDate(double dateTime) {
  const QDate date = DayToDate(SplitDateTime(dateTime).Days);
  return {date.year(), date.month(), date.day()};
}

TimeParts DecodeTime(double dateTime) {
  const qint64 ms = SplitDateTime(dateTime).Milliseconds;
  // Each unit is divided out and then reduced: 45296789 ms gives 12, 34, 56 and 789.
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

double IncMonth(double dateTime, int months) {
  const Split split = SplitDateTime(dateTime);
  const QDate date = DayToDate(split.Days);
  // Counts months from year 0 in 64 bits, so a large step cannot overflow. 31.01.2023 plus 1 gives
  // 24277, which divides back into year 2023, month 2.
  const qint64 monthIndex = qint64(date.year()) * 12 + (date.month() - 1) + months;
  const int year = static_cast<int>(monthIndex / 12);
  const int month = static_cast<int>(monthIndex % 12) + 1;
  // An index below 12 lies before year 1; refusing it also discards the negative remainders a
  // large step back would give.
  if (monthIndex < 12 || year > 9999) throw LibraryError(QStringLiteral("Invalid date value"));
  // The day is cut to the length of the new month, so 31.01.2023 plus one month is 28.02.2023.
  const int day = std::min(date.day(), QDate(year, month, 1).daysInMonth());
  return Combine(static_cast<qint64>(DateToDay(QDate(year, month, day))),
                 static_cast<double>(split.Milliseconds) / MsPerDay);
}

int DayOfWeek(double dateTime) {
  // QDate counts Monday 1 to Sunday 7.
  return DayToDate(SplitDateTime(dateTime).Days).dayOfWeek() % 7 + 1;
}

double Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }

double Date() { return DateToDay(QDate::currentDate()); }

// Has no day part, so the result lies below 1.
double Time() { return QTime(0, 0).msecsTo(QTime::currentTime()) / double(MsPerDay); }

QString DateToStr(double dateTime, const FormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, dateTime, settings);
}

QString TimeToStr(double dateTime, const FormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, dateTime, settings);
}

QString DateTimeToStr(double dateTime, const FormatSettings& settings) {
  return FormatDateTime(QStringLiteral("c"), dateTime, settings);
}

double StrToDate(const QString& text, const FormatSettings& settings) {
  if (const auto value = ParseDate(text, settings)) return *value;
  throw LibraryError(QStringLiteral("'%1' is not a valid date").arg(text));
}

double StrToTime(const QString& text, const FormatSettings& settings) {
  if (const auto value = ParseTime(text, settings)) return *value;
  throw LibraryError(QStringLiteral("'%1' is not a valid time").arg(text));
}

double StrToDateTime(const QString& text, const FormatSettings& settings) {
  if (const auto value = ParseDateTime(text, settings)) return *value;
  throw LibraryError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

bool ValidDate(const QString& text, const FormatSettings& settings) {
  // Accepts just what StrToDateTime accepts, so a time without a date also counts as valid.
  return ParseDateTime(text, settings).has_value();
}

QDateTime DateTimeToQDateTime(double dateTime) {
  const Split split = SplitDateTime(dateTime);
  return QDateTime(DayToDate(split.Days),
                   QTime::fromMSecsSinceStartOfDay(static_cast<int>(split.Milliseconds)));
}

double QDateTimeToDateTime(const QDateTime& value) {
  const qint64 days = value.date().toJulianDay() - DayZeroJulian;
  return Combine(days, value.time().msecsSinceStartOfDay() / double(MsPerDay));
}

// Text goes through the parser and may raise LibraryError. Other types are taken as a day count
// already; an empty variant converts to 0, which is 30.12.1899.
double DateTimeFromVariant(const QVariant& value, const FormatSettings& settings) {
  switch (value.typeId()) {
    case QMetaType::QDateTime: return QDateTimeToDateTime(value.toDateTime());
    case QMetaType::QDate: return DateToDay(value.toDate());
    case QMetaType::QTime: return value.toTime().msecsSinceStartOfDay() / double(MsPerDay);
    case QMetaType::QString: return StrToDateTime(value.toString(), settings);
    default: return value.toDouble();
  }
}

}  // namespace zarvel::script::lib
