/*
 * Finds and edits entries in the raw text of a PDF dictionary by scanning its tokens, without
 * building objects. AfterTopLevelKey locates a key and ValueEnd measures the value behind it;
 * reading and replacing both work on the offsets these two give. Nothing is cached, so an offset
 * holds only until the text changes.
 */
#include "kit/export/pdf_dictionary_text.h"

#include "kit/export/pdf_syntax.h"

#include <optional>

namespace zarvel {

namespace {

// The position just after `key` at the top level of the dictionary `text`; nothing when the key
// is not there.
std::optional<qsizetype> AfterTopLevelKey(const QByteArray& text, QByteArrayView key) {
  int depth = 0;  // 1 inside the dictionary itself
  qsizetype at = 0;
  while (at < text.size()) {
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (IsPdfSpace(c)) {
      ++at;
    } else if (c == '%') {
      while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    } else if (c == '(') {
      // Jumped over whole, so a slash or bracket inside a string neither looks like a key nor
      // changes the depth.
      at = PdfStringEnd(text, at);
    } else if (c == '<' && next == '<') {
      ++depth;
      at += 2;
    } else if (c == '>' && next == '>') {
      // The dictionary's own ">>" takes the depth from 1 to 0 and ends the search.
      if (--depth <= 0) return std::nullopt;
      at += 2;
    } else if (c == '<') {
      // A hex string. Without a closing ">" the scan goes to the end of the text and finds no key.
      const qsizetype end = text.indexOf('>', at);
      at = end < 0 ? text.size() : end + 1;
    } else if (c == '[' || c == '{') {
      ++depth;
      ++at;
    } else if (c == ']' || c == '}') {
      --depth;
      ++at;
    } else {
      const qsizetype end = PdfTokenEnd(text, at);
      // Whole tokens are compared, so "/Font" does not match "/FontName". In "<</A<</B 1>>/B 2>>"
      // the first /B is passed over at depth 2 and the second matches at depth 1.
      if (depth == 1 && c == '/' && QByteArrayView(text).sliced(at, end - at) == key) return end;
      at = end;
    }
  }
  return std::nullopt;
}

bool IsDigits(QByteArrayView token) {
  if (token.isEmpty()) return false;
  for (const char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

// The end of the plain token at `at`, or of the reference "N G R" that starts there.
qsizetype PlainValueEnd(const QByteArray& text, qsizetype at) {
  const qsizetype end = PdfTokenEnd(text, at);
  // Only an unsigned whole number can start a reference; "-5" or "1.5" ends here as a plain value.
  if (!IsDigits(QByteArrayView(text).sliced(at, end - at))) return end;
  const qsizetype gen = SkipPdfSpaceAndComments(text, end);
  if (gen >= text.size() || EndsPdfToken(text[gen])) return end;
  const qsizetype genEnd = PdfTokenEnd(text, gen);
  if (!IsDigits(QByteArrayView(text).sliced(gen, genEnd - gen))) return end;
  const qsizetype r = SkipPdfSpaceAndComments(text, genEnd);
  // In "12 0 R/Next" this gives offset 6, just after the R; for "12 0 5" the value is just "12".
  if (r < text.size() && text[r] == 'R' && (r + 1 == text.size() || EndsPdfToken(text[r + 1])))
    return r + 1;
  return end;
}

// The end of the value (of any type, containers with all they hold) that starts at `at`.
qsizetype ValueEnd(const QByteArray& text, qsizetype at) {
  int depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    // A container's end where a value should start: the value is missing.
    if (depth == 0 && (c == ']' || (c == '>' && next == '>'))) return at;
    if (c == '(') {
      at = PdfStringEnd(text, at);
    } else if (c == '<' && next == '<') {
      ++depth;
      at += 2;
    } else if (c == '>' && next == '>') {
      --depth;
      at += 2;
    } else if (c == '<') {
      const qsizetype end = text.indexOf('>', at);
      at = end < 0 ? text.size() : end + 1;
    } else if (c == '[') {
      ++depth;
      ++at;
    } else if (c == ']') {
      --depth;
      ++at;
    } else {
      // Inside a container only its closing bracket matters, so the parts of a reference may pass
      // one by one. At depth 0 the value ends with this token, so a reference has to be taken
      // whole.
      at = depth == 0 ? PlainValueEnd(text, at) : PdfTokenEnd(text, at);
    }
    // For "[1 [2] 3]" the depth runs 1, 2, 1, 0, and the scan stops after the last bracket.
    if (depth <= 0) return at;
    at = SkipPdfSpaceAndComments(text, at);
  }
  return at;
}

}  // namespace

std::optional<QByteArray> TopLevelValue(const QByteArray& dictionary, QByteArrayView key) {
  const std::optional<qsizetype> after = AfterTopLevelKey(dictionary, key);
  if (!after) return std::nullopt;
  const qsizetype start = SkipPdfSpaceAndComments(dictionary, *after);
  // A key without a value, as in "<</A>>", gives an empty text, not nothing.
  return dictionary.mid(start, ValueEnd(dictionary, start) - start);
}

void SetTopLevelValue(QByteArray& dictionary, QByteArrayView key, QByteArrayView value) {
  const std::optional<qsizetype> after = AfterTopLevelKey(dictionary, key);
  if (!after) {
    dictionary = WithFirstEntry(dictionary, key, value);
    return;
  }
  const qsizetype start = SkipPdfSpaceAndComments(dictionary, *after);
  // The old spacing goes with the old value; the space put in front keeps a number from running
  // into the key.
  dictionary.replace(*after, ValueEnd(dictionary, start) - *after, ' ' + value.toByteArray());
}

bool HasTopLevelKey(const QByteArray& dictionary, QByteArrayView key) {
  return AfterTopLevelKey(dictionary, key).has_value();
}

bool ReplaceTopLevelName(QByteArray& dictionary, QByteArrayView key, QByteArrayView name) {
  const std::optional<qsizetype> after = AfterTopLevelKey(dictionary, key);
  if (!after) return false;
  qsizetype start = *after;
  while (start < dictionary.size() && IsPdfSpace(dictionary[start])) ++start;
  // Checked before any change, so a false return leaves the text untouched.
  if (start >= dictionary.size() || dictionary[start] != '/') return false;
  dictionary.replace(start, PdfTokenEnd(dictionary, start) - start, name.toByteArray());
  return true;
}

QByteArray WithFirstEntry(const QByteArray& dictionary, QByteArrayView key, QByteArrayView value) {
  const qsizetype open = dictionary.indexOf("<<");
  if (open < 0) return dictionary;
  QByteArray entry = ' ' + key.toByteArray() + ' ' + value.toByteArray();
  // "<</A 1>>" with /B and 2 becomes "<< /B 2/A 1>>".
  return QByteArray(dictionary).insert(open + 2, entry);
}

}  // namespace zarvel
