#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace zarvel::script::lib {

// The locale-dependent pieces the text, number and date functions use, read once from a QLocale.
// Date and time formats are in FormatDateTime's notation ("dd.mm.yyyy", "hh:nn:ss"); years in the
// short date format always have four digits, which reports want even where the locale shows two.
struct FormatSettings {
  QString DecimalSeparator;
  QString ThousandSeparator;
  QString DateSeparator;
  QString TimeSeparator;
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  QString TimeAMString;
  QString TimePMString;
  // Month names January first, in the form a month stands on its own ("Декабрь 2026").
  QStringList ShortMonthNames;
  QStringList LongMonthNames;
  // Month names in the form that follows a day number ("14 декабря"); equal to the above in
  // languages without such a form.
  QStringList ShortMonthNamesAfterDay;
  QStringList LongMonthNamesAfterDay;
  // Day names Sunday first.
  QStringList ShortDayNames;
  QStringList LongDayNames;

  static FormatSettings FromLocale(const QLocale& locale);
  // The settings of the default QLocale (the system's unless the program set another); cached per
  // thread and read again when the default locale changes.
  static const FormatSettings& Default();
};

// A QLocale date or time format ("dd.MM.yyyy", "h:mm:ss AP") in FormatDateTime's notation
// ("dd.mm.yyyy", "h:nn:ss am/pm"); time-zone letters are dropped.
QString DateTimeFormatFromQt(const QString& qtFormat);

}  // namespace zarvel::script::lib
