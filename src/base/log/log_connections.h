#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace zarvel {

// One protocol of a log kit's connection string, as in mem(astext="true", indent="true").
struct LogConnection {
  QString protocol;                // lower case
  QMap<QString, QString> options;  // option names lower case, values as written
};

// Parses a connection string: protocols separated by commas, each a name followed by a
// parenthesised, comma-separated list of name=value options. A value is either double-quoted
// (a backslash before a double quote keeps the quote in the value) or runs to the next comma,
// closing parenthesis or blank. Gives nothing for a malformed string; an empty string gives no
// protocols.
std::optional<std::vector<LogConnection>> ParseLogConnections(QStringView text);

}  // namespace zarvel
