/*
 * Holds the log protocols and sessions and distributes each record to the protocols. Records come
 * in through Send and kept content goes out through Drain, both under FLock, which also guards
 * changes to the two lists.
 */
#include "base/log/log_kit.h"

#include "base/log/log_connections.h"
#include "base/log/log_kit_session.h"
#include "base/log/log_memory_protocol.h"

namespace zarvel {

LogKit::LogKit(QString appName) : FAppName(std::move(appName)) {}

// Defined here because destroying the sessions needs the complete LogKitSession type, which the
// header only declares.
LogKit::~LogKit() = default;

QString LogKit::VersionText() { return QStringLiteral("1.0"); }

void LogKit::SetConnections(const QString& connections) {
  // The new list is built before the lock is taken, so logging threads wait only for the swap.
  std::vector<std::unique_ptr<LogProtocol>> protocols;
  if (const auto parsed = ParseLogConnections(connections)) {
    for (const LogConnection& connection : *parsed) {
      if (connection.protocol != u"mem") continue;
      if (auto memory = MemoryLogProtocol::FromOptions(connection.options))
        protocols.push_back(std::move(memory));
    }
  }
  const std::lock_guard guard(FLock);
  FConnections = connections;
  FProtocols = std::move(protocols);
}

void LogKit::AddProtocol(std::unique_ptr<LogProtocol> protocol) {
  const std::lock_guard guard(FLock);
  FProtocols.push_back(std::move(protocol));
}

LogKitSession* LogKit::AddSession(std::unique_ptr<LogKitSession> session) {
  const std::lock_guard guard(FLock);
  FSessions.push_back(std::move(session));
  // The pointer stays valid when the vector grows, because only the owning pointers move.
  return FSessions.back().get();
}

QByteArray LogKit::Drain(QStringView protocolName) {
  const std::lock_guard guard(FLock);
  for (const auto& protocol : FProtocols) {
    if (protocol->Name() == protocolName) return protocol->Drain();
  }
  return {};
}

void LogKit::Send(const LogEntry& entry) {
  // The lock is held during the writes, which keeps records from different threads whole and in
  // one order. It is not recursive, so a protocol must not call back into the kit's locking
  // methods from Write.
  const std::lock_guard guard(FLock);
  for (const auto& protocol : FProtocols) protocol->Write(entry);
}

void LogKit::Send(const LogProcessFlow& record) {
  const std::lock_guard guard(FLock);
  for (const auto& protocol : FProtocols) protocol->Write(record);
}

}  // namespace zarvel
