#pragma once

#include <QString>
#include <QVariant>

#include <string>

namespace zarvel {

// Replaces NUL, line feed, carriage return, double quote, ampersand, less-than and greater-than by
// decimal character references ("&#0;", "&#10;"); "&quot;" as a whole becomes "&#34;".
QString EscapeXmlValue(const QString& value);
// Appends to `out` the UTF-8 bytes of EscapeXmlValue(value), without making it.
void AppendEscapedXmlValue(std::string& out, QStringView value);
// Decodes numeric references (decimal, or hexadecimal after x, X or $; codes keep their low 16
// bits) and &quot; &amp; &lt; &gt;, one level only; any other ampersand stays, and so does a
// reference whose number does not fit 32 bits. Throws EConvertError "'%s' is not a valid integer
// value" for a numeric reference that is no number.
QString UnescapeXmlValue(const QString& value);
// A variant as attribute text: integers in decimal, floats with the locale's decimal separator,
// dates in the locale's short date format, texts escaped, Booleans "1"/"0", anything else empty.
QString VariantToXmlValue(const QVariant& value);

}  // namespace zarvel
