#pragma once

#include "kit/script/library/format_settings.h"

#include <QString>
#include <QVariant>

namespace zarvel::script::lib {

// Conversions between numbers and text as report templates use them. Numbers are written with
// the locale's decimal separator and read with either "." or ",".

// The integer in decimal ("-42").
QString IntToStr(qint64 value);
// Up to 15 significant digits, no trailing zeros; scientific ("1.5E20", "1E-5") when the integer
// part has more than 15 digits or the value is below 0.0001; "NAN", "INF", "-INF".
QString FloatToStr(double value, const FormatSettings& settings = FormatSettings::Default());
// A decimal integer with optional sign and surrounding blanks, or hexadecimal after "$" or "0x";
// raises LibraryError "'abc' is not a valid integer value" otherwise or beyond 64 bits.
qint64 StrToInt(const QString& text);
// StrToInt, or `defaultValue` where that raises.
qint64 StrToIntDef(const QString& text, qint64 defaultValue);
// A decimal number with "." or "," as separator, optional sign, exponent and surrounding blanks;
// raises LibraryError "'abc' is not a valid floating point value" otherwise.
double StrToFloat(const QString& text);
// StrToFloat, or `defaultValue` where that raises.
double StrToFloatDef(const QString& text, double defaultValue);
// Whether StrToInt, StrToFloat accept the text.
bool ValidInt(const QString& text);
bool ValidFloat(const QString& text);

// Whether the variant holds an integer or floating-point number (not a Boolean, not a text).
bool IsNumberVariant(const QVariant& value);

// A value as text objects show it: "" for null and empty, "True"/"False", integers in decimal,
// doubles by FloatToStr, dates and times by DateTimeToStr, texts as they are.
QString VarToStr(const QVariant& value, const FormatSettings& settings = FormatSettings::Default());
// BasicScript's CStr: VarToStr.
QString CStr(const QVariant& value, const FormatSettings& settings = FormatSettings::Default());
// BasicScript's CInt: the number rounded half to even (CInt(2.5) is 2); a text is read as by
// StrToFloat first. Raises LibraryError for non-numeric text or a value beyond 64 bits.
qint64 CInt(const QVariant& value);

// JScript's parseInt: leading blanks, a sign, then the longest run of digits of `radix` (2 to 36;
// 0 means 10, or 16 after "0x"); NaN where no digit stands or the radix is out of range.
double parseInt(const QString& text, int radix = 0);
// JScript's parseFloat: the longest decimal prefix (with ".", exponent, "Infinity") after leading
// blanks; NaN where none.
double parseFloat(const QString& text);

}  // namespace zarvel::script::lib
