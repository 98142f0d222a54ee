#include "xml/xml_escape.h"

#include "base/ansi_codepage.h"
#include "base/exception.h"
#include "base/utf8_append.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace zarvel {
namespace {

// NUL is written as a reference too: a raw zero byte in a file ends the text for many readers.
// The pairs "<" ">" and '"' "&" differ in one bit each: five comparisons without branches, so that
// counting the special characters of a text runs on vector units.
constexpr int EscapedCount(char16_t c) {
  return ((c | 2) == '>') + ((c | 4) == '&') + (c == 0) + (c == 10) + (c == 13);
}
constexpr bool IsEscaped(char16_t c) { return EscapedCount(c) != 0; }

// The platform's integer parser: optional leading blanks, an optional sign, then decimal digits,
// or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow. Decimal values
// must fit a signed 32-bit integer; up to eight hexadecimal digits give the 32-bit pattern.
// `overflow` tells a well-formed number that is too large from a text that is no number.
bool ParseInteger(QStringView text, std::int32_t& result, bool& overflow) {
  overflow = false;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  bool hex = false;
  if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return false;
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else {
      overflow = false;
      return false;
    }
    if (overflow) continue;  // the rest is only checked to be digits
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull)) overflow = true;
  }
  if (!hex && !negative && value > 0x7FFFFFFFull) overflow = true;
  if (overflow) return false;
  const auto pattern = static_cast<std::uint32_t>(value);
  result = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  return true;
}

bool MatchesAt(const char16_t* s, qsizetype available, const char16_t* word, qsizetype length) {
  if (available < length) return false;
  for (qsizetype k = 0; k < length; ++k)
    if (s[k] != word[k]) return false;
  return true;
}

qsizetype CountEscaped(const char16_t* in, qsizetype n) {
  // Summed in blocks small enough for 16-bit sums, which vector units add eight or more at once.
  constexpr qsizetype kBlock = 0xFFFF;
  qsizetype specials = 0;
  for (qsizetype from = 0; from < n; from += kBlock) {
    const qsizetype to = std::min(n, from + kBlock);
    std::uint16_t block = 0;
    for (qsizetype i = from; i < to; ++i) block += EscapedCount(in[i]);
    specials += block;
  }
  return specials;
}

// Every special character becomes a reference of at most five characters ("&#0;", "&#10;" ...
// "&#62;"); "&quot;" becomes "&#34;", which is shorter than both of its own readings.
constexpr qsizetype kExtraPerSpecial = 4;

// Writes the escaped form of `in`, which holds `specials` special characters, from `out` on (room
// for n + kExtraPerSpecial per special character) and returns the end of what it wrote; `Char` is a
// UTF-16 unit, or a byte for input that is all ASCII.
template <typename Char>
Char* PutEscaped(Char* out, const char16_t* in, qsizetype n, qsizetype specials) {
  auto put = [&out](int code) {
    *out++ = '&';
    *out++ = '#';
    if (code >= 10) *out++ = static_cast<Char>('0' + code / 10);
    *out++ = static_cast<Char>('0' + code % 10);
    *out++ = ';';
  };
  qsizetype i = 0;
  for (; specials > 0; --specials) {
    // The plain stretch up to the next special character, copied in one go.
    qsizetype special = i;
    while (!IsEscaped(in[special])) ++special;
    out = std::copy(in + i, in + special, out);
    i = special + 1;
    const char16_t c = in[special];
    if (c == u'&' && MatchesAt(in + i, n - i, u"quot;", 5)) {
      put(34);
      i += 5;
    } else {
      put(c);
    }
  }
  // No special character is left: the rest goes in one copy.
  return std::copy(in + i, in + n, out);
}

// The general floating-point text with up to 15 significant digits: fixed notation while the
// value has at most 15 integer digits and is at least 0.00001, scientific ("1.5E-7") otherwise.
QString FloatText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0) return QStringLiteral("0");
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  // buffer: d.ddddddddddddddde[+-]x...
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 14);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  const QChar separator = QLocale().decimalPoint().at(0);
  QString text;
  if (value < 0) text += u'-';
  const int count = static_cast<int>(digits.size());
  if (exponent >= 15 || exponent < -5) {
    text += QLatin1Char(digits[0]);
    if (count > 1) text += separator + QLatin1String(digits.data() + 1, count - 1);
    text += u'E' + QString::number(exponent);
  } else if (exponent >= 0) {
    for (int k = 0; k <= exponent; ++k) text += QLatin1Char(k < count ? digits[k] : '0');
    if (count > exponent + 1)
      text += separator + QLatin1String(digits.data() + exponent + 1, count - exponent - 1);
  } else {
    text += u'0';
    text += separator;
    text += QString(-exponent - 1, u'0');
    text += QLatin1String(digits.data(), count);
  }
  return text;
}

}  // namespace

QString EscapeXmlValue(const QString& value) {
  const char16_t* in = QStringView(value).utf16();
  const qsizetype n = value.size();
  const qsizetype specials = CountEscaped(in, n);
  if (specials == 0) return value;
  QString result(n + specials * kExtraPerSpecial, Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
  result.truncate(PutEscaped(begin, in, n, specials) - begin);
  return result;
}

void AppendEscapedXmlValue(std::string& out, QStringView value) {
  AppendUtf8(out, value, [](std::string& to, const char16_t* run, std::size_t length) {
    const auto n = static_cast<qsizetype>(length);
    const qsizetype specials = CountEscaped(run, n);
    if (specials == 0) return AppendAsciiRun(to, run, length);
    const std::size_t at = to.size();
    to.resize(at + length + static_cast<std::size_t>(specials * kExtraPerSpecial));
    char* const begin = to.data() + at;
    to.resize(at + static_cast<std::size_t>(PutEscaped(begin, run, n, specials) - begin));
  });
}

QString UnescapeXmlValue(const QString& value) {
  const qsizetype n = value.size();
  if (!value.contains(u'&')) return value;
  const QChar* in = value.constData();
  const char16_t* units = QStringView(value).utf16();
  // The result is never longer than the input: it is written over a copy, behind the reading
  // position. Positions of the shrinking text map one to one onto reading positions, so "the
  // next-to-last character" of the shrinking text is always in[n - 2].
  QString result(n, Qt::Uninitialized);
  QChar* out = result.data();
  qsizetype i = 0;
  while (i < n - 1) {
    if (in[i] != u'&') {
      *out++ = in[i++];
      continue;
    }
    const qsizetype after = n - i - 1;  // characters behind the ampersand
    if (in[i + 1] == u'#' && after >= 3) {
      // The semicolon is searched from the third character after the ampersand on, and only up
      // to the end of the text; a reference without one is left as it stands.
      const qsizetype from = i + 3;
      const char16_t* semicolon =
          std::char_traits<char16_t>::find(units + from, static_cast<size_t>(n - from), u';');
      if (semicolon) {
        const qsizetype j = semicolon - units;
        const QStringView digits(in + i + 2, j - (i + 2));
        std::int32_t code = 0;
        bool overflow = false;
        if (!ParseInteger(digits, code, overflow)) {
          // A number too large for any character stays as it stands, like a reference without
          // its semicolon; only a text that is no number at all is an error.
          if (!overflow)
            throw EConvertError(u'\'' + digits.toString() +
                                QStringLiteral("' is not a valid integer value"));
          *out++ = in[i++];
          continue;
        }
        *out++ = QChar(static_cast<char16_t>(static_cast<std::uint32_t>(code) & 0xFFFF));
        i = j + 1;
        continue;
      }
    } else if (MatchesAt(units + i + 1, after, u"quot;", 5)) {
      *out++ = u'"';
      i += 6;
      continue;
    } else if (MatchesAt(units + i + 1, after, u"amp;", 4)) {
      *out++ = u'&';
      i += 5;
      continue;
    } else if (MatchesAt(units + i + 1, after, u"lt;", 3)) {
      *out++ = u'<';
      i += 4;
      continue;
    } else if (MatchesAt(units + i + 1, after, u"gt;", 3)) {
      *out++ = u'>';
      i += 4;
      continue;
    }
    *out++ = in[i++];
  }
  if (i < n) *out++ = in[i];
  result.truncate(out - result.constData());
  return result;
}

QString VariantToXmlValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar: return QString::number(value.toInt());
    case QMetaType::Float:
    case QMetaType::Double: return FloatText(value.toDouble());
    case QMetaType::QDate: return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
      return QLocale().toString(value.toDateTime().date(), QLocale::ShortFormat);
    case QMetaType::QString: return EscapeXmlValue(value.toString());
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return EscapeXmlValue(AnsiToUnicode({bytes.constData(), static_cast<size_t>(bytes.size())}));
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return QString();
  }
}

}  // namespace zarvel
