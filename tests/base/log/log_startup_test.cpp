#include "base/file_naming.h"
#include "base/log/log_session.h"
#include "log_test_support.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zarvel {

using namespace Qt::StringLiterals;
namespace {

using test::DrainedLine;
using test::ParseDrained;
using test::Shapes;

struct ProbeRun {
  QByteArray afterStart;
  QByteArray afterRestart;
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProbeRun RunProbe() {
  QTemporaryDir dir;
  const test::ProcessRun probe = test::RunProcess(
      test::BinPath("log_start_probe"),
      {dir.filePath(QStringLiteral("start")), dir.filePath(QStringLiteral("restart"))});
  EXPECT_EQ(probe.ExitCode, 0) << probe.Err.toStdString();
  return {ReadAll(dir.filePath(QStringLiteral("start"))),
          ReadAll(dir.filePath(QStringLiteral("restart")))};
}

QString Routine(const char* name) {
  return kSourceLocationQualifiesNames ? u"zarvel::"_s + QString::fromUtf8(name)
                                       : QString::fromUtf8(name);
}

// Right after start-up the log holds the start routine's enter entry, the executable's details,
// "ReportKit", "LogKit", "System information", "Memory statistic" and the leave entry, the five
// between indented by three blanks; with HardLog off there is no MD5 line.
TEST(LogStartup, DrainedLogAfterStart) {
  const ProbeRun run = RunProbe();
  const auto lines = ParseDrained(run.afterStart);
  ASSERT_EQ(lines.size(), 7u) << run.afterStart.toStdString();
  const QString start = Routine("LogSessionStart");
  QStringList shapes = Shapes(lines);
  const QString details = lines[1].title;
  shapes[1] = shapes[1].section(u" = "_s, 0, 0);
  EXPECT_EQ(shapes,
            QStringList(
                {"Debug:|" + start, "Debug:   |log_start_probe", "Debug:   |ReportKit = '4.15.4'",
                 "Debug:   |LogKit = '" + LogKit::VersionText() + u'\'',
                 "Debug:   |System information", "Debug:   |Memory statistic", "Debug:|" + start}));

  const QString probePath =
      QFileInfo(QStringLiteral(ZARVEL_BIN_DIR "/log_start_probe")).canonicalFilePath();
  const QFileInfo probe(probePath);
  const QString prefix = u"log_start_probe = '\r\nPath = "_s + probePath + u"\r\nVersion = "_s +
                         ZARVEL_EXPECTED_VERSION + u"\r\nCreated = "_s;
  EXPECT_TRUE(details.startsWith(prefix)) << details.toStdString();
  EXPECT_TRUE(details.contains(u"\r\nModified = "_s +
                               LocalFileTimeText(FileTimeFromDateTime(probe.lastModified())) +
                               u"\r\nAccessed = "_s))
      << details.toStdString();
  EXPECT_TRUE(details.endsWith(u"\r\nSize = "_s + QString::number(probe.size()) + u'\''));
  EXPECT_FALSE(details.contains(u"MD5"_s));
}

// A start after a stop records the stop's enter entry and then only the memory statistics
// between the start routine's enter and leave entries.
TEST(LogStartup, RestartLogsMemoryStatisticOnly) {
  const ProbeRun run = RunProbe();
  QStringList titles;
  for (const DrainedLine& line : ParseDrained(run.afterRestart)) titles << line.title;
  EXPECT_EQ(titles, QStringList({Routine("LogSessionStop"), Routine("LogSessionStart"),
                                 "Memory statistic", Routine("LogSessionStart")}));
}

// The process-wide objects exist between create and destroy, disabled until started, with the
// program's names and connection string.
TEST(LogStartup, GlobalObjectsLifecycle) {
  EXPECT_EQ(AppLogKit(), nullptr);
  EXPECT_EQ(AppLogSession(), nullptr);
  LogSessionCreate();
  ASSERT_NE(AppLogKit(), nullptr);
  ASSERT_NE(AppLogSession(), nullptr);
  EXPECT_FALSE(AppLogKit()->Enabled());
  EXPECT_EQ(AppLogKit()->AppName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  EXPECT_EQ(AppLogKit()->Connections(), R"(mem(astext="true", indent="true"))");
  EXPECT_EQ(AppLogKit()->Level(), LogLevel::Debug);
  EXPECT_EQ(AppLogKit()->DefaultLevel(), LogLevel::Message);
  EXPECT_EQ(AppLogSession()->Name(), "REzozir");
  EXPECT_EQ(AppLogSession()->Level(), LogLevel::Debug);
  EXPECT_FALSE(AppLogSession()->HardLog);
  EXPECT_EQ(AppLogKit()->Drain(u"mem"_s), QByteArray("\xEF\xBB\xBF"));

  LogSessionStart(AppLogKit()->Enabled());
  EXPECT_TRUE(AppLogKit()->Enabled());
  LogSessionStop();
  EXPECT_FALSE(AppLogKit()->Enabled());
  EXPECT_FALSE(ParseDrained(AppLogKit()->Drain(u"mem"_s)).empty());
  LogSessionDestroy();
  EXPECT_EQ(AppLogKit(), nullptr);
  EXPECT_EQ(AppLogSession(), nullptr);
}

}  // namespace
}  // namespace zarvel
