/*
 * Writes a date and time by walking a pattern of letter runs and appending to one output string.
 * FormatDateTime decodes the value once in a DateTimeWriter and calls Write, which scans the
 * pattern ahead and then handles it run by run. Letters that stand for a locale format go back
 * into Write through WriteNested, with the same output string but a scan of their own.
 */
#include "kit/script/library/format_date_time.h"

#include "kit/script/library/date_functions.h"

namespace zarvel::script::lib {

namespace {

// Folds just A to Z, so pattern letters match in either case and other characters compare as they
// are.
char16_t Lower(QChar c) {
  const char16_t u = c.unicode();
  return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
}

// Counts equal characters from `at`, ignoring ASCII case: "dDd-" gives 3. The result is at least 1
// for an `at` inside the pattern, which keeps the loops below moving.
qsizetype RunOf(const QString& pattern, qsizetype at) {
  qsizetype end = at;
  while (end < pattern.size() && Lower(pattern[end]) == Lower(pattern[at])) ++end;
  return end - at;
}

bool StartsWithNoCase(const QString& pattern, qsizetype at, QStringView word) {
  return QStringView(pattern).mid(at).startsWith(word, Qt::CaseInsensitive);
}

// What a pattern holds outside its quoted texts that changes how other letters read.
struct PatternTraits {
  bool TwelveHour = false;    // an am/pm, a/p or ampm
  bool HasDayNumber = false;  // d or dd: month names take their form after a day
};

// Has to see the whole pattern before anything is written, because the deciding letters can come
// later: in "h:nn am/pm" the hour is written before the am/pm is reached.
PatternTraits Scan(const QString& pattern) {
  PatternTraits traits;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    if (c == u'\'' || c == u'"') {
      const qsizetype close = pattern.indexOf(c, i + 1);
      i = close < 0 ? pattern.size() : close + 1;
      continue;
    }
    const qsizetype run = RunOf(pattern, i);
    if (Lower(c) == u'd' && run <= 2) traits.HasDayNumber = true;
    if (Lower(c) == u'a' &&
        (StartsWithNoCase(pattern, i, u"am/pm") || StartsWithNoCase(pattern, i, u"a/p") ||
         StartsWithNoCase(pattern, i, u"ampm")))
      traits.TwelveHour = true;
    i += run;
  }
  return traits;
}

QString Padded(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

class DateTimeWriter {
public:
  // DecodeDate raises LibraryError for a value outside the years 1 to 9999, so such a value fails
  // here before any text is written. `settings` is held by reference and must outlive the writer.
  DateTimeWriter(double dateTime, const FormatSettings& settings)
      : FSettings(settings),
        FDate(DecodeDate(dateTime)),
        FTime(DecodeTime(dateTime)),
        FDayOfWeek(DayOfWeek(dateTime)) {}

  void Write(const QString& pattern, int depth) {
    const PatternTraits traits = Scan(pattern);
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
      const QChar c = pattern[i];
      if (c == u'\'' || c == u'"') {
        const qsizetype close = pattern.indexOf(c, i + 1);
        const qsizetype end = close < 0 ? pattern.size() : close;
        FOut += QStringView(pattern).mid(i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      qsizetype run = RunOf(pattern, i);
      switch (Lower(c)) {
        case u'c':
          run = 1;
          WriteNested(FSettings.ShortDateFormat, depth);
          if (FTime.Hour || FTime.Minute || FTime.Second || FTime.MilliSecond) {
            FOut += u' ';
            WriteNested(FSettings.LongTimeFormat, depth);
          }
          break;
        case u'd':
          // A longer run is cut here and the rest is read as a new run: seven d's are a run of six
          // and then a single d.
          run = std::min<qsizetype>(run, 6);
          WriteDay(static_cast<int>(run), depth);
          afterHour = false;
          break;
        case u'm':
          run = std::min<qsizetype>(run, 4);
          // An m run of one or two after an hour means minutes: in "hh:mm dd.mm" the first mm is
          // minutes and the second, after dd, is the month. Separators do not clear the flag.
          if (afterHour && run <= 2) {
            FOut += run == 1 ? QString::number(FTime.Minute) : Padded(FTime.Minute, 2);
          } else {
            WriteMonth(static_cast<int>(run), traits.HasDayNumber);
          }
          afterHour = false;
          break;
        case u'y':
          // Year runs are not cut, so three or more y's write one four-digit year; for 2026, yy
          // gives 26.
          FOut += run <= 2 ? Padded(FDate.Year % 100, 2) : Padded(FDate.Year, 4);
          afterHour = false;
          break;
        case u'h': {
          run = std::min<qsizetype>(run, 2);
          int hour = FTime.Hour;
          if (traits.TwelveHour) {
            // 0 becomes 12, 12 stays 12 and 13 becomes 1.
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          FOut += run == 1 ? QString::number(hour) : Padded(hour, 2);
          afterHour = true;
          break;
        }
        case u'n':
          run = std::min<qsizetype>(run, 2);
          FOut += run == 1 ? QString::number(FTime.Minute) : Padded(FTime.Minute, 2);
          break;
        case u's':
          run = std::min<qsizetype>(run, 2);
          FOut += run == 1 ? QString::number(FTime.Second) : Padded(FTime.Second, 2);
          break;
        case u'z':
          run = std::min<qsizetype>(run, 3);
          FOut += run < 3 ? QString::number(FTime.MilliSecond) : Padded(FTime.MilliSecond, 3);
          break;
        case u't':
          run = std::min<qsizetype>(run, 2);
          WriteNested(run == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth);
          break;
        case u'a': run = WriteAmPm(pattern, i); break;
        case u'/':
          run = 1;
          FOut += FSettings.DateSeparator;
          break;
        case u':':
          run = 1;
          FOut += FSettings.TimeSeparator;
          break;
        default: FOut += QStringView(pattern).mid(i, run);
      }
      i += run;
    }
  }

  QString Result() const { return FOut; }

private:
  // The locale's own formats are written by the same rules; a format naming itself ("c" inside
  // the short date format) stops after a few levels instead of recursing for ever.
  void WriteNested(const QString& pattern, int depth) {
    // The top pattern is depth 0, so text is written down to depth 3 and a deeper reference adds
    // nothing.
    if (depth < 3) Write(pattern, depth + 1);
  }

  void WriteDay(int run, int depth) {
    switch (run) {
      case 1: FOut += QString::number(FDate.Day); break;
      case 2: FOut += Padded(FDate.Day, 2); break;
      // DayOfWeek counts Sunday as 1, so the name lists must begin with Sunday.
      case 3: FOut += FSettings.ShortDayNames.value(FDayOfWeek - 1); break;
      case 4: FOut += FSettings.LongDayNames.value(FDayOfWeek - 1); break;
      case 5: WriteNested(FSettings.ShortDateFormat, depth); break;
      default: WriteNested(FSettings.LongDateFormat, depth);
    }
  }

  void WriteMonth(int run, bool afterDay) {
    switch (run) {
      case 1: FOut += QString::number(FDate.Month); break;
      case 2: FOut += Padded(FDate.Month, 2); break;
      case 3:
        FOut += (afterDay ? FSettings.ShortMonthNamesAfterDay : FSettings.ShortMonthNames)
                    .value(FDate.Month - 1);
        break;
      default:
        FOut += (afterDay ? FSettings.LongMonthNamesAfterDay : FSettings.LongMonthNames)
                    .value(FDate.Month - 1);
    }
  }

  // Writes the am/pm form at `at` and returns its length, or writes the lone letter.
  qsizetype WriteAmPm(const QString& pattern, qsizetype at) {
    const bool pm = FTime.Hour >= 12;
    if (StartsWithNoCase(pattern, at, u"am/pm")) {
      // Copies the letters from the pattern, so they keep its case: at 15:00 "AM/PM" gives PM and
      // "am/pm" gives pm. The 3 steps over "am/".
      const QStringView written = QStringView(pattern).mid(at + (pm ? 3 : 0), 2);
      FOut += written;
      return 5;
    }
    if (StartsWithNoCase(pattern, at, u"a/p")) {
      FOut += pattern[at + (pm ? 2 : 0)];
      return 3;
    }
    if (StartsWithNoCase(pattern, at, u"ampm")) {
      FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
      return 4;
    }
    FOut += pattern[at];
    return 1;
  }

  const FormatSettings& FSettings;
  DateParts FDate;
  TimeParts FTime;
  int FDayOfWeek;
  QString FOut;
};

}  // namespace

// An empty pattern is read as "c": the short date, followed by the long time unless the time is
// exactly midnight.
QString FormatDateTime(const QString& pattern, double dateTime, const FormatSettings& settings) {
  DateTimeWriter writer(dateTime, settings);
  writer.Write(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
  return writer.Result();
}

}  // namespace zarvel::script::lib
