/*
 * Turns values into PDF text and reads simple values back from it. The writers compose:
 * PdfDestination uses PdfReference and PdfNumber, and PdfTextString ends in PdfHexString. The
 * readers share Items, which splits a flat value at white space, and give nothing at the first
 * item that does not fit, never a partial list.
 */
#include "kit/export/pdf_object_text.h"

#include "kit/export/pdf_syntax.h"

#include <QString>

#include <cmath>

namespace zarvel {

namespace {

// Walks the items of a flat array's text, or a lone value's when the text is no array, without
// copying them: a page tree node lists every page.
class Items {
public:
  // The outer brackets go first, so any bracket left over means nesting. Items keeps a view, so
  // the text given must outlive it.
  explicit Items(QByteArrayView value) : FText(value.trimmed()) {
    FArray = FText.startsWith('[') && FText.endsWith(']');
    if (FArray) FText = FText.sliced(1, FText.size() - 2);
    for (const char c : FText)
      if (c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')' || c == '%')
        FFlat = false;
  }
  bool Array() const { return FArray; }
  // False when the array nests containers or strings.
  bool Flat() const { return FFlat; }
  // The next item; empty after the last.
  QByteArrayView Next() {
    while (FAt < FText.size() && IsPdfSpace(FText[FAt])) ++FAt;
    const qsizetype start = FAt;
    while (FAt < FText.size() && !IsPdfSpace(FText[FAt])) ++FAt;
    return FText.sliced(start, FAt - start);
  }

private:
  QByteArrayView FText;
  qsizetype FAt = 0;
  bool FArray = false;
  bool FFlat = true;
};

// Nine digits at most, so the value, up to 999999999, fits an int; signs are refused.
std::optional<int> Count(QByteArrayView token) {
  if (token.isEmpty() || token.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

QByteArray PdfNumber(double value) {
  // Rounded first, so that what would print as "-0" is 0.
  const double rounded = std::round(value * 100) / 100;
  QByteArray text = QByteArray::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text;
}

QByteArray PdfReference(QPDFObjGen id) {
  return QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " R";
}

QByteArray PdfHexString(QByteArrayView bytes) {
  return '<' + bytes.toByteArray().toHex().toUpper() + '>';
}

QByteArray PdfTextString(const QString& text) {
  QByteArray utf16 = "\xFE\xFF";
  // Works on UTF-16 units, so a character outside the basic plane goes out as its surrogate pair.
  // "A" becomes <FEFF0041>.
  for (const QChar c : text) {
    utf16 += char(c.unicode() >> 8);
    utf16 += char(c.unicode() & 0xFF);
  }
  return PdfHexString(utf16);
}

QByteArray PdfDestination(QPDFObjGen page, double height, double top) {
  // PDF measures upwards from the bottom: with height 842 and top 100 the jump goes to 742. The
  // null keeps the reader's current zoom.
  return '[' + PdfReference(page) + " /XYZ 0 " + PdfNumber(height - top) + " null]";
}

std::optional<QPDFObjGen> PdfReferenceValue(QByteArrayView value) {
  // PdfReferenceArray takes a bare "5 0 R" as well as "[5 0 R]", so arrays are refused here first.
  if (value.trimmed().startsWith('[')) return std::nullopt;
  const std::optional<std::vector<QPDFObjGen>> references = PdfReferenceArray(value);
  if (!references || references->size() != 1) return std::nullopt;
  return references->front();
}

std::optional<std::vector<QPDFObjGen>> PdfReferenceArray(QByteArrayView value) {
  Items items(value);
  if (!items.Flat()) return std::nullopt;
  std::vector<QPDFObjGen> references;
  // Takes three items a round: "[5 0 R 7 0 R]" gives two objects, "[]" an empty list. In "[5 0]"
  // the missing "R" reads as an empty item and fails the whole array.
  for (QByteArrayView first = items.Next(); !first.isEmpty(); first = items.Next()) {
    const std::optional<int> number = Count(first);
    const std::optional<int> gen = Count(items.Next());
    if (!number || *number == 0 || !gen || items.Next() != "R") return std::nullopt;
    references.emplace_back(*number, *gen);
  }
  return references;
}

std::optional<std::vector<double>> PdfNumberArray(QByteArrayView value) {
  Items items(value);
  if (!items.Array() || !items.Flat()) return std::nullopt;
  std::vector<double> numbers;
  for (QByteArrayView item = items.Next(); !item.isEmpty(); item = items.Next()) {
    bool ok = false;
    numbers.push_back(item.toDouble(&ok));
    // An array with a reference among its numbers ends here, at the "R" if not before.
    if (!ok) return std::nullopt;
  }
  return numbers;
}

}  // namespace zarvel
