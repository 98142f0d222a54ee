#include "base/log/log_memory_protocol.h"
#include "base/exception.h"
#include "log_test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <stdexcept>

namespace zarvel {

using namespace Qt::StringLiterals;
namespace {

using test::ParseDrained;
using test::Shapes;
using test::TestLog;

// Every drained line has the layout "[yyyy-mm-dd hh:nn:ss.zzz] Level: title" with the local time
// at which the entry was made, the level's name, UTF-8 text and CR LF.
TEST(LogMemoryProtocol, LineLayout) {
  TestLog log;
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
  const LogLevel levels[] = {LogLevel::Debug,   LogLevel::Verbose, LogLevel::Message,
                             LogLevel::Warning, LogLevel::Error,   LogLevel::Fatal};
  for (const LogLevel level : levels)
    log.session->LogString(level, QStringLiteral("Отчёт"), QStringLiteral("значение"));
  const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

  const QByteArray drained = log.Drain();
  EXPECT_EQ(drained.count("\r\n"), 6);
  EXPECT_FALSE(drained.contains("\n\n"));
  const auto lines = ParseDrained(drained);
  EXPECT_EQ(Shapes(lines),
            QStringList({"Debug:|Отчёт = 'значение'", "Verbose:|Отчёт = 'значение'",
                         "Message:|Отчёт = 'значение'", "Warning:|Отчёт = 'значение'",
                         "Error:|Отчёт = 'значение'", "Fatal:|Отчёт = 'значение'"}));
  for (const auto& line : lines) {
    const QDateTime stamp =
        QDateTime::fromString(line.timestamp, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    EXPECT_TRUE(stamp >= before && stamp <= after) << line.timestamp.toStdString();
  }
}

// Named values, pointers and exceptions have the titles the error report shows.
TEST(LogMemoryProtocol, EntryTitles) {
  TestLog log;
  log.session->LogString(LogLevel::Debug, QStringLiteral("KorvaneMailTo"), QStringLiteral("a@b.c"));
  log.session->LogString(LogLevel::Debug, QStringLiteral("Empty"), QString());
  log.session->LogBoolean(LogLevel::Debug, QStringLiteral("ShowDialog"), true);
  log.session->LogBoolean(LogLevel::Debug, QStringLiteral("ShowDialog"), false);
  log.session->LogPointer(LogLevel::Debug, QStringLiteral("Self"), reinterpret_cast<void*>(0xAB));
  log.session->LogPointer(LogLevel::Debug, QStringLiteral("Null"), nullptr);
  log.session->LogException(EConvertError(QStringLiteral("first\r\nsecond\nthird")));
  log.session->LogException(std::runtime_error("disk full"));
  QStringList expected = {"Debug:|KorvaneMailTo = 'a@b.c'",
                          "Debug:|Empty = ''",
                          "Debug:|ShowDialog = True",
                          "Debug:|ShowDialog = False",
                          "Debug:|Self = $000000AB",
                          "Debug:|Null = $00000000",
                          "Error:|Exception zarvel::EConvertError: first second third",
                          "Error:|Exception std::runtime_error: disk full"};
  if constexpr (sizeof(void*) == 8) {
    log.session->LogPointer(LogLevel::Debug, QStringLiteral("Wide"),
                            reinterpret_cast<void*>(quintptr(0x7F12345678ABull)));
    expected << "Debug:|Wide = $7F12345678AB";
  }
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())), expected);
}

// Calls without a level use the kit's default level, Message.
TEST(LogMemoryProtocol, DefaultLevelIsMessage) {
  TestLog log;
  log.session->LogString(QStringLiteral("MailTo"), QStringLiteral("x"));
  log.session->LogBoolean(QStringLiteral("ShowDialog"), false);
  log.session->LogPointer(QStringLiteral("P"), reinterpret_cast<void*>(0x10));
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())),
            QStringList({"Message:|MailTo = 'x'", "Message:|ShowDialog = False",
                         "Message:|P = $00000010"}));
}

// An entry is recorded only when its level reaches both the kit's and the session's level.
TEST(LogMemoryProtocol, LevelFilter) {
  const struct {
    LogLevel kit, session, entry;
    bool recorded;
  } cases[] = {
      {LogLevel::Debug, LogLevel::Debug, LogLevel::Debug, true},
      {LogLevel::Warning, LogLevel::Debug, LogLevel::Message, false},
      {LogLevel::Warning, LogLevel::Debug, LogLevel::Warning, true},
      {LogLevel::Debug, LogLevel::Error, LogLevel::Warning, false},
      {LogLevel::Debug, LogLevel::Error, LogLevel::Fatal, true},
      {LogLevel::Error, LogLevel::Message, LogLevel::Verbose, false},
  };
  for (const auto& c : cases) {
    TestLog log;
    log.kit->SetLevel(c.kit);
    log.session->SetLevel(c.session);
    log.session->LogString(c.entry, QStringLiteral("v"), QStringLiteral("1"));
    const auto tracker = log.session->TrackMethod(c.entry, QStringLiteral("M"));
    EXPECT_EQ(bool(tracker), c.recorded);
    EXPECT_EQ(ParseDrained(log.Drain()).size(), c.recorded ? 2u : 0u)
        << int(c.kit) << ' ' << int(c.session) << ' ' << int(c.entry);
  }
}

// Draining hands over what was logged and forgets it: a second drain has only newer entries,
// and a drain with nothing new is the byte-order mark alone.
TEST(LogMemoryProtocol, DrainRemovesWhatItReturns) {
  TestLog log;
  log.session->LogString(LogLevel::Debug, QStringLiteral("first"), QStringLiteral("1"));
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())), QStringList({"Debug:|first = '1'"}));
  log.session->LogString(LogLevel::Debug, QStringLiteral("second"), QStringLiteral("2"));
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())), QStringList({"Debug:|second = '2'"}));
  EXPECT_EQ(log.Drain(), QByteArray("\xEF\xBB\xBF"));
}

// The indentation of a line is the one of the moment it was logged, three blanks per open method;
// a leave without an enter never takes it below zero.
TEST(LogMemoryProtocol, IndentationAtLogTime) {
  TestLog log;
  log.session->LeaveMethod(LogLevel::Debug, QStringLiteral("Stray"));
  log.session->EnterMethod(LogLevel::Debug, QStringLiteral("A"));
  log.session->EnterMethod(LogLevel::Debug, QStringLiteral("B"));
  log.session->LogBoolean(LogLevel::Debug, QStringLiteral("inB"), true);
  log.session->LeaveMethod(LogLevel::Debug, QStringLiteral("B"));
  const QByteArray firstDrain = log.Drain();
  log.session->LogBoolean(LogLevel::Debug, QStringLiteral("inA"), true);
  log.session->LeaveMethod(LogLevel::Debug, QStringLiteral("A"));
  log.session->LogBoolean(LogLevel::Debug, QStringLiteral("outside"), true);
  EXPECT_EQ(Shapes(ParseDrained(firstDrain)),
            QStringList({"Debug:|Stray", "Debug:|A", "Debug:   |B", "Debug:      |inB = True",
                         "Debug:   |B"}));
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())),
            QStringList({"Debug:   |inA = True", "Debug:|A", "Debug:|outside = True"}));
}

// Without indent="true" titles start right after the level.
TEST(LogMemoryProtocol, NoIndentationUnlessAsked) {
  TestLog log(QStringLiteral(R"(mem(astext="true"))"));
  log.session->EnterMethod(LogLevel::Debug, QStringLiteral("A"));
  log.session->LogBoolean(LogLevel::Debug, QStringLiteral("inA"), true);
  EXPECT_EQ(Shapes(ParseDrained(log.Drain())), QStringList({"Debug:|A", "Debug:|inA = True"}));
}

// Process and thread records make no line.
TEST(LogMemoryProtocol, ProcessFlowMakesNoLine) {
  TestLog log;
  log.session->EnterProcess(LogLevel::Debug);
  log.session->LeaveProcess(LogLevel::Debug);
  EXPECT_EQ(log.Drain(), QByteArray("\xEF\xBB\xBF"));
  ASSERT_EQ(log.recording->flows.size(), 4u);
  EXPECT_EQ(log.recording->flows[0].title, "app");
  EXPECT_EQ(log.recording->flows[1].title, "Main Thread");
  EXPECT_EQ(log.recording->flows[3].kind, LogProcessFlow::Kind::LeaveProcess);
}

// The backlog keeps at most maxsize KiB of lines, dropping the oldest first; a line larger than
// the whole backlog is dropped itself and pushes nothing out.
TEST(LogMemoryProtocol, BacklogDropsOldestFirst) {
  TestLog log(QStringLiteral(R"(mem(astext="true", maxsize="1"))"));
  for (int i = 0; i < 100; ++i)
    log.session->LogString(LogLevel::Debug, QStringLiteral("entry"),
                           QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')));
  log.session->LogString(LogLevel::Debug, QStringLiteral("huge"), QString(2000, u'x'));

  const QByteArray drained = log.Drain();
  const auto lines = ParseDrained(drained);
  ASSERT_FALSE(lines.empty());
  const qsizetype keptBytes = drained.size() - 3;
  const qsizetype lineBytes = keptBytes / qsizetype(lines.size());
  EXPECT_EQ(keptBytes % qsizetype(lines.size()), 0) << "lines of equal length expected";
  EXPECT_LE(keptBytes, 1024);
  EXPECT_GT(keptBytes + lineBytes, 1024) << "a further line would have fitted";
  const int first = 100 - int(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].title,
              QStringLiteral("entry = '%1'").arg(first + int(i), 3, 10, QChar(u'0')));
}

// The connection string decides the protocol: "mem" only as text, unknown protocols ignored,
// a malformed string leaves no protocol.
TEST(LogMemoryProtocol, ConnectionStringSelectsProtocol) {
  const struct {
    const char* connections;
    bool hasMemory;
  } cases[] = {
      {R"(mem(astext="true", indent="true"))", true},
      {R"(MEM(AsText="TRUE"))", true},
      {R"(file(filename="x.log"), mem(astext="true"))", true},
      {"mem()", true},
      {R"(mem(astext="false"))", false},
      {R"(file(filename="x.log"))", false},
      {R"x(mem(astext="true")")x", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connections);
    TestLog log(QString::fromUtf8(c.connections));
    EXPECT_EQ(log.kit->Connections(), QString::fromUtf8(c.connections));
    log.session->LogBoolean(LogLevel::Debug, QStringLiteral("x"), true);
    const QByteArray drained = log.Drain();
    EXPECT_EQ(!drained.isEmpty(), c.hasMemory);
    if (c.hasMemory) {
      EXPECT_EQ(ParseDrained(drained).size(), 1u);
    }
  }
}

}  // namespace
}  // namespace zarvel
