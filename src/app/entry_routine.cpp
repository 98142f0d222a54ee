/*
 * Runs one launch mode inside a logging session and turns an escaping exception into exit code 1.
 * The session and the host are locals of RunLaunchMode, called inside the try block, so stack
 * unwinding has released both by the time a handler reports the error.
 */
#include "app/entry_routine.h"

#include "app/display.h"
#include "base/exception.h"
#include "base/log/log_session.h"

#include <QMessageBox>

namespace zarvel {

namespace {

// Destroys the logging session when the entry routine is left, normally or by an error.
class LogSessionScope {
public:
  LogSessionScope() {
    LogSessionCreate();
    LogSessionStart(AppLogKit()->Enabled());
  }
  ~LogSessionScope() { LogSessionDestroy(); }
  LogSessionScope(const LogSessionScope&) = delete;
  LogSessionScope& operator=(const LogSessionScope&) = delete;
};

void RunLaunchMode(LaunchMode mode, const QStringList& arguments,
                   const LaunchHostFactory& createHost) {
  const LogSessionScope logging;
  std::unique_ptr<LaunchHost> host = createHost();
  DispatchLaunch(mode, arguments, *host);
  // Frees the host while logging still runs. When DispatchLaunch throws, reverse destruction order
  // gives the same sequence, because the session is declared first.
  host.reset();
}

int ReportEscapedError(const QString& message, std::ostream& errors) {
  // Written and flushed first, since the message box blocks until it is closed.
  errors << "zarvel: " << message.toStdString() << std::endl;
  if (WindowsCanBeShown()) QMessageBox::critical(nullptr, QStringLiteral("Zarvel"), message);
  return 1;
}

}  // namespace

int RunEntryRoutine(LaunchMode mode, const QStringList& arguments,
                    const LaunchHostFactory& createHost, std::ostream& errors) {
  try {
    RunLaunchMode(mode, arguments, createHost);
    return 0;
  } catch (const Exception& error) {
    return ReportEscapedError(error.Message(), errors);
  } catch (const std::exception& error) {
    return ReportEscapedError(QString::fromUtf8(error.what()), errors);
  }
}

}  // namespace zarvel
