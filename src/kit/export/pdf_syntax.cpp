/*
 * Finds where a piece of PDF text ends by scanning forward from a given index, without changing
 * the text.
 */
#include "kit/export/pdf_syntax.h"

namespace zarvel {

qsizetype PdfTokenEnd(const QByteArray& text, qsizetype at) {
  // The first character is passed untested, since a name's own slash would end it: from 0,
  // "/Type/Page" gives 5.
  ++at;
  while (at < text.size() && !EndsPdfToken(text[at])) ++at;
  return at;
}

qsizetype PdfStringEnd(const QByteArray& text, qsizetype at) {
  int depth = 0;
  for (; at < text.size(); ++at) {
    // Steps over the escaped character, so "(a\)b)" ends at 6.
    if (text[at] == '\\')
      ++at;
    else if (text[at] == '(')
      ++depth;
    else if (text[at] == ')' && --depth == 0)
      return at + 1;
  }
  return text.size();
}

qsizetype SkipPdfSpaceAndComments(const QByteArray& text, qsizetype at) {
  while (at < text.size()) {
    if (text[at] == '%')
      while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    else if (IsPdfSpace(text[at]))
      ++at;
    else
      break;
  }
  return at;
}

}  // namespace zarvel
