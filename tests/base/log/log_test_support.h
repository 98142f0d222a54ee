#pragma once

// Helpers for the logging tests: a kit with a session of its own (the process-wide objects are
// left alone), a protocol that records what it is sent, and a reader of the drained text.

#include "base/log/log_kit.h"
#include "base/log/log_kvx_session.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <vector>

namespace zarvel::test {

using namespace Qt::StringLiterals;

// Keeps every record it is sent; the vectors stay readable while the kit that owns it lives.
class RecordingProtocol : public LogProtocol {
public:
  QString Name() const override { return QStringLiteral("recording"); }
  void Write(const LogEntry& entry) override { entries.push_back(entry); }
  void Write(const LogProcessFlow& record) override { flows.push_back(record); }

  std::vector<LogEntry> entries;
  std::vector<LogProcessFlow> flows;
};

struct TestLog {
  explicit TestLog(
      const QString& connections = QStringLiteral(R"(mem(astext="true", indent="true"))"))
      : kit(std::make_unique<LogKit>(QStringLiteral("app"))) {
    kit->SetConnections(connections);
    auto owned = std::make_unique<TkvxSiSession>(*kit, QStringLiteral("test"));
    session = owned.get();
    kit->AddSession(std::move(owned));
    auto recorder = std::make_unique<RecordingProtocol>();
    recording = recorder.get();
    kit->AddProtocol(std::move(recorder));
    kit->SetEnabled(true);
  }

  QByteArray Drain() { return kit->Drain(u"mem"_s); }

  std::unique_ptr<LogKit> kit;
  TkvxSiSession* session = nullptr;
  RecordingProtocol* recording = nullptr;
};

// One drained entry split into its parts; the title may hold line breaks of its own.
struct DrainedLine {
  QString timestamp;
  QString level;
  int indentation = 0;  // blanks before the title
  QString title;
  // Level, indentation and title, as the tests compare them: "Debug:   |title".
  QString Shape() const { return level + u':' + QString(indentation, u' ') + u'|' + title; }
};

// Splits drained bytes into entries, checking the byte-order mark, the CR LF line ends and the
// layout "[yyyy-mm-dd hh:nn:ss.zzz] Level: " of every line.
inline std::vector<DrainedLine> ParseDrained(const QByteArray& drained) {
  std::vector<DrainedLine> lines;
  EXPECT_TRUE(drained.startsWith("\xEF\xBB\xBF")) << "byte-order mark missing";
  const QString text = QString::fromUtf8(drained.mid(3));
  if (text.isEmpty()) return lines;
  EXPECT_TRUE(text.endsWith(u"\r\n"_s)) << "last line not ended by CR LF";
  static const QRegularExpression entryStart(
      QStringLiteral(R"(\r\n(?=\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] ))"));
  static const QRegularExpression layout(
      QStringLiteral(
          R"(^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\] (Debug|Verbose|Message|Warning|Error|Fatal|Control): ( *)(.*)$)"),
      QRegularExpression::DotMatchesEverythingOption);
  for (const QString& entry : text.chopped(2).split(entryStart)) {
    const QRegularExpressionMatch match = layout.match(entry);
    EXPECT_TRUE(match.hasMatch()) << "malformed line: " << entry.toStdString();
    if (match.hasMatch())
      lines.push_back(
          {match.captured(1), match.captured(2), int(match.capturedLength(3)), match.captured(4)});
  }
  return lines;
}

inline QStringList Shapes(const std::vector<DrainedLine>& lines) {
  QStringList shapes;
  for (const DrainedLine& line : lines) shapes << line.Shape();
  return shapes;
}

}  // namespace zarvel::test
