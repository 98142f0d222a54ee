#pragma once

#include <QByteArray>

namespace zarvel {

// The lexical pieces of PDF text shared by the readers and editors of a painted file's objects.

// White space as PDF counts it (NUL included).
inline bool IsPdfSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Whether `c` ends a name or other plain token: white space or a delimiter.
inline bool EndsPdfToken(char c) {
  return IsPdfSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '{' || c == '}' || c == '/' || c == '%';
}

// The end of the name or other plain token starting at `at` (a name's slash included).
qsizetype PdfTokenEnd(const QByteArray& text, qsizetype at);
// The end of the literal string starting at `at`: nested parentheses balance, a backslash escapes;
// the text's size when the string is not closed in it.
qsizetype PdfStringEnd(const QByteArray& text, qsizetype at);
// The first position at or after `at` that is neither white space nor in a comment.
qsizetype SkipPdfSpaceAndComments(const QByteArray& text, qsizetype at);

}  // namespace zarvel
