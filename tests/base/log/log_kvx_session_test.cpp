#include "base/file_naming.h"
#include "base/log/log_routine_name.h"
#include "log_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/utsname.h>

// Routines that trace themselves, with external linkage so that the stack text can name them.
namespace zarvel::log_test_routines {

void Inner(TkvxSiSession& session) {
  const MethodTracker tracker = session.DebugTrackMethod();
  session.LogBoolean(LogLevel::Debug, QStringLiteral("inInner"), true);
}

void Outer(TkvxSiSession& session) {
  const MethodTracker tracker = session.DebugTrackMethod(&session);
  Inner(session);
}

[[gnu::noinline]] void ReportFailure(TkvxSiSession& session) {
  session.LogErrorWithStack(QStringLiteral("Failure"));
  session.LogBoolean(LogLevel::Debug, QStringLiteral("reported"),
                     true);  // keeps the call above from being a tail call
}

}  // namespace zarvel::log_test_routines

namespace zarvel {

using namespace Qt::StringLiterals;
namespace {

using test::ParseDrained;
using test::Shapes;
using test::TestLog;

QString Routine(const char* qualified, const char* bare) {
  return QString::fromUtf8(kSourceLocationQualifiesNames ? qualified : bare);
}

QString PointerText(const void* address) {
  return QString::number(reinterpret_cast<quintptr>(address), 16).toUpper().rightJustified(8, u'0');
}

// A traced routine calling another gives nested enter lines, three more blanks each, with leave
// lines back at their enter line's indentation; the instance's address follows the enter line.
TEST(LogKvxSession, NestedTrackers) {
  TestLog log;
  log_test_routines::Outer(*log.session);
  const QString outer = Routine("zarvel::log_test_routines::Outer", "Outer");
  const QString inner = Routine("zarvel::log_test_routines::Inner", "Inner");
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())),
            QStringList({"Debug:|" + outer, "Debug:   |Self = $" + PointerText(log.session),
                         "Debug:   |" + inner, "Debug:      |inInner = True", "Debug:   |" + inner,
                         "Debug:|" + outer}));
}

// While logging is disabled nothing is recorded and no tracker is made, so enabling logging
// before the tracker is released records no leave entry either.
TEST(LogKvxSession, DisabledLoggingRecordsNothing) {
  TestLog log;
  log.kit->SetEnabled(false);
  MethodTracker tracker = log.session->DebugTrackMethod(&log);
  EXPECT_FALSE(tracker);
  log.session->LogString(LogLevel::Fatal, QStringLiteral("s"), QStringLiteral("v"));
  log.session->LogException(std::runtime_error("lost"));
  log.session->LogErrorWithStack(QStringLiteral("lost"));
  log.session->LogEnvironmentDetails();
  log.session->EnterProcess(LogLevel::Debug);
  log.kit->SetEnabled(true);
  tracker = MethodTracker();
  EXPECT_EQ(log.Drain(), QByteArray("\xEF\xBB\xBF"));
  EXPECT_TRUE(log.recording->entries.empty());
  EXPECT_TRUE(log.recording->flows.empty());
}

// A tracker released after logging was switched off records its enter entry only.
TEST(LogKvxSession, LeaveAfterDisablingIsNotRecorded) {
  TestLog log;
  {
    const MethodTracker tracker = log.session->DebugTrackMethod();
    log.kit->SetEnabled(false);
  }
  log.kit->SetEnabled(true);
  const QString self = RoutineNameFromSignature(SourceLocation::current().function_name());
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())), QStringList({"Debug:|" + self}));
}

// A tracker that outlives its kit and session records nothing and touches no freed memory.
TEST(LogKvxSession, TrackerOutlivingItsSession) {
  MethodTracker tracker;
  {
    TestLog log;
    tracker = log.session->DebugTrackMethod();
    EXPECT_TRUE(tracker);
  }
  tracker = MethodTracker();
  EXPECT_FALSE(tracker);
}

// The stack text of LogErrorWithStack starts at its caller, one frame per line.
TEST(LogKvxSession, ErrorWithStack) {
  TestLog log;
  log_test_routines::ReportFailure(*log.session);
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())),
            QStringList({"Error:|Failure", "Debug:|reported = True"}));
  ASSERT_EQ(log.recording->entries.size(), 2u);
  const LogEntry& error = log.recording->entries[0];
  EXPECT_EQ(error.type, LogEntryType::Error);
  EXPECT_EQ(error.level, LogLevel::Error);
  const QStringList frames = QString::fromUtf8(error.data).split(u"\r\n"_s);
  ASSERT_GE(frames.size(), 2);
  EXPECT_TRUE(frames[0].contains(u"log_test_routines::ReportFailure"_s)) << frames[0].toStdString();
  static const QRegularExpression frameLayout(
      QStringLiteral(R"(^(\S+\+0x[0-9a-f]+( \(.+\+0x[0-9a-f]+\))?|\?) \[0x[0-9a-f]+\]$)"));
  for (const QString& frame : frames) {
    EXPECT_TRUE(frameLayout.match(frame).hasMatch()) << frame.toStdString();
    EXPECT_FALSE(frame.contains(u"LogErrorWithStack"_s) || frame.contains(u"CurrentStackText"_s))
        << frame.toStdString();
  }
}

// An exception with a stack text carries the title, an empty line and the stack as attached text.
TEST(LogKvxSession, ExceptionWithStackText) {
  TestLog log;
  log.session->LogException(std::runtime_error("broken"), QStringLiteral("frame 1\r\nframe 2"));
  ASSERT_EQ(log.recording->entries.size(), 1u);
  EXPECT_EQ(log.recording->entries[0].data,
            "Exception std::runtime_error: broken\r\n\r\nframe 1\r\nframe 2");
}

// The system and memory entries carry what uname and /proc give.
TEST(LogKvxSession, SystemAndMemoryData) {
  TestLog log;
  log.session->LogSystem(LogLevel::Debug);
  log.session->LogMemoryStatistic(LogLevel::Debug);
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())),
            QStringList({"Debug:|System information", "Debug:|Memory statistic"}));
  ASSERT_EQ(log.recording->entries.size(), 2u);
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const QString system = QString::fromUtf8(log.recording->entries[0].data);
  EXPECT_TRUE(system.contains(u"Kernel = "_s + QString::fromUtf8(names.sysname) + u' ' +
                              QString::fromUtf8(names.release)))
      << system.toStdString();
  EXPECT_TRUE(system.contains(u"\r\nMachine = "_s + QString::fromUtf8(names.machine)));
  static const QRegularExpression resident(
      QStringLiteral(R"((^|\r\n)Resident size = [1-9]\d* kB(\r\n|$))"));
  const QString memory = QString::fromUtf8(log.recording->entries[1].data);
  EXPECT_TRUE(resident.match(memory).hasMatch()) << memory.toStdString();
}

QRegularExpressionMatch MatchDetails(const QString& title, bool withMd5) {
  const QString time = QStringLiteral("([^\r\n]*)");
  const QRegularExpression details(
      u"^(.*) = '\r\nPath = ([^\r\n]*)\r\nVersion = (\\d+\\.\\d+\\.\\d+\\.\\d+)"_s +
      (withMd5 ? QStringLiteral("\r\nMD5 = ([0-9a-f]{32})") : QStringLiteral("()")) +
      u"\r\nCreated = "_s + time + u"\r\nModified = "_s + time + u"\r\nAccessed = "_s + time +
      u"\r\nSize = (\\d*)'$"_s);
  return details.match(title);
}

// The executable's details name its path, our version, its times and size; the MD5 line only
// with HardLog.
TEST(LogKvxSession, ExecutableDetails) {
  const QString path = QCoreApplication::applicationFilePath();
  const QFileInfo info(path);
  for (const bool hardLog : {false, true}) {
    SCOPED_TRACE(hardLog ? "HardLog" : "no HardLog");
    TestLog log;
    log.session->HardLog = hardLog;
    log.session->LogModuleFileDetails({});
    const auto lines = ParseDrained(log.Drain());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].title.contains(u"MD5"_s), hardLog);
    const QRegularExpressionMatch match = MatchDetails(lines[0].title, hardLog);
    ASSERT_TRUE(match.hasMatch()) << lines[0].title.toStdString();
    EXPECT_EQ(match.captured(1), info.fileName());
    EXPECT_EQ(match.captured(2), path);
    EXPECT_EQ(match.captured(3), ZARVEL_EXPECTED_VERSION);
    if (hardLog) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(match.captured(4),
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
    }
    EXPECT_EQ(match.captured(6), LocalFileTimeText(FileTimeFromDateTime(info.lastModified())));
    EXPECT_FALSE(match.captured(7).isEmpty());
    EXPECT_EQ(match.captured(8), QString::number(info.size()));
  }
}

// A module is found among the loaded shared objects by its file name; an unknown one still gets
// its entry, with what could be obtained.
TEST(LogKvxSession, LoadedModuleDetails) {
  TestLog log;
  log.session->LogModuleFileDetails(QStringLiteral("libQt6Core.so.6"));
  log.session->LogModuleFileDetails(QStringLiteral("no-such-module.so"));
  const auto lines = ParseDrained(log.Drain());
  ASSERT_EQ(lines.size(), 2u);
  const QRegularExpressionMatch qt = MatchDetails(lines[0].title, false);
  ASSERT_TRUE(qt.hasMatch()) << lines[0].title.toStdString();
  EXPECT_EQ(qt.captured(1), "libQt6Core.so.6");
  EXPECT_TRUE(qt.captured(2).startsWith(u'/') && qt.captured(2).endsWith(u"/libQt6Core.so.6"_s));
  EXPECT_EQ(qt.captured(3), "0.0.0.0");
  EXPECT_EQ(qt.captured(8), QString::number(QFileInfo(qt.captured(2)).size()));
  EXPECT_EQ(lines[1].title,
            "no-such-module.so = '\r\nPath = \r\nVersion = 0.0.0.0\r\nCreated = \r\nModified = "
            "\r\nAccessed = \r\nSize = '");
}

// The environment details come in their order; the desktop picture only with HardLog and a
// picture source.
TEST(LogKvxSession, EnvironmentDetails) {
  for (const bool hardLog : {false, true}) {
    SCOPED_TRACE(hardLog ? "HardLog" : "no HardLog");
    TestLog log;
    log.session->HardLog = hardLog;
    int pictures = 0;
    log.session->DesktopScreenshot = [&pictures] {
      ++pictures;
      return QByteArray("\x89PNG");
    };
    log.session->LogEnvironmentDetails();
    QStringList titles;
    for (const auto& line : ParseDrained(log.Drain())) titles << line.title.section(u" = "_s, 0, 0);
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QStringList expected = {exe, "ReportKit", "LogKit", "System information", "Memory statistic"};
    if (hardLog) expected.insert(3, "Desktop");
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(pictures, hardLog ? 1 : 0);
    const auto& entries = log.recording->entries;
    ASSERT_EQ(entries.size(), std::size_t(expected.size()));
    EXPECT_EQ(entries[1].title, "ReportKit = '4.15.4'");
    EXPECT_EQ(entries[2].title, "LogKit = '" + LogKit::VersionText() + u'\'');
    if (hardLog) {
      EXPECT_EQ(entries[3].type, LogEntryType::Graphic);
      EXPECT_EQ(entries[3].data, QByteArray("\x89PNG"));
    }
  }
}

}  // namespace
}  // namespace zarvel
