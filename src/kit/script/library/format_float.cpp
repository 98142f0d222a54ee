/*
 * Turns a double into text by a picture pattern, in two passes over the chosen section.
 * FormatFloat cuts the pattern into sections and picks one by sign, Analyse counts its digit
 * places, Render rounds the magnitude to them, and Emit walks the section again to put digits and
 * literal text in place. Analyse and Emit must therefore agree on what is a quote, an exponent, a
 * decimal point or a comma. A number that rounds to zero may change section and is then measured
 * and rendered a second time. Sections are views into the pattern, which must stay alive while
 * they are used.
 */
#include "kit/script/library/format_float.h"

#include "kit/script/library/decimal_digits.h"

#include <cmath>
#include <string>
#include <vector>

namespace zarvel::script::lib {

namespace {

bool IsQuote(QChar c) { return c == u'\'' || c == u'"'; }

// The end of the quoted text that starts at `at` (one past its closing quote, or the end).
qsizetype QuotedEnd(QStringView text, qsizetype at) {
  const qsizetype close = text.indexOf(text[at], at + 1);
  return close < 0 ? text.size() : close + 1;
}

// Semicolons inside quotes do not split. The result has at least one section, possibly empty,
// which lets FormatFloat read sections[0] without a check.
std::vector<QStringView> SplitSections(QStringView pattern) {
  std::vector<QStringView> sections;
  qsizetype start = 0;
  for (qsizetype i = 0; i < pattern.size();) {
    if (IsQuote(pattern[i])) {
      i = QuotedEnd(pattern, i);
      continue;
    }
    if (pattern[i] == u';') {
      sections.push_back(pattern.mid(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  sections.push_back(pattern.mid(start));
  return sections;
}

// Whether an exponent item ("E+", "e-") starts at `at`.
bool IsExponentAt(QStringView section, qsizetype at) {
  return (section[at] == u'E' || section[at] == u'e') && at + 1 < section.size() &&
         (section[at + 1] == u'+' || section[at + 1] == u'-');
}

// The section "#,##0.0#" gives IntegerPlaces 4, LeastInteger 1, LeastDecimals 1, MostDecimals 2
// and Thousands.
struct SectionLayout {
  int IntegerPlaces = 0;   // 0 and # before the decimal point
  int LeastInteger = 0;    // integer digits always shown
  int LeastDecimals = 0;   // decimal digits always shown
  int MostDecimals = 0;    // decimal digits at most
  int ExponentDigits = 0;  // least digits of the exponent
  bool Thousands = false;
  bool Scientific = false;
  bool HasPlaces = false;  // any 0 or # at all: a section without one is literal text only
};

SectionLayout Analyse(QStringView section) {
  SectionLayout layout;
  bool inFraction = false;
  int firstIntegerZero = -1;
  for (qsizetype i = 0; i < section.size();) {
    const QChar c = section[i];
    if (IsQuote(c)) {
      i = QuotedEnd(section, i);
      continue;
    }
    // Only the first exponent item counts; a later one falls through and is read as ordinary
    // characters, as in Emit. The zeros after the first are consumed here so that they are not
    // taken for digit places.
    if (IsExponentAt(section, i) && !layout.Scientific) {
      layout.Scientific = true;
      i += 2;
      while (i < section.size() && section[i] == u'0') {
        ++layout.ExponentDigits;
        ++i;
      }
      continue;
    }
    if (c == u'0' || c == u'#') {
      layout.HasPlaces = true;
      if (inFraction) {
        ++layout.MostDecimals;
        // A 0 makes the # places before it obligatory too: "0.#0" always shows two decimals.
        if (c == u'0') layout.LeastDecimals = layout.MostDecimals;
      } else {
        if (c == u'0' && firstIntegerZero < 0) firstIntegerZero = layout.IntegerPlaces;
        ++layout.IntegerPlaces;
      }
    } else if (c == u'.' && !inFraction && !layout.Scientific) {
      inFraction = true;
    } else if (c == u',' && !inFraction) {
      layout.Thousands = true;
    }
    ++i;
  }
  // Counted from the first 0 to the decimal point, so a # after it also shows a digit: "#0#" has
  // three places and at least two digits.
  if (firstIntegerZero >= 0) layout.LeastInteger = layout.IntegerPlaces - firstIntegerZero;
  return layout;
}

// The digits to show, in plain ASCII without sign or separators, already trimmed or padded to the
// layout. Zero tells whether the number is zero after rounding, not before.
struct RenderedNumber {
  std::string IntegerDigits;
  std::string FractionDigits;
  int Exponent = 0;
  bool Zero = true;
};

RenderedNumber Render(double magnitude, const SectionLayout& layout) {
  RenderedNumber number;
  DecimalDigits d = DecimalDigits::FromDouble(magnitude);
  if (layout.Scientific) {
    // The mantissa takes as many digits before the point as the section has integer places: 1234
    // in "##0.0E+0" keeps four digits and gives 123.4 with exponent 1.
    const int integerCount = std::max(1, layout.IntegerPlaces);
    d.RoundToSignificant(integerCount + layout.MostDecimals);
    number.Zero = d.IsZero();
    // Read after the rounding, which can carry into a new leading digit: 9.996 in "0.00E+0"
    // becomes 1.00E+1.
    number.Exponent = d.IsZero() ? 0 : d.Exponent - integerCount;
    for (int i = 0; i < integerCount; ++i) number.IntegerDigits += d.DigitAt(i);
    for (int i = 0; i < layout.MostDecimals; ++i)
      number.FractionDigits += d.DigitAt(integerCount + i);
    // Leading zeros of the mantissa beyond the least integer digits go, as in fixed notation.
    while (static_cast<int>(number.IntegerDigits.size()) > std::max(1, layout.LeastInteger) &&
           number.IntegerDigits.front() == '0')
      number.IntegerDigits.erase(0, 1);
  } else {
    d.RoundToDecimals(layout.MostDecimals);
    number.Zero = d.IsZero();
    number.IntegerDigits = d.IntegerPart();
    number.FractionDigits = d.FractionPart();
    while (static_cast<int>(number.IntegerDigits.size()) < layout.LeastInteger)
      number.IntegerDigits.insert(0, 1, '0');
  }
  // Cuts optional zeros, then fills up to the obligatory ones: in "0.0#", 1.5 keeps one decimal
  // and 2 becomes 2.0.
  while (static_cast<int>(number.FractionDigits.size()) > layout.LeastDecimals &&
         number.FractionDigits.back() == '0')
    number.FractionDigits.pop_back();
  while (static_cast<int>(number.FractionDigits.size()) < layout.LeastDecimals)
    number.FractionDigits += '0';
  return number;
}

QString Emit(QStringView section, const SectionLayout& layout, const RenderedNumber& number,
             bool minus, const FormatSettings& settings) {
  QString out;
  if (minus) out += u'-';
  const std::string& digits = number.IntegerDigits;
  const int length = static_cast<int>(digits.size());
  // When negative, that many leading places write nothing: 12 in "#,##0" has extra -2, so the
  // first two # stay blank.
  const int extra = length - layout.IntegerPlaces;  // digits beyond the places, shown at the first
  int integerPlace = 0;
  int fractionPlace = 0;
  bool inFraction = false;
  bool exponentDone = false;
  // A separator follows a digit when the count of digits after it is a multiple of three; the last
  // digit is excluded because zero would pass that test. In 1234567 it comes after the 1 and the
  // 4.
  const auto emitDigit = [&](int index) {
    out += QChar::fromLatin1(digits[index]);
    if (layout.Thousands && !layout.Scientific && index < length - 1 &&
        (length - 1 - index) % 3 == 0)
      out += settings.ThousandSeparator;
  };
  for (qsizetype i = 0; i < section.size();) {
    const QChar c = section[i];
    if (IsQuote(c)) {
      const qsizetype end = QuotedEnd(section, i);
      // An unclosed quote shows everything up to the section's end. The first test keeps a lone
      // quote at the end from counting as its own closing one.
      const bool closed = end - 1 > i && section[end - 1] == c;
      out += section.mid(i + 1, end - i - 1 - (closed ? 1 : 0));
      i = end;
      continue;
    }
    if (!exponentDone && layout.Scientific && IsExponentAt(section, i)) {
      exponentDone = true;
      out += c;
      if (number.Exponent < 0)
        out += u'-';
      else if (section[i + 1] == u'+')
        out += u'+';
      i += 2;
      while (i < section.size() && section[i] == u'0') ++i;
      // The sign is already written, so only the magnitude is padded with zeros.
      out += QStringLiteral("%1").arg(std::abs(number.Exponent), std::max(1, layout.ExponentDigits),
                                      10, QChar(u'0'));
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (inFraction) {
        if (fractionPlace < static_cast<int>(number.FractionDigits.size()))
          out += QChar::fromLatin1(number.FractionDigits[fractionPlace]);
        ++fractionPlace;
      } else {
        // Surplus digits go out at the first place, so literal text between places keeps its
        // distance from the right: 12345 in "00-00" gives 123-45.
        if (integerPlace == 0)
          for (int k = 0; k < extra; ++k) emitDigit(k);
        const int index = extra + integerPlace;
        if (index >= 0) emitDigit(index);
        ++integerPlace;
      }
    } else if (c == u'.' && !inFraction && !exponentDone) {
      inFraction = true;
      if (!number.FractionDigits.empty()) out += settings.DecimalSeparator;
    } else if (c == u',' && !inFraction) {
      // A thousands mark, not text.
    } else {
      out += c;
    }
    ++i;
  }
  return out;
}

}  // namespace

QString FormatFloat(const QString& pattern, double value, const FormatSettings& settings) {
  if (!std::isfinite(value) || pattern.isEmpty())
    return GeneralFloatText(value, 15, settings.DecimalSeparator);
  const std::vector<QStringView> sections = SplitSections(pattern);
  // A missing or empty section falls back to the first; sections after the third are never read.
  const auto section = [&](size_t index) {
    return index < sections.size() && !sections[index].isEmpty() ? sections[index] : sections[0];
  };
  const bool hasNegative = sections.size() > 1 && !sections[1].isEmpty();
  const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();
  QStringView chosen = value < 0 ? section(1) : sections[0];
  SectionLayout layout = Analyse(chosen);
  RenderedNumber number = Render(std::fabs(value), layout);
  bool minus = value < 0 && !hasNegative;
  // Zero is judged by the section first chosen. A negative number then leaves the negative section
  // for the zero section or, failing that, the first: -0.001 in "0.00;(0.00)" gives 0.00, not
  // (0.00).
  if (number.Zero) {
    minus = false;
    if (hasZero || value < 0) {
      chosen = section(2);
      // The new section may have different places, so both layout and digits are made anew.
      layout = Analyse(chosen);
      number = Render(0.0, layout);
    }
  }
  // A section of nothing but blanks would lose the number, so the value is shown in general form:
  // ";0" gives 5 for 5.
  if (!layout.HasPlaces && chosen.trimmed().isEmpty())
    return GeneralFloatText(value, 15, settings.DecimalSeparator);
  return Emit(chosen, layout, number, minus, settings);
}

}  // namespace zarvel::script::lib
