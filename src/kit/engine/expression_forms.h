#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace zarvel {

// The plain forms of expressions the engine answers itself, without the script runtime: field
// references, names of variables, literals and aggregate calls. They are by far the most common
// expressions of templates.

// `<Orders."Total">` or `Orders."Total"`: the data set and field names.
bool ParseFieldReference(QStringView expression, QString& dataSet, QString& field);

// A name (letters, digits, "_", a final "#" allowed, not starting with a digit), optionally in
// angle brackets: the name.
bool ParseName(QStringView expression, QString& name);

// An aggregate call SUM, AVG, MIN, MAX or COUNT spanning the whole expression: the function name
// in upper case and its arguments split at top-level commas, trimmed.
bool ParseAggregateCall(QStringView expression, QString& function, QStringList& arguments);

// Equality of two operands at the top level ("a = b"; not "<=", ">=", "<>", ":="): the operands.
bool ParseEquality(QStringView expression, QString& left, QString& right);

// The expressions of a text between its delimiters: start of the opening delimiter and end
// (index of the closing one) of each, in order. Nested openings count; quoted text does not. An
// expression left open ends the list with end -1.
std::vector<std::pair<qsizetype, qsizetype>> FindExpressions(const QString& text,
                                                             const QString& open,
                                                             const QString& close);

}  // namespace zarvel
