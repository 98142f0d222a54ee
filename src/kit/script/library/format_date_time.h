#pragma once

#include "kit/script/library/format_settings.h"

#include <QString>

namespace zarvel::script::lib {

// A date-time (days from 30.12.1899) by a pattern; letters ignore case:
//   d dd          day of month (1, 01)        ddd dddd   short and long day name
//   ddddd dddddd  the short and long date format
//   m mm          month (1, 01), or minutes right after an hour
//   mmm mmmm      short and long month name (after a day number in the form languages use
//                 there: "14 декабря", else "Декабрь")
//   yy yyyy       year (26, 2026)             h hh        hour (12-hour with an am/pm)
//   n nn          minutes                     s ss        seconds
//   z zzz         milliseconds (5, 005)       t tt        the short and long time format
//   am/pm a/p     "am"/"pm" or "a"/"p" in the case written; ampm: the locale's texts
//   c             short date, then the long time unless it is midnight
//   /  :          the locale's date and time separators
//   'x' "x"       literal text; every other character stands for itself.
// An empty pattern means "c". Raises LibraryError "Invalid date value" outside the years 1 to 9999.
QString FormatDateTime(const QString& pattern, double dateTime,
                       const FormatSettings& settings = FormatSettings::Default());

}  // namespace zarvel::script::lib
