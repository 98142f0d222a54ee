#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <qpdf/QPDFObjGen.hh>

#include <optional>
#include <vector>

class QString;

namespace zarvel {

// The text of the PDF values the export writes into an update section of a file.

// A number with at most two decimals, without exponent or trailing zeros.
QByteArray PdfNumber(double value);
// The reference "N G R" to the object `id`.
QByteArray PdfReference(QPDFObjGen id);
// `bytes` as a hexadecimal string.
QByteArray PdfHexString(QByteArrayView bytes);
// A text string: UTF-16BE after a byte order mark, as a hexadecimal string.
QByteArray PdfTextString(const QString& text);
// A jump to `page` whose top edge is `height` points above its bottom: the page's left edge at
// `top` points below that edge.
QByteArray PdfDestination(QPDFObjGen page, double height, double top);
// The object a reference's text "N G R" names; nothing for other values.
std::optional<QPDFObjGen> PdfReferenceValue(QByteArrayView value);
// The objects an array's text of references names, in order; nothing when it holds other values.
std::optional<std::vector<QPDFObjGen>> PdfReferenceArray(QByteArrayView value);
// The items of an array's text of numbers; nothing when it holds other values.
std::optional<std::vector<double>> PdfNumberArray(QByteArrayView value);

}  // namespace zarvel
