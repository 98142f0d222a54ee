#pragma once

#include "base/log/log_level.h"
#include "base/log/log_protocol.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvel {

class LogKitSession;

// The logging kit's main object: the enabled switch, the kit-wide level, the protocols that
// receive the records and the sessions that make them. Logging is disabled after creation. The
// kit guards its protocols and sessions with its own lock, so sessions may log from any thread.
class LogKit {
public:
  explicit LogKit(QString appName);
  ~LogKit();
  LogKit(const LogKit&) = delete;
  LogKit& operator=(const LogKit&) = delete;

  // The version text of this kit, as the start-up entries report it.
  static QString VersionText();

  const QString& AppName() const { return FAppName; }

  // The connection string as last set. Setting it replaces every protocol by the ones it names;
  // "mem" is the one protocol known (see MemoryLogProtocol::FromOptions), other names are
  // ignored, and a malformed string leaves the kit without protocols.
  const QString& Connections() const { return FConnections; }
  void SetConnections(const QString& connections);
  // Adds a protocol beside those of the connection string, until the string is set again.
  void AddProtocol(std::unique_ptr<LogProtocol> protocol);

  bool Enabled() const { return FEnabled.load(); }
  void SetEnabled(bool enabled) { FEnabled.store(enabled); }

  // Entries below this level are not recorded by any session (default Debug: all pass).
  LogLevel Level() const { return FLevel.load(); }
  void SetLevel(LogLevel level) { FLevel.store(level); }
  // The level of session calls that take none (default Message).
  LogLevel DefaultLevel() const { return FDefaultLevel.load(); }
  void SetDefaultLevel(LogLevel level) { FDefaultLevel.store(level); }

  // Takes ownership of a session made on this kit; it lives until the kit is destroyed.
  LogKitSession* AddSession(std::unique_ptr<LogKitSession> session);

  // Hands over and forgets what the named protocol keeps (for "mem": the text log, see
  // MemoryLogProtocol::Drain); empty when the kit has no protocol of that name.
  QByteArray Drain(QStringView protocolName);

  // Passes a record to every protocol, in the order the protocols were added. Sessions decide
  // before whether the record is to be made at all.
  void Send(const LogEntry& entry);
  void Send(const LogProcessFlow& record);

private:
  QString FAppName;
  QString FConnections;
  std::atomic<bool> FEnabled{false};
  std::atomic<LogLevel> FLevel{LogLevel::Debug};
  std::atomic<LogLevel> FDefaultLevel{LogLevel::Message};
  std::mutex FLock;
  std::vector<std::unique_ptr<LogProtocol>> FProtocols;
  // Declared last so that sessions are destroyed first, while the kit they refer to is whole.
  std::vector<std::unique_ptr<LogKitSession>> FSessions;
};

}  // namespace zarvel
