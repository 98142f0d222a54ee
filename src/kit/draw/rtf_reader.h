#pragma once

#include <QByteArray>

class QTextDocument;

namespace zarvel {

// Reads an RTF document into a text document: fonts (with their character sets), sizes, bold,
// italic, underline, strike-out, sub- and superscript, text and highlight colours, paragraph
// alignment, indents and spacing, line breaks, tabs, Unicode characters and simple tables (rows of
// cells). Control words it does not know are skipped, and so are the groups of destinations it
// does not show (style sheets, pictures, headers, field instructions and every "\*" group).
//
// Sizes are taken in pixels at 96 dots per inch multiplied by `scale` (so a document can be laid
// out at the same enlarged size as other text and painted scaled down). The document is cleared
// first. Returns false, with the document empty, when the data does not start an RTF group; text
// that ends early keeps what was read.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document, double scale = 1);

}  // namespace zarvel
