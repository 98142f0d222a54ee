#include "base/log/log_session.h"

#include "base/log/log_module_path.h"

#include <QFileInfo>

namespace zarvel {

namespace {

std::unique_ptr<LogKit> gKit;
TkvxSiSession* gSession = nullptr;  // owned by gKit
// Set by the first start that enables logging: later starts log only the memory statistics.
bool gFirstStartDone = false;

}  // namespace

void LogSessionCreate() {
  gSession = nullptr;
  gKit = std::make_unique<LogKit>(QFileInfo(LoadedModulePath({})).fileName());
  gKit->SetConnections(QStringLiteral(R"(mem(astext="true", indent="true"))"));
  auto session = std::make_unique<TkvxSiSession>(*gKit, QStringLiteral("REzozir"));
  session->HardLog = false;
  gSession = session.get();
  gKit->AddSession(std::move(session));
}

void LogSessionStart(bool alreadyEnabled) {
  if (!gSession) return;
  const MethodTracker outer = gSession->DebugTrackMethod();  // logging is still off: empty
  if (alreadyEnabled) return;
  gKit->SetEnabled(true);
  gSession->EnterProcess(LogLevel::Debug);
  const MethodTracker inner = gSession->DebugTrackMethod();
  if (!gFirstStartDone) {
    gSession->LogEnvironmentDetails();
    gFirstStartDone = true;
  } else {
    gSession->LogMemoryStatistic(LogLevel::Debug);
  }
}

void LogSessionStop() {
  if (!gSession) return;
  // Released after the kit is disabled, so only its enter entry is recorded.
  const MethodTracker tracker = gSession->DebugTrackMethod();
  if (gKit->Enabled()) {
    gSession->LeaveProcess(LogLevel::Debug);
    gKit->SetEnabled(false);
  }
}

void LogSessionDestroy() {
  LogSessionStop();
  gSession = nullptr;
  gKit.reset();
}

LogKit* AppLogKit() { return gKit.get(); }

TkvxSiSession* AppLogSession() { return gSession; }

}  // namespace zarvel
