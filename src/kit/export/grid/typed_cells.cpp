/*
 * Works in two directions from one display format: it parses the text an object shows into a
 * number or date serial, and it translates the format into the code a spreadsheet uses. TypeCell
 * drives both, and changes the object only after the parse has succeeded, so a cell never gets a
 * number format without a number. Date parsing and date format codes share DateTokens, which
 * settles once whether an "m" is a month or a minute. The functions keep no state between calls;
 * the only shared data are constants.
 */
#include "kit/export/grid/typed_cells.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace zarvel::grid {

namespace {

// "%W.Pc" or "%.Pc" or "%c": the conversion letter and the precision (-1 when not given).
bool ParsePercentFormat(const QString& f, QChar& conversion, int& precision) {
  // The width is matched but not captured: "%2.2n" gives 'n' and 2, "%g" gives 'g' and -1. A
  // picture such as "#,##0.00" does not match, which is how NumberFormatCode tells the two
  // notations apart.
  static const QRegularExpression re(QStringLiteral("^%-?\\d*(?:\\.(\\d+))?([dDeEfFgGnNmM])$"));
  QRegularExpressionMatch m = re.match(f.trimmed());
  if (!m.hasMatch()) return false;
  conversion = m.captured(2).at(0).toLower();
  precision = m.captured(1).isEmpty() ? -1 : m.captured(1).toInt();
  return true;
}

QString Decimals(int n) {
  return n > 0 ? QStringLiteral(".") + QString(n, QLatin1Char('0')) : QString();
}

// Reads a number that a numeric display format produced: thousand separators and blanks go, the
// decimal separator becomes ".", a trailing currency word or percent sign is not accepted.
bool ParseShownNumber(const QString& shown, const DisplayFormat& format, double& value) {
  QString t = shown.trimmed();
  if (t.isEmpty()) return false;
  QString out;
  const QString dec = format.decimalSeparator;
  const QString thou = format.thousandSeparator;
  bool seenDecimal = false;
  for (qsizetype i = 0; i < t.size(); ++i) {
    QChar c = t[i];
    // Tested before the decimal separator. When both separators are the same string, this step is
    // off and the character counts as decimal, so a second one rejects the text. The index moves
    // by the length less one because the loop adds the last step.
    if (!thou.isEmpty() && t.mid(i, thou.size()) == thou && thou != dec) {
      i += thou.size() - 1;
      continue;
    }
    if (c.isSpace() || c == QChar(0x00a0) || c == QChar(0x202f)) continue;
    // With no separator given, either "." or "," is the decimal one, but only once: "1,234.50" is
    // then rejected, not guessed at.
    bool isDecimal = dec.isEmpty() ? (c == QLatin1Char('.') || c == QLatin1Char(','))
                                   : t.mid(i, dec.size()) == dec;
    if (isDecimal) {
      if (seenDecimal) return false;
      seenDecimal = true;
      out += QLatin1Char('.');
      i += (dec.isEmpty() ? 1 : dec.size()) - 1;
      continue;
    }
    if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('e') ||
        c == QLatin1Char('E'))
      out += c;
    else
      return false;
  }
  bool ok = false;
  value = out.toDouble(&ok);
  return ok;
}

// Tokens of a date-time display format, with "m" meaning minutes right after an hour token.
struct DateToken {
  QString token;  // lower case: "d", "dd", "m", "mm", "yy", "yyyy", "h", "hh", "n", "nn", "s",
                  // "ss", "ampm"; empty for a literal
  QString literal;
};

// Splits the format from left to right; letters are matched without regard to case, so "DD" and
// "dd" give the same token. Characters that are neither letters of a token nor quotes become one
// literal each, which DateFormatCode relies on when it decides what to quote.
std::vector<DateToken> DateTokens(const QString& f) {
  std::vector<DateToken> out;
  for (qsizetype i = 0; i < f.size();) {
    QChar c = f[i].toLower();
    // Has to come before the single letters: otherwise "a" would become a literal and the "m"
    // after it a month token.
    if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ||
        f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
      qsizetype n = f[i + 2] == QLatin1Char('/') ? 5 : 4;
      out.push_back({QStringLiteral("ampm"), {}});
      i += n;
      continue;
    }
    if (QStringLiteral("dmyhns").contains(c)) {
      qsizetype j = i;
      while (j < f.size() && f[j].toLower() == c) ++j;
      out.push_back({QString(j - i, c), {}});
      i = j;
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      qsizetype j = f.indexOf(f[i], i + 1);
      // An unclosed quote takes the rest of the format as literal text.
      if (j < 0) j = f.size();
      out.push_back({{}, f.mid(i + 1, j - i - 1)});
      i = j + 1;
      continue;
    }
    out.push_back({{}, QString(f[i])});
    ++i;
  }
  // "m" after an hour token (with only literals between) is minutes.
  bool afterHour = false;
  // In "dd.mm.yyyy hh:mm" the first "mm" stays a month and the second becomes "nn". The flag is
  // dropped after one use, so in "hh:mm dd.mm" the last "mm" is a month again.
  for (DateToken& t : out) {
    if (t.token.startsWith(QLatin1Char('h')))
      afterHour = true;
    else if (t.token.startsWith(QLatin1Char('m')) && afterHour) {
      t.token.replace(QLatin1Char('m'), QLatin1Char('n'));
      afterHour = false;
    } else if (!t.token.isEmpty())
      afterHour = false;
  }
  return out;
}

const QDate kSerialOrigin(1899, 12, 30);

// Digits 0-9 only: other scripts' digits do not make a number a spreadsheet reads.
qsizetype AsciiDigits(QStringView t, qsizetype from) {
  qsizetype i = from;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
  return i - from;
}

// A plain decimal number: an optional minus, a whole part without leading zeros, and an optional
// fraction after "." or ",". Checked by hand: every text cell of a report asks.
bool IsPlainNumber(QStringView t) {
  qsizetype i = !t.isEmpty() && t[0] == u'-' ? 1 : 0;
  const qsizetype whole = AsciiDigits(t, i);
  // A zero may only stand alone before the separator: "0,25" passes, "007" does not. Codes with
  // leading zeros therefore stay text and keep their zeros.
  if (whole == 0 || (whole > 1 && t[i] == u'0')) return false;
  i += whole;
  if (i == t.size()) return true;
  if (t[i] != u'.' && t[i] != u',') return false;
  const qsizetype fraction = AsciiDigits(t, i + 1);
  return fraction > 0 && i + 1 + fraction == t.size();
}

}  // namespace

// Percent formats are translated and pictures pass through: "%d" gives "0", "%.3e" gives
// "0.000E+00", and a missing precision counts as two decimals.
QString NumberFormatCode(const QString& formatStr) {
  QString f = formatStr.trimmed();
  if (f.isEmpty()) return {};
  QChar conv;
  int precision = -1;
  if (ParsePercentFormat(f, conv, precision)) {
    switch (conv.unicode()) {
      case 'd': return QStringLiteral("0");
      case 'f': return QStringLiteral("0") + Decimals(precision < 0 ? 2 : precision);
      case 'n':
      case 'm': return QStringLiteral("#,##0") + Decimals(precision < 0 ? 2 : precision);
      case 'e':
        return QStringLiteral("0") + Decimals(precision < 0 ? 2 : precision) +
               QStringLiteral("E+00");
      default: return {};  // %g
    }
  }
  // A percent format that was not recognised, such as "%s", falls back to the general format;
  // passed on, it would be read as a picture.
  if (f.startsWith(QLatin1Char('%'))) return {};
  return f;  // a picture such as "#,##0.00" reads the same in spreadsheets
}

QString DateFormatCode(const QString& formatStr) {
  QString code;
  for (const DateToken& t :
       DateTokens(formatStr.isEmpty() ? QStringLiteral("dd.mm.yyyy") : formatStr)) {
    if (t.token.isEmpty()) {
      // Only a single common separator stands bare. Other literals are quoted so that their
      // letters are not read as date fields.
      bool plain = t.literal.size() == 1 && QStringLiteral(".,:/- ").contains(t.literal);
      code += plain ? t.literal : QLatin1Char('"') + t.literal + QLatin1Char('"');
    } else if (t.token == QLatin1String("ampm")) {
      code += QStringLiteral("AM/PM");
    } else if (t.token.startsWith(QLatin1Char('n'))) {
      // DateTokens marks minutes with "n", while the spreadsheet code writes them as "m" and tells
      // them from months by their place after the hours.
      code += QString(t.token.size(), QLatin1Char('m'));
    } else {
      code += t.token;
    }
  }
  return code;
}

// Walks the format's tokens and the text side by side, with pos marking how much text is used up.
// Fields the format lacks keep their defaults, so "mm.yyyy" gives the first of the month. On
// failure serial is left untouched.
bool ParseDateSerial(const QString& text, const QString& formatStr, double& serial) {
  QString f = formatStr.isEmpty() ? QStringLiteral("dd.mm.yyyy") : formatStr;
  const QString t = text.trimmed();
  int day = 1, month = 1, year = 1899, hour = 0, minute = 0, second = 0;
  bool haveDate = false;
  bool pm = false, haveAmPm = false;
  qsizetype pos = 0;
  // Takes as many digits as it finds up to the limit, so "d" and "dd" both read "5" and "05"; no
  // digit at all is a failure.
  auto readNumber = [&](int maxDigits, int& value) {
    qsizetype start = pos;
    while (pos < t.size() && pos - start < maxDigits && t[pos].isDigit()) ++pos;
    if (pos == start) return false;
    value = t.mid(start, pos - start).toInt();
    return true;
  };
  for (const DateToken& tok : DateTokens(f)) {
    if (tok.token.isEmpty()) {
      if (t.mid(pos, tok.literal.size()) != tok.literal) return false;
      pos += tok.literal.size();
      continue;
    }
    const QChar c = tok.token[0];
    if (tok.token == QLatin1String("ampm")) {
      QString s = t.mid(pos, 2).toUpper();
      if (s != QLatin1String("AM") && s != QLatin1String("PM")) return false;
      pm = s == QLatin1String("PM");
      haveAmPm = true;
      pos += 2;
    } else if (c == QLatin1Char('d')) {
      if (tok.token.size() > 2 || !readNumber(2, day)) return false;  // day names are not read
      haveDate = true;
    } else if (c == QLatin1Char('m')) {
      if (tok.token.size() > 2 || !readNumber(2, month)) return false;
      haveDate = true;
    } else if (c == QLatin1Char('y')) {
      if (!readNumber(tok.token.size() <= 2 ? 2 : 4, year)) return false;
      // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950.
      if (tok.token.size() <= 2) year += year < 50 ? 2000 : 1900;
      haveDate = true;
    } else if (c == QLatin1Char('h')) {
      if (!readNumber(2, hour)) return false;
    } else if (c == QLatin1Char('n')) {
      if (!readNumber(2, minute)) return false;
    } else if (c == QLatin1Char('s')) {
      if (!readNumber(2, second)) return false;
    }
  }
  // Text left over after the last token means that the format does not explain it.
  if (pos != t.size()) return false;
  // Done after the loop because the marker usually follows the hour. The remainder makes 12 AM
  // hour 0 and 12 PM hour 12; 3 PM becomes 15.
  if (haveAmPm) hour = hour % 12 + (pm ? 12 : 0);
  // A format with time fields only counts from the origin day, so its serial is just the fraction
  // of a day.
  QDate date = haveDate ? QDate(year, month, day) : kSerialOrigin;
  QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return false;
  // "05.03.2024 18:00" in "dd.mm.yyyy hh:nn" gives 45356.75: whole days before the point, the
  // share of the day after it.
  serial =
      static_cast<double>(kSerialOrigin.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
  return true;
}

void TypeCell(GridObject& object, const DisplayFormat& format) {
  double value = 0;
  switch (format.kind) {
    case DisplayFormat::Kind::Numeric:
      if (ParseShownNumber(object.text, format, value)) {
        object.kind = CellKind::Number;
        object.number = value;
        object.numberFormat = NumberFormatCode(format.formatStr);
      }
      return;
    case DisplayFormat::Kind::DateTime:
      if (ParseDateSerial(object.text, format.formatStr, value)) {
        object.kind = CellKind::DateTime;
        object.number = value;
        object.numberFormat = DateFormatCode(format.formatStr);
      }
      return;
    case DisplayFormat::Kind::Boolean: return;
    case DisplayFormat::Kind::Text: {
      const QStringView shown = QStringView(object.text).trimmed();
      if (!IsPlainNumber(shown)) return;
      QString t = shown.toString();
      t.replace(QLatin1Char(','), QLatin1Char('.'));
      object.kind = CellKind::Number;
      object.number = t.toDouble();
      object.numberFormat.clear();
      return;
    }
  }
}

}  // namespace zarvel::grid
