#include "scan/bracket_text.h"

namespace zarvel {

std::optional<BracketMatch> MatchBracket(QStringView text, qsizetype start) {
  // Without "[" at the start the depth never leaves 0 and the walk ends on its first character.
  if (start < 0 || start >= text.size() || text[start] != u'[') return std::nullopt;
  const qsizetype last = text.size() - 1;
  int depth = 0;
  bool inSingleQuotes = false;
  bool inDoubleQuotes = false;
  qsizetype position = start;
  for (;; ++position) {
    const QChar c = text[position];
    if (!inSingleQuotes && !inDoubleQuotes) {
      if (c == u'[')
        ++depth;
      else if (c == u']')
        --depth;
    }
    if (!inSingleQuotes && c == u'"') inDoubleQuotes = !inDoubleQuotes;
    if (!inDoubleQuotes && c == u'\'') inSingleQuotes = !inSingleQuotes;
    if (depth == 0 || position == last) break;
  }
  // An unclosed bracket on the last character has nothing after it to hand on.
  if (depth != 0 && position == start) return std::nullopt;
  // Closed: the content ends before the closing bracket. Unclosed: the walk stopped on the last
  // character, which is left out all the same.
  return BracketMatch{text.sliced(start + 1, position - start - 1), position};
}

FieldReference SplitFieldReference(QStringView text) {
  if (!text.endsWith(u'"')) return {};
  qsizetype dot = 0;
  while (dot + 1 < text.size() && !(text[dot] == u'.' && text[dot + 1] == u'"')) ++dot;
  if (dot + 1 >= text.size()) return {};
  const qsizetype fieldStart = dot + 2;
  const qsizetype fieldLength = text.size() - 1 - fieldStart;
  // In a."  the closing quote is the dot's own quote: the field name is empty.
  return {text.left(dot), fieldLength > 0 ? text.sliced(fieldStart, fieldLength) : QStringView()};
}

}  // namespace zarvel
