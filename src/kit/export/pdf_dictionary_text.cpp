#include "kit/export/pdf_dictionary_text.h"

#include <optional>

namespace zarvel {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
  return IsSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '{' || c == '}' || c == '/' || c == '%';
}

// The end of the name or other plain token starting at `at` (a name's slash included).
qsizetype TokenEnd(const QByteArray& text, qsizetype at) {
  ++at;
  while (at < text.size() && !IsDelimiter(text[at])) ++at;
  return at;
}

// The end of the literal string starting at `at`: nested parentheses balance, a backslash escapes.
qsizetype StringEnd(const QByteArray& text, qsizetype at) {
  int depth = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '\\')
      ++at;
    else if (text[at] == '(')
      ++depth;
    else if (text[at] == ')' && --depth == 0)
      return at + 1;
  }
  return at;
}

// The position just after `key` at the top level of the dictionary `text`; nothing when the key
// is not there.
std::optional<qsizetype> AfterTopLevelKey(const QByteArray& text, QByteArrayView key) {
  int depth = 0;  // 1 inside the dictionary itself
  qsizetype at = 0;
  while (at < text.size()) {
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (IsSpace(c)) {
      ++at;
    } else if (c == '%') {
      while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    } else if (c == '(') {
      at = StringEnd(text, at);
    } else if (c == '<' && next == '<') {
      ++depth;
      at += 2;
    } else if (c == '>' && next == '>') {
      if (--depth <= 0) return std::nullopt;
      at += 2;
    } else if (c == '<') {
      const qsizetype end = text.indexOf('>', at);
      at = end < 0 ? text.size() : end + 1;
    } else if (c == '[' || c == '{') {
      ++depth;
      ++at;
    } else if (c == ']' || c == '}') {
      --depth;
      ++at;
    } else {
      const qsizetype end = TokenEnd(text, at);
      if (depth == 1 && c == '/' && QByteArrayView(text).sliced(at, end - at) == key) return end;
      at = end;
    }
  }
  return std::nullopt;
}

qsizetype SkipSpaceAndComments(const QByteArray& text, qsizetype at) {
  while (at < text.size()) {
    if (text[at] == '%')
      while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    else if (IsSpace(text[at]))
      ++at;
    else
      break;
  }
  return at;
}

bool IsDigits(QByteArrayView token) {
  if (token.isEmpty()) return false;
  for (const char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

// The end of the plain token at `at`, or of the reference "N G R" that starts there.
qsizetype PlainValueEnd(const QByteArray& text, qsizetype at) {
  const qsizetype end = TokenEnd(text, at);
  if (!IsDigits(QByteArrayView(text).sliced(at, end - at))) return end;
  const qsizetype gen = SkipSpaceAndComments(text, end);
  if (gen >= text.size() || IsDelimiter(text[gen])) return end;
  const qsizetype genEnd = TokenEnd(text, gen);
  if (!IsDigits(QByteArrayView(text).sliced(gen, genEnd - gen))) return end;
  const qsizetype r = SkipSpaceAndComments(text, genEnd);
  if (r < text.size() && text[r] == 'R' && (r + 1 == text.size() || IsDelimiter(text[r + 1])))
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
      at = StringEnd(text, at);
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
      at = depth == 0 ? PlainValueEnd(text, at) : TokenEnd(text, at);
    }
    if (depth <= 0) return at;
    at = SkipSpaceAndComments(text, at);
  }
  return at;
}

}  // namespace

std::optional<QByteArray> TopLevelValue(const QByteArray& dictionary, QByteArrayView key) {
  const std::optional<qsizetype> after = AfterTopLevelKey(dictionary, key);
  if (!after) return std::nullopt;
  const qsizetype start = SkipSpaceAndComments(dictionary, *after);
  return dictionary.mid(start, ValueEnd(dictionary, start) - start);
}

void SetTopLevelValue(QByteArray& dictionary, QByteArrayView key, QByteArrayView value) {
  const std::optional<qsizetype> after = AfterTopLevelKey(dictionary, key);
  if (!after) {
    dictionary = WithFirstEntry(dictionary, key, value);
    return;
  }
  const qsizetype start = SkipSpaceAndComments(dictionary, *after);
  dictionary.replace(*after, ValueEnd(dictionary, start) - *after, ' ' + value.toByteArray());
}

bool HasTopLevelKey(const QByteArray& dictionary, QByteArrayView key) {
  return AfterTopLevelKey(dictionary, key).has_value();
}

bool ReplaceTopLevelName(QByteArray& dictionary, QByteArrayView key, QByteArrayView name) {
  const std::optional<qsizetype> after = AfterTopLevelKey(dictionary, key);
  if (!after) return false;
  qsizetype start = *after;
  while (start < dictionary.size() && IsSpace(dictionary[start])) ++start;
  if (start >= dictionary.size() || dictionary[start] != '/') return false;
  dictionary.replace(start, TokenEnd(dictionary, start) - start, name.toByteArray());
  return true;
}

QByteArray WithFirstEntry(const QByteArray& dictionary, QByteArrayView key, QByteArrayView value) {
  const qsizetype open = dictionary.indexOf("<<");
  if (open < 0) return dictionary;
  QByteArray entry = ' ' + key.toByteArray() + ' ' + value.toByteArray();
  return QByteArray(dictionary).insert(open + 2, entry);
}

}  // namespace zarvel
