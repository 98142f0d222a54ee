#pragma once

#include "kit/script/library/format_settings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace zarvel::script::lib {

// Dates and times as templates store them: a double counting days from 30.12.1899, the time of
// day as its fraction. Before that day the whole part counts back and the fraction still counts
// forward from midnight (-1.25 is 29.12.1899 06:00). Years run from 1 to 9999.

struct DateParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

struct TimeParts {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int MilliSecond = 0;
};

// Raises LibraryError "Invalid argument to date encode" for a date that does not exist.
double EncodeDate(int year, int month, int day);
// Raises LibraryError "Invalid argument to time encode" outside 0:00:00.000 to 23:59:59.999.
double EncodeTime(int hour, int minute, int second, int milliSecond);
// Raises LibraryError "Invalid date value" for a value outside the years 1 to 9999 or NaN.
DateParts DecodeDate(double dateTime);
// The time of day to the nearest millisecond (23:59:59.9996 counts as 23:59:59.999).
TimeParts DecodeTime(double dateTime);
// The same day and time `months` later (or earlier); a day past the end of the target month
// becomes its last day (31.01 plus one month is 28.02 or 29.02).
double IncMonth(double dateTime, int months = 1);
// Sunday is 1, Saturday 7.
int DayOfWeek(double dateTime);
// Local time now, today at midnight, and the time of day of now as a fraction.
double Now();
double Date();
double Time();

// The date by the locale's short date format ("14.12.2026").
QString DateToStr(double dateTime, const FormatSettings& settings = FormatSettings::Default());
// The time by the locale's long time format ("09:05:00").
QString TimeToStr(double dateTime, const FormatSettings& settings = FormatSettings::Default());
// Date and time; the time is left out at exactly midnight.
QString DateTimeToStr(double dateTime, const FormatSettings& settings = FormatSettings::Default());

// A date as "dd.mm.yyyy", "yyyy-mm-dd" or in the locale's order with its separator ("12/14/2026"
// in the United States); two-digit years 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999; a
// day and month alone are in the current year. Raises LibraryError "'x' is not a valid date".
double StrToDate(const QString& text, const FormatSettings& settings = FormatSettings::Default());
// "h:mm", "h:mm:ss" or "h:mm:ss.zzz" with an optional AM/PM. Raises "'x' is not a valid time".
double StrToTime(const QString& text, const FormatSettings& settings = FormatSettings::Default());
// A date, a date and a time (space or "T" between), or a time alone. Raises "'x' is not a valid
// date and time".
double StrToDateTime(const QString& text,
                     const FormatSettings& settings = FormatSettings::Default());
// Whether StrToDateTime accepts the text.
bool ValidDate(const QString& text, const FormatSettings& settings = FormatSettings::Default());

// Between the day count and Qt's types (local time, no time zone arithmetic).
QDateTime DateTimeToQDateTime(double dateTime);
double QDateTimeToDateTime(const QDateTime& value);
// A variant as a day count: QDateTime, QDate, QTime, a number as it is, a text by StrToDateTime.
double DateTimeFromVariant(const QVariant& value,
                           const FormatSettings& settings = FormatSettings::Default());

}  // namespace zarvel::script::lib
