/*
 * Turns typed log calls into records and passes them to the kit. The value, error and picture
 * methods format a title and go through Send, which drops what IsOn refuses and stamps the time.
 * Method, process and thread flow records go straight to the kit, so those methods test IsOn
 * themselves. TrackMethod returns a MethodTracker that logs the matching leave when it is
 * destroyed, provided its session still exists.
 */
#include "base/log/log_kit_session.h"

#include "base/exception.h"
#include "base/log/log_kit.h"
#include "base/log/log_system_info.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace zarvel {

using namespace Qt::StringLiterals;

namespace {

// The class name of an exception object as written in the source (namespaces included).
QString ExceptionClassName(const std::exception& error) {
  // For a polymorphic reference typeid gives the dynamic type, so a subclass is named even though
  // the parameter is std::exception.
  const char* mangled = typeid(error).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
  // The demangler allocates its result with malloc; on failure the pointer is null, which free
  // accepts.
  std::free(demangled);
  return name;
}

QString ExceptionMessage(const std::exception& error) {
  // The project's own exceptions already hold a QString, so only foreign ones are decoded, as
  // UTF-8.
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
  return QString::fromUtf8(error.what());
}

}  // namespace

MethodTracker::MethodTracker(LogKitSession& session, LogLevel level, QString method)
    : FSession(&session),
      FSessionAlive(session.FAlive),
      FLevel(level),
      FMethod(std::move(method)) {}

// Taking the session pointer out of the source leaves it with nothing to report, so one entered
// method gets one leave however often its tracker is moved.
MethodTracker::MethodTracker(MethodTracker&& other) noexcept
    : FSession(std::exchange(other.FSession, nullptr)),
      FSessionAlive(std::move(other.FSessionAlive)),
      FLevel(other.FLevel),
      FMethod(std::move(other.FMethod)) {}

MethodTracker& MethodTracker::operator=(MethodTracker&& other) noexcept {
  if (this != &other) {
    // The method tracked so far is left before its data is overwritten; without this its leave
    // record would be lost. The self-assignment test keeps a tracker from ending its own method.
    Release();
    FSession = std::exchange(other.FSession, nullptr);
    FSessionAlive = std::move(other.FSessionAlive);
    FLevel = other.FLevel;
    FMethod = std::move(other.FMethod);
  }
  return *this;
}

MethodTracker::~MethodTracker() { Release(); }

void MethodTracker::Release() {
  // Clearing the pointer first makes a repeated Release do nothing. The liveness token is checked
  // before the pointer is used, since a tracker may outlive its session.
  LogKitSession* session = std::exchange(FSession, nullptr);
  if (session && !FSessionAlive.expired()) session->LeaveMethod(FLevel, FMethod);
}

LogKitSession::LogKitSession(LogKit& kit, QString name) : FKit(kit), FName(std::move(name)) {}

LogKitSession::~LogKitSession() = default;

bool LogKitSession::IsOn(LogLevel level) const {
  // A record has to reach both thresholds, so the stricter of the kit's and the session's level
  // decides.
  return FKit.Enabled() && level >= FKit.Level() && level >= Level();
}

void LogKitSession::Send(LogLevel level, LogEntryType type, const QString& title, QByteArray data) {
  if (!IsOn(level)) return;
  FKit.Send(LogEntry{QDateTime::currentDateTime(), level, type, title, std::move(data)});
}

void LogKitSession::LogString(LogLevel level, const QString& name, const QString& value) {
  Send(level, LogEntryType::VariableValue, name + u" = '"_s + value + u'\'');
}

void LogKitSession::LogString(const QString& name, const QString& value) {
  LogString(FKit.DefaultLevel(), name, value);
}

void LogKitSession::LogBoolean(LogLevel level, const QString& name, bool value) {
  Send(level, LogEntryType::VariableValue,
       name + (value ? QStringLiteral(" = True") : QStringLiteral(" = False")));
}

void LogKitSession::LogBoolean(const QString& name, bool value) {
  LogBoolean(FKit.DefaultLevel(), name, value);
}

void LogKitSession::LogPointer(LogLevel level, const QString& name, const void* address) {
  // Padded to at least eight digits and never cut: 0x1A2B is logged as $00001A2B, while a longer
  // address keeps all its digits.
  const QString digits =
      QString::number(reinterpret_cast<quintptr>(address), 16).toUpper().rightJustified(8, u'0');
  Send(level, LogEntryType::VariableValue, name + u" = $"_s + digits);
}

void LogKitSession::LogPointer(const QString& name, const void* address) {
  LogPointer(FKit.DefaultLevel(), name, address);
}

void LogKitSession::EnterMethod(LogLevel level, const QString& method) {
  if (!IsOn(level)) return;
  // The entry precedes the flow record here and follows it in LeaveMethod, so the two pairs nest.
  Send(level, LogEntryType::EnterMethod, method);
  FKit.Send(LogProcessFlow{LogProcessFlow::Kind::EnterMethod, level, method});
}

void LogKitSession::LeaveMethod(LogLevel level, const QString& method) {
  if (!IsOn(level)) return;
  FKit.Send(LogProcessFlow{LogProcessFlow::Kind::LeaveMethod, level, method});
  Send(level, LogEntryType::LeaveMethod, method);
}

MethodTracker LogKitSession::TrackMethod(LogLevel level, const QString& method) {
  // Nothing was entered, so the caller gets a default tracker that is not tied to this session.
  if (!IsOn(level)) return {};
  EnterMethod(level, method);
  return MethodTracker(*this, level, method);
}

void LogKitSession::EnterProcess(LogLevel level) {
  if (!IsOn(level)) return;
  // The process is opened before its main thread and closed after it in LeaveProcess, again so
  // that the pairs nest.
  FKit.Send(LogProcessFlow{LogProcessFlow::Kind::EnterProcess, level, FKit.AppName()});
  FKit.Send(
      LogProcessFlow{LogProcessFlow::Kind::EnterThread, level, QStringLiteral("Main Thread")});
}

void LogKitSession::LeaveProcess(LogLevel level) {
  if (!IsOn(level)) return;
  FKit.Send(
      LogProcessFlow{LogProcessFlow::Kind::LeaveThread, level, QStringLiteral("Main Thread")});
  FKit.Send(LogProcessFlow{LogProcessFlow::Kind::LeaveProcess, level, FKit.AppName()});
}

void LogKitSession::LogException(const std::exception& error, const QString& stackText) {
  if (!IsOn(LogLevel::Error)) return;
  // Line breaks would split the entry's line: CR LF as well as the platform's bare LF.
  QString message = ExceptionMessage(error);
  // The pair is replaced first; otherwise its LF would go alone and leave the CR behind. "a\r\nb"
  // becomes "a b", with one blank.
  message.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ');
  const QString title = u"Exception "_s + ExceptionClassName(error) + u": "_s + message;
  // The attachment repeats the title above the stack, so it can be read apart from the entry;
  // without a stack nothing is attached.
  const QString attached = stackText.isEmpty() ? QString() : title + u"\r\n\r\n"_s + stackText;
  Send(LogLevel::Error, LogEntryType::Error, title, attached.toUtf8());
}

void LogKitSession::LogError(const QString& title, const QString& attachedText) {
  Send(LogLevel::Error, LogEntryType::Error, title, attachedText.toUtf8());
}

void LogKitSession::LogSystem(LogLevel level) {
  // Send would refuse the entry anyway, but its arguments are evaluated first; testing here avoids
  // gathering the system information for nothing.
  if (IsOn(level))
    Send(level, LogEntryType::System, QStringLiteral("System information"),
         SystemInformationText().toUtf8());
}

void LogKitSession::LogMemoryStatistic(LogLevel level) {
  if (IsOn(level))
    Send(level, LogEntryType::MemoryStatistic, QStringLiteral("Memory statistic"),
         MemoryStatisticText().toUtf8());
}

void LogKitSession::LogPicture(LogLevel level, const QString& title, const QByteArray& png) {
  Send(level, LogEntryType::Graphic, title, png);
}

}  // namespace zarvel
