#pragma once

#include "kit/export/grid/grid_object.h"

#include <QString>

namespace zarvel::grid {

// How a text object formats its value, as its display format stores it.
struct DisplayFormat {
  enum class Kind { Text, Numeric, DateTime, Boolean } kind = Kind::Text;
  QString formatStr;          // "%2.2n", "#,##0.00", "dd.mm.yyyy", ...
  QString decimalSeparator;   // empty = "." or ","
  QString thousandSeparator;  // empty = blanks
};

// Turns the object's shown text back into a typed cell where its display format is numeric or
// date-time, or where the text is a plain decimal number ("-12.5", "7", "0,25"; not "007" or
// "1e5"): sets kind, number and numberFormat. Text that the format does not explain stays text.
void TypeCell(GridObject& object, const DisplayFormat& format);

// The spreadsheet number format code equivalent to a numeric display format ("%2.2n" ->
// "#,##0.00"); empty for the general format.
QString NumberFormatCode(const QString& formatStr);
// The spreadsheet date format code equivalent to a date-time display format ("dd.mm.yyyy hh:nn"
// -> "dd.mm.yyyy hh:mm").
QString DateFormatCode(const QString& formatStr);

// Days since 1899-12-30 (the spreadsheet date serial) of a date and time given as text in a
// date-time display format; false when the text does not match.
bool ParseDateSerial(const QString& text, const QString& formatStr, double& serial);

}  // namespace zarvel::grid
