/*
 * Adds to the base session the entries that take some gathering: method tracking named after the
 * caller, errors with a call stack, and a description of the executable and its surroundings. The
 * start-up report is nested: environment details call program details, which call module details
 * with an empty name for the executable. Everything is recorded through the base class's own
 * methods, which apply the level rule themselves.
 */
#include "base/log/log_kvx_session.h"

#include "base/file_naming.h"
#include "base/log/log_kit.h"
#include "base/log/log_module_path.h"
#include "base/log/log_stack_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace zarvel {

using namespace Qt::StringLiterals;

namespace {

// The version of the reporting kit the program reports in its start-up entries.
constexpr QStringView kReportKitVersion = u"4.15.4";

// An invalid moment, such as a birth time the file system does not record, gives an empty figure
// after its label.
QString FileTimeText(const QDateTime& moment) {
  return moment.isValid() ? LocalFileTimeText(FileTimeFromDateTime(moment)) : QString();
}

// An unreadable file gives an empty text, while an empty file still gives a real digest.
QString Md5Text(const QString& path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

MethodTracker TkvxSiSession::DebugTrackMethod(const void* instance, SourceLocation caller) {
  if (!IsOn(LogLevel::Debug)) return {};
  // The enter entry is recorded here, so "Self" below lands after it and is indented one step
  // deeper.
  MethodTracker tracker =
      TrackMethod(LogLevel::Debug, RoutineNameFromSignature(caller.function_name()));
  if (instance) LogPointer(LogLevel::Debug, QStringLiteral("Self"), instance);
  return tracker;
}

// Must stay a frame of its own: if it were inlined, skipping two frames would also drop the
// caller.
[[gnu::noinline]] void TkvxSiSession::LogErrorWithStack(const QString& title) {
  if (IsOn(LogLevel::Error))
    LogError(title, CurrentStackText(2));  // leaves out CurrentStackText and this routine
}

void TkvxSiSession::LogEnvironmentDetails() {
  LogProgramDetails();
  LogString(LogLevel::Debug, QStringLiteral("LogKit"), LogKit::VersionText());
  if (HardLog && DesktopScreenshot && IsOn(LogLevel::Debug))
    LogPicture(LogLevel::Debug, QStringLiteral("Desktop"), DesktopScreenshot());
  LogSystem(LogLevel::Debug);
  LogMemoryStatistic(LogLevel::Debug);
}

void TkvxSiSession::LogProgramDetails() {
  LogModuleFileDetails({});
  LogString(LogLevel::Debug, QStringLiteral("ReportKit"), kReportKitVersion.toString());
}

void TkvxSiSession::LogModuleFileDetails(const QString& moduleName) {
  // Tested before any file is touched, as the MD5 reads the whole module.
  if (!IsOn(LogLevel::Debug)) return;
  const QString path = LoadedModulePath(moduleName);
  const QFileInfo info(path);
  QString details = u"\r\nPath = "_s + path + u"\r\nVersion = "_s + FileVersionText(path);
  if (HardLog) details += u"\r\nMD5 = "_s + Md5Text(path);
  details += u"\r\nCreated = "_s + FileTimeText(info.birthTime());
  details += u"\r\nModified = "_s + FileTimeText(info.lastModified());
  details += u"\r\nAccessed = "_s + FileTimeText(info.lastRead());
  // A missing file also reports size 0, so exists() keeps it apart from an empty one.
  details += u"\r\nSize = "_s + (info.exists() ? QString::number(info.size()) : QString());
  LogString(LogLevel::Debug, path.isEmpty() ? moduleName : info.fileName(), details);
}

}  // namespace zarvel
