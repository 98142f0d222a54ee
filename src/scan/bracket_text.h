#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zarvel {

// A bracketed expression found by MatchBracket: the text between the opening bracket and its
// matching closing bracket, and the index of that closing bracket (for an unclosed bracket the
// index of the text's last character, which is then not part of the content).
struct BracketMatch {
  QStringView Content;
  qsizetype End = 0;
};

// Matches a bracket that opens exactly at `start` (0-based). "[" and "]" count only outside quoted
// text: a double quote toggles double-quoted text unless inside single quotes, and a single quote
// toggles single-quoted text unless inside double quotes. Nested brackets stay inside the content.
// A bracket still open at the end of the text yields everything after it except the last character;
// an opening bracket that is the text's last character yields nothing. The content views `text`.
std::optional<BracketMatch> MatchBracket(QStringView text, qsizetype start);

// A field reference split into its data set name and field name, views into the split text; both
// empty when the text is none.
struct FieldReference {
  QStringView DataSetName;
  QStringView FieldName;
  bool IsComplete() const { return !DataSetName.isEmpty() && !FieldName.isEmpty(); }
};

// Splits a text of the form data set name, dot, field name in double quotes (Customers."Name") at
// its first dot-quote pair; the text must end in a double quote. Nothing is trimmed or checked, so
// a."b" + c."d" gives a and everything from b to d.
FieldReference SplitFieldReference(QStringView text);

}  // namespace zarvel
