#pragma once

#include "base/log/log_level.h"
#include "base/log/log_protocol.h"

#include <QString>

#include <atomic>
#include <exception>
#include <memory>

namespace zarvel {

class LogKit;
class LogKitSession;

// Records the leave entry of a method when it is destroyed (the enter entry was recorded when the
// session made it). Move-only. An empty tracker records nothing; so does a tracker whose session
// no longer exists, or one released while logging is off.
class MethodTracker {
public:
  MethodTracker() = default;
  MethodTracker(MethodTracker&& other) noexcept;
  MethodTracker& operator=(MethodTracker&& other) noexcept;
  ~MethodTracker();

  // Whether the tracker will try to record a leave entry when released.
  explicit operator bool() const { return FSession != nullptr; }

private:
  friend class LogKitSession;
  MethodTracker(LogKitSession& session, LogLevel level, QString method);
  void Release();

  LogKitSession* FSession = nullptr;
  std::weak_ptr<void> FSessionAlive;
  LogLevel FLevel = LogLevel::Debug;
  QString FMethod;
};

// A named source of log entries on a kit. Every call records only while the kit is enabled and
// the call's level is at or above both the kit's and the session's level; calls without a level
// use the kit's default level. Entry titles have fixed forms because the error report shows them.
class LogKitSession {
public:
  LogKitSession(LogKit& kit, QString name);
  virtual ~LogKitSession();
  LogKitSession(const LogKitSession&) = delete;
  LogKitSession& operator=(const LogKitSession&) = delete;

  LogKit& Kit() const { return FKit; }
  const QString& Name() const { return FName; }
  LogLevel Level() const { return FLevel.load(); }
  void SetLevel(LogLevel level) { FLevel.store(level); }
  // Whether an entry of this level would be recorded now.
  bool IsOn(LogLevel level) const;

  // name + " = '" + value + "'"
  void LogString(LogLevel level, const QString& name, const QString& value);
  void LogString(const QString& name, const QString& value);
  // name + " = True" or name + " = False"
  void LogBoolean(LogLevel level, const QString& name, bool value);
  void LogBoolean(const QString& name, bool value);
  // name + " = $" + the address in upper-case hexadecimal, at least 8 digits
  void LogPointer(LogLevel level, const QString& name, const void* address);
  void LogPointer(const QString& name, const void* address);

  // Enter and leave entries titled with the method's name.
  void EnterMethod(LogLevel level, const QString& method);
  void LeaveMethod(LogLevel level, const QString& method);
  // Records the enter entry now and the leave entry when the tracker is released; empty (and
  // nothing recorded, then or later) when the level is off.
  MethodTracker TrackMethod(LogLevel level, const QString& method);

  // Process-flow records for the process (the kit's application name) and "Main Thread".
  void EnterProcess(LogLevel level);
  void LeaveProcess(LogLevel level);

  // "Exception " + class name + ": " + message with its line breaks turned into blanks, at
  // level Error. With a stack text, the attached text is the title, an empty line and the stack.
  void LogException(const std::exception& error, const QString& stackText = {});
  // An error entry at level Error with an attached text.
  void LogError(const QString& title, const QString& attachedText);

  // "System information" and "Memory statistic", with the figures attached as text.
  void LogSystem(LogLevel level);
  void LogMemoryStatistic(LogLevel level);
  // A picture entry (the PNG bytes attached).
  void LogPicture(LogLevel level, const QString& title, const QByteArray& png);

protected:
  void Send(LogLevel level, LogEntryType type, const QString& title, QByteArray data = {});

private:
  friend class MethodTracker;

  LogKit& FKit;
  QString FName;
  std::atomic<LogLevel> FLevel{LogLevel::Debug};
  // Expires with the session, so that a tracker outliving it records nothing.
  std::shared_ptr<void> FAlive = std::make_shared<char>();
};

}  // namespace zarvel
