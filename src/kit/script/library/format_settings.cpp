/*
 * Fills FormatSettings from a QLocale and rewrites Qt's date and time patterns in the notation
 * FormatDateTime reads. FromLocale finds the separators in Qt's own patterns and stores the
 * translated ones, so FirstSeparator needs to know only Qt's single quotes. Default serves one
 * copy per thread and rebuilds it when the default locale no longer matches.
 */
#include "kit/script/library/format_settings.h"

namespace zarvel::script::lib {

namespace {

// The first character of `format` outside quotes that is neither a letter nor a space.
QString FirstSeparator(const QString& format, const QString& fallback) {
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    else if (!quoted && !c.isLetter() && !c.isSpace())
      return QString(c);
  }
  return fallback;
}

// `at` must lie inside the text; the result is then at least 1, which keeps the loops that step by
// it moving.
qsizetype RunLength(const QString& text, qsizetype at) {
  qsizetype end = at;
  while (end < text.size() && text[end] == text[at]) ++end;
  return end - at;
}

// Expects a translated pattern. Runs of one or two y grow to four ("dd.mm.yy" becomes
// "dd.mm.yyyy"); longer runs stay.
QString FourDigitYears(const QString& format) {
  QString result;
  for (qsizetype i = 0; i < format.size();) {
    qsizetype run = RunLength(format, i);
    if (format[i] == u'y' && run <= 2)
      result += QStringLiteral("yyyy");
    else
      result += format.mid(i, run);
    i += run;
  }
  return result;
}

}  // namespace

// Works run by run, so "h:mm:ss AP t" becomes "h:nn:ss ampm". Qt tells months (M) from minutes (m)
// by case, but the target notation ignores case, so months become m and minutes n.
QString DateTimeFormatFromQt(const QString& qtFormat) {
  QString result;
  for (qsizetype i = 0; i < qtFormat.size();) {
    const QChar c = qtFormat[i];
    if (c == u'\'') {
      // Qt's quoted text; '' is a quote character.
      qsizetype end = i + 1;
      QString literal;
      while (end < qtFormat.size()) {
        if (qtFormat[end] == u'\'') {
          if (end + 1 < qtFormat.size() && qtFormat[end + 1] == u'\'') {
            literal += u'\'';
            end += 2;
            continue;
          }
          break;
        }
        literal += qtFormat[end++];
      }
      // Literals come out in double quotes so that they can hold a single quote: d 'de' MMMM
      // becomes d "de" mmmm.
      if (literal == u"'")
        result += QStringLiteral("\"'\"");
      else if (!literal.isEmpty())
        result += u'"' + literal + u'"';
      else if (end == i + 1)
        result += QStringLiteral("\"'\"");
      // Steps over the closing quote; after an unclosed literal this passes the end and stops the
      // loop.
      i = end + 1;
      continue;
    }
    const qsizetype run = RunLength(qtFormat, i);
    const QString same = qtFormat.mid(i, run);
    switch (c.unicode()) {
      case u'd':
      case u'y':
      case u's':
      case u'z': result += same; break;
      case u'M': result += same.toLower(); break;
      case u'h':
      case u'H': result += run >= 2 ? QStringLiteral("hh") : QStringLiteral("h"); break;
      case u'm': result += run >= 2 ? QStringLiteral("nn") : QStringLiteral("n"); break;
      case u'A':
      case u'a':
        // The run counts only the A, so this branch steps over an optional P itself and skips the
        // common step below; otherwise the P would come out as quoted text.
        result += QStringLiteral("ampm");
        if (i + 1 < qtFormat.size() && (qtFormat[i + 1] == u'P' || qtFormat[i + 1] == u'p')) ++i;
        i += 1;
        continue;
      case u't':
        // Time zones have no place in the report's formats; the space before them goes too.
        while (result.endsWith(u' ')) result.chop(1);
        break;
      default:
        // A letter that is no item in Qt's pattern has to be quoted, or the target notation could
        // read it as one of its own, as it would an n.
        if (c.isLetter())
          result += u'"' + same + u'"';
        else
          result += same;
    }
    i += run;
  }
  // A time zone at the start leaves the space after it behind: "t H:mm" is " h:nn" before the
  // trim.
  return result.trimmed();
}

FormatSettings FormatSettings::FromLocale(const QLocale& locale) {
  FormatSettings settings;
  settings.DecimalSeparator = locale.decimalPoint();
  settings.ThousandSeparator = locale.groupSeparator();
  const QString qtShortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString qtLongTime = locale.timeFormat(QLocale::LongFormat);
  settings.DateSeparator = FirstSeparator(qtShortDate, QStringLiteral("/"));
  settings.TimeSeparator = FirstSeparator(qtLongTime, QStringLiteral(":"));
  settings.ShortDateFormat = FourDigitYears(DateTimeFormatFromQt(qtShortDate));
  settings.LongDateFormat = DateTimeFormatFromQt(locale.dateFormat(QLocale::LongFormat));
  settings.ShortTimeFormat = DateTimeFormatFromQt(locale.timeFormat(QLocale::ShortFormat));
  settings.LongTimeFormat = DateTimeFormatFromQt(qtLongTime);
  settings.TimeAMString = locale.amText();
  settings.TimePMString = locale.pmText();
  for (int month = 1; month <= 12; ++month) {
    settings.ShortMonthNames << locale.standaloneMonthName(month, QLocale::ShortFormat);
    settings.LongMonthNames << locale.standaloneMonthName(month, QLocale::LongFormat);
    settings.ShortMonthNamesAfterDay << locale.monthName(month, QLocale::ShortFormat);
    settings.LongMonthNamesAfterDay << locale.monthName(month, QLocale::LongFormat);
  }
  // QLocale counts days from Monday (1) to Sunday (7).
  for (int day : {7, 1, 2, 3, 4, 5, 6}) {
    settings.ShortDayNames << locale.dayName(day, QLocale::ShortFormat);
    settings.LongDayNames << locale.dayName(day, QLocale::LongFormat);
  }
  return settings;
}

// The reference points to this thread's copy, and a call after a locale change overwrites that
// copy in place; a caller that must keep the old values has to copy them.
const FormatSettings& FormatSettings::Default() {
  thread_local QLocale cachedLocale = QLocale();
  thread_local FormatSettings cached = FromLocale(cachedLocale);
  const QLocale current;
  if (current != cachedLocale) {
    cachedLocale = current;
    cached = FromLocale(current);
  }
  return cached;
}

}  // namespace zarvel::script::lib
