/*
 * Keeps the log in memory as formatted text lines within a byte limit. Write formats an entry,
 * drops old lines until the new one fits and appends it; Drain hands over what is left.
 * FBacklogBytes must equal the summed sizes of the lines in FLines, since eviction relies on it.
 */
#include "base/log/log_memory_protocol.h"

#include <limits>
#include <optional>

namespace zarvel {

using namespace Qt::StringLiterals;

namespace {

std::optional<bool> ParseBoolean(const QString& text) {
  if (text.compare(u"true", Qt::CaseInsensitive) == 0) return true;
  if (text.compare(u"false", Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

}  // namespace

std::unique_ptr<MemoryLogProtocol> MemoryLogProtocol::FromOptions(
    const QMap<QString, QString>& options) {
  // A missing or unrecognised value counts as true, so only a readable "false" yields no protocol.
  if (!ParseBoolean(options.value(QStringLiteral("astext"), QStringLiteral("true"))).value_or(true))
    return nullptr;
  MemoryLogOptions parsed;
  bool isNumber = false;
  const qint64 kibibytes = options.value(QStringLiteral("maxsize")).toLongLong(&isNumber);
  // The upper bound keeps the multiplication from overflowing; "64" gives 65536 bytes, while zero,
  // negative or non-numeric text keeps the default.
  if (isNumber && kibibytes > 0 && kibibytes <= std::numeric_limits<qint64>::max() / 1024)
    parsed.maxSizeBytes = kibibytes * 1024;
  parsed.indent = ParseBoolean(options.value(QStringLiteral("indent"))).value_or(false);
  return std::make_unique<MemoryLogProtocol>(parsed);
}

void MemoryLogProtocol::Write(const LogEntry& entry) {
  // Lowered before formatting, so a leave line aligns with its enter line; an unmatched leave
  // cannot take the count below zero.
  if (entry.type == LogEntryType::LeaveMethod && FOpenMethods > 0) --FOpenMethods;
  QString line = u'[' + entry.timestamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                 u"] "_s + LogLevelName(entry.level).toString() + u": "_s;
  if (FOptions.indent) line += QString(3 * FOpenMethods, u' ');
  line += entry.title;
  line += u"\r\n";
  if (entry.type == LogEntryType::EnterMethod) ++FOpenMethods;

  QByteArray bytes = line.toUtf8();
  if (bytes.size() > FOptions.maxSizeBytes)
    return;  // a line larger than the whole backlog is not kept, and pushes nothing out
  // Ends before front() could meet an empty deque, because the line alone fits the limit.
  while (FBacklogBytes + bytes.size() > FOptions.maxSizeBytes) {
    FBacklogBytes -= FLines.front().size();
    FLines.pop_front();
  }
  FBacklogBytes += bytes.size();
  FLines.push_back(std::move(bytes));
}

// The open-method count survives, so later lines keep their indentation.
QByteArray MemoryLogProtocol::Drain() {
  QByteArray text;
  text.reserve(3 + FBacklogBytes);
  text.append("\xEF\xBB\xBF");
  for (const QByteArray& line : FLines) text.append(line);
  FLines.clear();
  FBacklogBytes = 0;
  return text;
}

}  // namespace zarvel
