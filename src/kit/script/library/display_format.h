#pragma once

#include "kit/script/library/format_settings.h"

#include <QString>
#include <QVariant>

namespace zarvel::script::lib {

// The kinds of a text object's display format, in the order templates store them (the ordinals of
// the stored format kind), so the engine converts by value.
enum class DisplayKind { fkText, fkNumeric, fkDateTime, fkBoolean };

// A text object's display format as the template stores it (DisplayFormat.Kind, .FormatStr,
// .DecimalSeparator, .ThousandSeparator); empty separators mean the locale's.
struct DisplayFormat {
  DisplayKind Kind = DisplayKind::fkText;
  QString FormatStr;
  QString DecimalSeparator;
  QString ThousandSeparator;
};

// A value as a text object with `format` shows it. Null shows as "". A value that does not fit the
// kind (a text that is no number for fkNumeric, no date for fkDateTime) shows as it is.
//   fkText      the value as text (VarToStr); the format string is not used.
//   fkNumeric   numbers and texts that read as numbers: a format string with "%" goes through
//               Format ("%2.2f", "%g"; "%d", "%u" and "%x" round the number), any other through
//               FormatFloat ("#,##0.00"), an empty one gives FloatToStr's text; with the format's
//               separators where it has them.
//   fkDateTime  QDateTime, QDate, QTime, day counts and texts that read as dates through
//               FormatDateTime ("dd.mm.yyyy"), texts that read as numbers as day counts; an empty
//               format string gives DateTimeToStr's text.
//   fkBoolean   "no text,yes text" ("Нет,Да", "0,1"): the part before the first comma for false,
//               after it for true; without a comma "False"/"True". Numbers are true when not 0,
//               texts when they read "True" (any case) or as a number other than 0.
// Raises LibraryError for a malformed "%" format string.
QString FormatDisplayValue(const QVariant& value, const DisplayFormat& format,
                           const FormatSettings& settings = FormatSettings::Default());

}  // namespace zarvel::script::lib
