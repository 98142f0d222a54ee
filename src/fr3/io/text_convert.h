#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel {

// Conversions between property values and attribute texts, shared by the serializer and the
// classes that read their own numbers. Error messages are the platform's.

// The decimal separator of the user's locale settings (QLocale::system()), read once per process:
// floats are written with it. Tests run a child process under another LC_ALL to change it.
QChar LocaleDecimalSeparator();

// The platform's integer parser: optional blanks, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X" (hexadecimal values up to FFFFFFFF wrap into
// the negative range). Anything else, or a decimal value outside 32 bits, raises EConvertError
// "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
// The same without raising: none for a text that is no integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToInt(const QString& text);
// The same for 64-bit values.
std::int64_t StrToInt64(std::string_view text);

// The platform's general floating-point text: at most 15 significant digits, trailing zeros
// dropped, exponent form ("1.5E20", "1E-6") only below 0.00001 or from 1E15 on, and `separator` as
// the decimal separator.
QString FloatToText(double value, QChar separator);
inline QString FloatToText(double value) { return FloatToText(value, LocaleDecimalSeparator()); }
// The same text appended to `out` in UTF-8.
void AppendFloatText(std::string& out, double value, QChar separator);

// Reads a number written with "." or "," as decimal separator (blanks anywhere are dropped);
// raises EConvertError "'%s' is not a valid floating point value" for anything else.
double StrToFloatAnySeparator(const QString& text);
double StrToFloatAnySeparator(std::string_view utf8);

}  // namespace zarvel
