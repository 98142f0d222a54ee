/*
 * Checks how a date and time value becomes text. The value counts days from 30 December 1899 and
 * its fraction is the time of day; a pattern and a locale's settings decide the output, with the
 * settings supplying separators, names and the patterns behind shorthands such as c or ddddd. The
 * settings are built from Qt's locale formats, so the later tests cover the translation of Qt's
 * pattern letters and the way the default settings follow the process-wide locale.
 */
#include "kit/script/library/format_date_time.h"
#include "kit/script/library/date_functions.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

namespace zarvel::script::lib {
namespace {

using testing::English;
using testing::Russian;

// Monday 14 December 2026, 18:05:07.009.
const double Moment = 46370 + (18 * 3600000.0 + 5 * 60000.0 + 7 * 1000.0 + 9) / 86400000.0;
// Sunday 3 January 2027, 09:00.
const double Morning = 46390 + 9 / 24.0;

TEST(FormatDateTimeTest, NumbersOfDateAndTime) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  // A negative value still counts its time forwards: -1.25 is day -1, 29.12.1899, at 0.25 of a
  // day, 06:00. With c the time is left out at midnight, so 46370.0 shows just the date, while h
  // with AM/PM shows that same midnight as 12.
  const Case cases[] = {
      {"d.m.yy", Morning, "3.1.27"},
      {"dd.mm.yyyy", Morning, "03.01.2027"},
      {"yyyy-mm-dd", Moment, "2026-12-14"},
      {"h:n:s", Morning, "9:0:0"},
      {"hh:nn:ss.zzz", Moment, "18:05:07.009"},
      {"z", Moment, "9"},
      {"hh:mm", Moment, "18:05"},              // m right after an hour is minutes
      {"hh:mm dd/mm", Moment, "18:05 14.12"},  // and a month again after that
      {"h:nn am/pm", Moment, "6:05 pm"},
      {"h:nn AM/PM", Morning, "9:00 AM"},
      {"hh a/p", Moment, "06 p"},
      {"h AM/PM", 46370.0, "12 AM"},
      {"DD.MM.YYYY", Moment, "14.12.2026"},  // letters ignore case
      {"'Дата:' dd \"mm\"", Moment, "Дата: 14 mm"},
      {"dd/mm/yyyy", Moment, "14.12.2026"},  // "/" is the locale's date separator
      {"c", Moment, "14.12.2026 18:05:07"},
      {"c", 46370.0, "14.12.2026"},
      {"", Moment, "14.12.2026 18:05:07"},
      {"ddddd", Moment, "14.12.2026"},
      {"t", Moment, "18:05"},
      {"tt", Moment, "18:05:07"},
      {"dd.mm.yyyy", -1.25, "29.12.1899"},
      {"hh:nn", -1.25, "06:00"},
      {"[x]", Moment, "[x]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTime(c.pattern, c.value, Russian()), c.expected) << c.pattern;
}

TEST(FormatDateTimeTest, NamesInRussianTakeTheirFormAfterADayNumber) {
  // The day number in the pattern selects the genitive month name; without one, as in the next
  // check, the nominative is used.
  EXPECT_EQ(FormatDateTime("d mmmm yyyy", Moment, Russian()), "14 декабря 2026");
  EXPECT_EQ(FormatDateTime("mmmm yyyy", Moment, Russian()), "декабрь 2026");
  EXPECT_EQ(FormatDateTime("dddd", Moment, Russian()), "понедельник");
  EXPECT_EQ(FormatDateTime("ddd", Morning, Russian()), "вс");
  EXPECT_EQ(FormatDateTime("dddddd", Moment, Russian()), "понедельник, 14 декабря 2026 г.");
}

TEST(FormatDateTimeTest, NamesAndFormatsInEnglish) {
  EXPECT_EQ(FormatDateTime("dddd, mmmm d, yyyy", Moment, English()), "Monday, December 14, 2026");
  EXPECT_EQ(FormatDateTime("ddd mmm", Morning, English()), "Sun Jan");
  // The shorthand takes both its order and its clock from the settings: month first and twelve
  // hours here, day first and 24 hours in Russian.
  EXPECT_EQ(FormatDateTime("c", Moment, English()), "12/14/2026 6:05:07 PM");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", Moment, English()), "14/12/2026");
  EXPECT_EQ(FormatDateTime("h:nn ampm", Morning, English()), "9:00 AM");
}

TEST(FormatDateTimeTest, ValuesOutsideTheCalendarRaise) {
  // A finite number can still lie far beyond any calendar date, and it must raise rather than give
  // a made-up day.
  EXPECT_THROW(FormatDateTime("dd.mm.yyyy", 1e12, Russian()), LibraryError);
}

TEST(FormatSettingsTest, LocaleFormatsAreTranslatedToDateTimePatterns) {
  // Qt tells months (MM) from minutes (mm) by case, but these patterns ignore case, so minutes
  // have to become n.
  EXPECT_EQ(DateTimeFormatFromQt("dd.MM.yyyy"), "dd.mm.yyyy");
  EXPECT_EQ(DateTimeFormatFromQt("HH:mm:ss"), "hh:nn:ss");
  // The time zone mark t has no counterpart and is dropped together with the blank before it.
  EXPECT_EQ(DateTimeFormatFromQt("h:mm:ss AP t"), "h:nn:ss ampm");
  EXPECT_EQ(DateTimeFormatFromQt("d MMMM yyyy 'г.'"), "d mmmm yyyy \"г.\"");
  // Qt writes an apostrophe inside quoted text as two; the result holds one, which double quotes
  // can carry unescaped.
  EXPECT_EQ(DateTimeFormatFromQt("d 'o''clock'"), "d \"o'clock\"");
  EXPECT_EQ(Russian().ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(English().ShortDateFormat, "m/d/yyyy");
  EXPECT_EQ(Russian().DecimalSeparator, ",");
  EXPECT_EQ(English().ThousandSeparator, ",");
}

TEST(FormatSettingsTest, DefaultFollowsTheDefaultLocale) {
  // A default-constructed QLocale is a copy of the current default, kept so that later tests get
  // it back.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QString russianSeparator = FormatSettings::Default().DecimalSeparator;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The second call must see the new locale, so the first result may not be cached. Both texts are
  // compared after the restore.
  const QString englishSeparator = FormatSettings::Default().DecimalSeparator;
  QLocale::setDefault(saved);
  EXPECT_EQ(russianSeparator, ",");
  EXPECT_EQ(englishSeparator, ".");
}

}  // namespace
}  // namespace zarvel::script::lib
