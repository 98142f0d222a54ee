/*
 * Checks the conversions between calendar dates, clock times, texts and one double that holds them
 * all: whole days from 30 December 1899, with the time of day as the fraction. EncodeDate and
 * EncodeTime are first pinned to literal numbers, then build the expected values of later tests,
 * so a change in them shows up in many places at once. Impossible input has to raise LibraryError
 * instead of being adjusted; IncMonth, which shortens the day to fit the month, is the exception.
 */
#include "kit/script/library/date_functions.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

#include <QDate>

namespace zarvel::script::lib {
namespace {

using testing::English;
using testing::Russian;

TEST(DateFunctionsTest, DayCountsStartOn30December1899AndCountBackBeforeIt) {
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_DOUBLE_EQ(EncodeDate(2026, 12, 14), 46370);
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 29), -1);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // Before day 0 the fraction still counts forward from midnight.
  const double early = -1.25;
  // The whole part, -1, names 29 December, and the size of the fraction, 0.25, is 6:00. Rounding
  // down instead would give day -2, the 28th, and 0.75, which is 18:00.
  EXPECT_EQ(DecodeDate(early).Day, 29);
  EXPECT_EQ(DecodeTime(early).Hour, 6);
  // The last millisecond of a leap day: the double holds the fraction only approximately, so
  // cutting it off could yield 998, and rounding to whole seconds would move it into 1 March.
  const DateParts parts = DecodeDate(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(parts.Year, 2024);
  EXPECT_EQ(parts.Month, 2);
  EXPECT_EQ(parts.Day, 29);
  const TimeParts time = DecodeTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(time.Hour, 23);
  EXPECT_EQ(time.Minute, 59);
  EXPECT_EQ(time.Second, 59);
  EXPECT_EQ(time.MilliSecond, 999);
}

TEST(DateFunctionsTest, ImpossibleDatesAndTimesRaise) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), LibraryError);
  EXPECT_THROW(EncodeDate(2024, 13, 1), LibraryError);
  EXPECT_THROW(EncodeDate(0, 1, 1), LibraryError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), LibraryError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), LibraryError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), LibraryError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), LibraryError);
  EXPECT_THROW(DecodeDate(1e10), LibraryError);
  // NaN compares false with both ends of a range, so a check for too small or too large would let
  // it through.
  EXPECT_THROW(DecodeDate(std::nan("")), LibraryError);
  // EXPECT_THROW looks at the type alone, so the call is repeated to read the message.
  try {
    EncodeDate(2023, 2, 29);
  } catch (const LibraryError& error) {
    EXPECT_EQ(error.Message(), "Invalid argument to date encode");
  }
}

TEST(DateFunctionsTest, IncMonthClampsToTheLastDayAndKeepsTheTime) {
  struct Case {
    QDate from;
    int months;
    QDate expected;
  };
  // A day the target month lacks becomes its last day: 31 January plus 1 gives 28 February in 2023
  // and 29 February in 2024. Thirteen months back from January 2024 crosses two year ends, to
  // December 2022.
  const Case cases[] = {
      {{2023, 1, 31}, 1, {2023, 2, 28}},  {{2024, 1, 31}, 1, {2024, 2, 29}},
      {{2024, 3, 31}, -1, {2024, 2, 29}}, {{2024, 5, 31}, 1, {2024, 6, 30}},
      {{2024, 11, 15}, 2, {2025, 1, 15}}, {{2024, 1, 15}, -13, {2022, 12, 15}},
      {{2024, 2, 29}, 12, {2025, 2, 28}}, {{2024, 8, 31}, 0, {2024, 8, 31}},
  };
  for (const Case& c : cases) {
    const double from = EncodeDate(c.from.year(), c.from.month(), c.from.day()) + 0.75;
    const double to = IncMonth(from, c.months);
    const DateParts parts = DecodeDate(to);
    EXPECT_EQ(QDate(parts.Year, parts.Month, parts.Day), c.expected)
        << c.from.toString().toStdString();
    EXPECT_EQ(DecodeTime(to).Hour, 18);
  }
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), LibraryError);
}

TEST(DateFunctionsTest, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 19)), 7);  // Saturday
  // Day 0 was a Saturday, so day -1 is a Friday; rounding -1.25 down would give Thursday, 5.
  EXPECT_EQ(DayOfWeek(-1.25), 6);                     // Friday 29.12.1899
}

TEST(DateFunctionsTest, StrToDateReadsDottedIsoAndTheLocalesOrder) {
  const double day = EncodeDate(2026, 12, 14);
  const int thisYear = QDate::currentDate().year();
  struct Case {
    const char* text;
    const FormatSettings& settings;
    double expected;
  };
  // Two-digit years split between 49, read as 2049, and 50, read as 1950. A text without a year
  // takes the current one, hence thisYear.
  const Case cases[] = {
      {"14.12.2026", Russian(), day},
      {"14.12.2026", English(), day},  // dotted dates are day first everywhere
      {"2026-12-14", English(), day},
      {"2026-12-14", Russian(), day},
      {"12/14/2026", English(), day},
      {"1.2.2026", Russian(), EncodeDate(2026, 2, 1)},
      {"14.12.26", Russian(), day},
      {"01.01.49", Russian(), EncodeDate(2049, 1, 1)},
      {"01.01.50", Russian(), EncodeDate(1950, 1, 1)},
      {" 14.12.2026 ", Russian(), day},
      {"14.12", Russian(), EncodeDate(thisYear, 12, 14)},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToDate(c.text, c.settings), c.expected) << c.text;
  for (const char* bad : {"", "abc", "32.01.2026", "29.02.2023", "1.2.3.4", "14.12.2026x"}) {
    EXPECT_FALSE(ValidDate(bad, Russian())) << bad;
    try {
      StrToDate(bad, Russian());
      ADD_FAILURE() << bad;
    } catch (const LibraryError& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("'%1' is not a valid date").arg(bad));
    }
  }
}

TEST(DateFunctionsTest, StrToDateTimeAndStrToTimeReadTimesWithAndWithoutDates) {
  const double day = EncodeDate(2026, 12, 14);
  EXPECT_DOUBLE_EQ(StrToDateTime("14.12.2026 18:30", Russian()), day + EncodeTime(18, 30, 0, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime("2026-12-14T18:30:15", Russian()),
                   day + EncodeTime(18, 30, 15, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime("12/14/2026 6:30 PM", English()), day + EncodeTime(18, 30, 0, 0));
  // The digit after the point is a fraction of a second, so .5 is 500 milliseconds, not 5.
  EXPECT_DOUBLE_EQ(StrToTime("12:00:01.5", Russian()), EncodeTime(12, 0, 1, 500));
  EXPECT_DOUBLE_EQ(StrToTime("12:15 AM", English()), EncodeTime(0, 15, 0, 0));
  // Without a date the day part stays 0, so the result is the bare fraction.
  EXPECT_DOUBLE_EQ(StrToDateTime("9:05", Russian()), EncodeTime(9, 5, 0, 0));
  EXPECT_TRUE(ValidDate("14.12.2026 18:30", Russian()));
  for (const char* bad : {"25:00", "12:60", "13:00 PM", "12", "1:2:3:4"})
    EXPECT_THROW(StrToTime(bad, Russian()), LibraryError) << bad;
  EXPECT_THROW(StrToDateTime("14.12.2026 25:00", Russian()), LibraryError);
}

TEST(DateFunctionsTest, DateTextsFollowTheLocale) {
  const double moment = EncodeDate(2026, 12, 14) + EncodeTime(18, 5, 7, 0);
  EXPECT_EQ(DateToStr(moment, Russian()), "14.12.2026");
  EXPECT_EQ(TimeToStr(moment, Russian()), "18:05:07");
  EXPECT_EQ(DateTimeToStr(moment, Russian()), "14.12.2026 18:05:07");
  // A value with no fraction prints as the date alone, without 00:00:00.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 12, 14), Russian()), "14.12.2026");
  EXPECT_EQ(DateToStr(moment, English()), "12/14/2026");
  EXPECT_EQ(TimeToStr(moment, English()), "6:05:07 PM");
}

TEST(DateFunctionsTest, QtDateTimesConvertBothWays) {
  const QDateTime moment(QDate(2026, 12, 14), QTime(18, 5, 7, 250));
  const double days = QDateTimeToDateTime(moment);
  // The comparison is exact, so the way back must land on the same millisecond although the double
  // only approximates it.
  EXPECT_EQ(DateTimeToQDateTime(days), moment);
  EXPECT_DOUBLE_EQ(DateTimeFromVariant(QVariant(QDate(2026, 12, 14))), 46370);
  EXPECT_DOUBLE_EQ(DateTimeFromVariant(QVariant(2.5)), 2.5);
  EXPECT_DOUBLE_EQ(DateTimeFromVariant(QVariant("2026-12-14"), Russian()), 46370);
  const QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
  EXPECT_DOUBLE_EQ(QDateTimeToDateTime(early), -1.25);
  EXPECT_EQ(DateTimeToQDateTime(-1.25), early);
}

}  // namespace
}  // namespace zarvel::script::lib
