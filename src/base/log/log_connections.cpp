/*
 * Turns a log connection string into a list of protocols with their options. ParseLogConnections
 * makes a reader for one text, and ReadAll calls ReadConnection for each protocol, which calls
 * ReadName and ReadValue for its options. They all advance one shared position, and the first
 * syntax error discards the whole result.
 */
#include "base/log/log_connections.h"

namespace zarvel {

namespace {

// A recursive-descent reader over the connection string; every Read* returns false on a syntax
// error and leaves the position wherever it stopped.
class ConnectionReader {
public:
  explicit ConnectionReader(QStringView text) : FText(text) {}

  std::optional<std::vector<LogConnection>> ReadAll() {
    std::vector<LogConnection> connections;
    SkipBlanks();
    // Blank text is valid and gives an empty list, unlike a syntax error, which gives nullopt.
    if (AtEnd()) return connections;
    for (;;) {
      LogConnection connection;
      if (!ReadConnection(connection)) return std::nullopt;
      connections.push_back(std::move(connection));
      SkipBlanks();
      if (AtEnd()) return connections;
      if (!Accept(u',')) return std::nullopt;
      // After a comma another protocol must follow: "mem()," fails in the next round because
      // ReadName returns an empty name.
      SkipBlanks();
    }
  }

private:
  bool AtEnd() const { return FPosition >= FText.size(); }
  QChar Peek() const { return AtEnd() ? QChar() : FText[FPosition]; }

  bool Accept(QChar c) {
    if (AtEnd() || Peek() != c) return false;
    ++FPosition;
    return true;
  }

  void SkipBlanks() {
    while (!AtEnd() && Peek().isSpace()) ++FPosition;
  }

  QString ReadName() {
    const qsizetype start = FPosition;
    while (!AtEnd() && (Peek().isLetterOrNumber() || Peek() == u'_')) ++FPosition;
    // Empty when no letter, digit or underscore stands here; the callers treat that as a syntax
    // error.
    return FText.sliced(start, FPosition - start).toString().toLower();
  }

  bool ReadConnection(LogConnection& connection) {
    connection.protocol = ReadName();
    SkipBlanks();
    if (connection.protocol.isEmpty() || !Accept(u'(')) return false;
    SkipBlanks();
    if (Accept(u')')) return true;
    for (;;) {
      SkipBlanks();
      const QString name = ReadName();
      SkipBlanks();
      if (name.isEmpty() || !Accept(u'=')) return false;
      SkipBlanks();
      QString value;
      if (!ReadValue(value)) return false;
      // An option given twice keeps its last value.
      connection.options.insert(name, value);
      SkipBlanks();
      if (Accept(u')')) return true;
      if (!Accept(u',')) return false;
    }
  }

  bool ReadValue(QString& value) {
    if (Accept(u'"')) {
      while (!AtEnd()) {
        const QChar c = FText[FPosition++];
        if (c == u'"') return true;
        // Only a backslash directly before a quote is an escape; elsewhere it is kept, so "C:\x"
        // stays as written. A quoted value therefore cannot end in a single backslash, since the
        // closing quote would be taken as text.
        if (c == u'\\' && !AtEnd() && Peek() == u'"') {
          value += u'"';
          ++FPosition;
        } else {
          value += c;
        }
      }
      return false;  // unterminated
    }
    const qsizetype start = FPosition;
    while (!AtEnd() && Peek() != u',' && Peek() != u')' && !Peek().isSpace()) ++FPosition;
    value = FText.sliced(start, FPosition - start).toString();
    // An unquoted value must have at least one character, while a quoted one may be empty.
    return !value.isEmpty();
  }

  QStringView FText;
  qsizetype FPosition = 0;
};

}  // namespace

std::optional<std::vector<LogConnection>> ParseLogConnections(QStringView text) {
  return ConnectionReader(text).ReadAll();
}

}  // namespace zarvel
