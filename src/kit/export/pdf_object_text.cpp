#include "kit/export/pdf_object_text.h"

#include <QList>
#include <QString>

#include <cmath>

namespace zarvel {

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
  for (const QChar c : text) {
    utf16 += char(c.unicode() >> 8);
    utf16 += char(c.unicode() & 0xFF);
  }
  return PdfHexString(utf16);
}

QByteArray PdfDestination(QPDFObjGen page, double height, double top) {
  return '[' + PdfReference(page) + " /XYZ 0 " + PdfNumber(height - top) + " null]";
}

std::optional<QPDFObjGen> PdfReferenceValue(QByteArrayView value) {
  const QList<QByteArray> parts = value.toByteArray().simplified().split(' ');
  if (parts.size() != 3 || parts[2] != "R") return std::nullopt;
  bool numberOk = false, genOk = false;
  const int number = parts[0].toInt(&numberOk);
  const int gen = parts[1].toInt(&genOk);
  if (!numberOk || !genOk || number <= 0 || gen < 0) return std::nullopt;
  return QPDFObjGen(number, gen);
}

}  // namespace zarvel
