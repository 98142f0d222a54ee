#pragma once

#include "base/log/log_protocol.h"

#include <QMap>

#include <deque>
#include <memory>

namespace zarvel {

// What the connection string's "mem" options ask of the in-memory protocol.
struct MemoryLogOptions {
  qint64 maxSizeBytes = 2048 * 1024;  // "maxsize", given in KiB
  bool indent = false;                // "indent": three blanks per open method before the title
};

// The in-memory text protocol "mem": formats each entry into its line when the entry is made (so
// the indentation is the one of that moment) and keeps the lines in a backlog of at most
// maxSizeBytes UTF-8 bytes, dropping the oldest lines first. Process-flow records make no line.
class MemoryLogProtocol : public LogProtocol {
public:
  explicit MemoryLogProtocol(MemoryLogOptions options) : FOptions(options) {}

  // The protocol for a "mem" connection's options (names in lower case): "maxsize" in KiB
  // (default 2048), "indent" and "astext" ("true"/"false", default false and true). Lines of text
  // are the only form kept, so astext="false" makes no protocol.
  static std::unique_ptr<MemoryLogProtocol> FromOptions(const QMap<QString, QString>& options);

  QString Name() const override { return QStringLiteral("mem"); }
  void Write(const LogEntry& entry) override;
  void Write(const LogProcessFlow&) override {}
  // The UTF-8 byte-order mark, then every kept line ("[yyyy-mm-dd hh:nn:ss.zzz] Level: " +
  // indentation + title + CR LF) oldest first; the backlog is empty afterwards.
  QByteArray Drain() override;

private:
  MemoryLogOptions FOptions;
  std::deque<QByteArray> FLines;
  qint64 FBacklogBytes = 0;
  int FOpenMethods = 0;
};

}  // namespace zarvel
