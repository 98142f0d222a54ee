#pragma once

#include "base/log/log_kit_session.h"
#include "base/log/log_routine_name.h"

#include <QByteArray>

#include <functional>

namespace zarvel {

// The program's log session: method tracking by routine name, errors with the call stack, and the
// start-up entries that describe the executable and its environment.
class TkvxSiSession : public LogKitSession {
public:
  using LogKitSession::LogKitSession;

  // When true, file details gain an "MD5 = " line and the environment details a picture of the
  // desktop. False after creation, the state the program runs in.
  bool HardLog = false;
  // Gives the desktop as PNG bytes (empty when there is none); filled by the GUI layer, which alone
  // can take it. Unset, the environment details have no picture even with HardLog.
  std::function<QByteArray()> DesktopScreenshot;

  // A tracker at level Debug named after the calling routine; when `instance` is given, a
  // pointer entry "Self" with its address follows the enter entry. Empty while logging is off.
  MethodTracker DebugTrackMethod(const void* instance = nullptr,
                                 SourceLocation caller = SourceLocation::current());

  // An error entry titled `title` whose attached text is the caller's call stack (see
  // CurrentStackText), starting at the routine that called this one.
  void LogErrorWithStack(const QString& title);

  // At level Debug: the executable's details, "ReportKit" = '4.15.4', "LogKit" = the kit's
  // version, the desktop picture (HardLog only), "System information", "Memory statistic".
  void LogEnvironmentDetails();
  // At level Debug: the executable's details and "ReportKit" = '4.15.4'.
  void LogProgramDetails();
  // At level Debug, a named string entry titled with the module's file name whose value is
  // "\r\nPath = ...", "\r\nVersion = ...", (HardLog only) "\r\nMD5 = ...", "\r\nCreated = ...",
  // "\r\nModified = ...", "\r\nAccessed = ...", "\r\nSize = ..."; an empty name means the
  // executable (see LoadedModulePath). Figures that cannot be read are left empty.
  void LogModuleFileDetails(const QString& moduleName);
};

}  // namespace zarvel
