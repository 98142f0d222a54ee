#pragma once

#include "base/log/log_level.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a log session sends to the kit's protocols, and the protocol interface itself.
namespace zarvel {

enum class LogEntryType {
  VariableValue,    // a named value: "name = 'value'", "name = True", "name = $0012FF00"
  EnterMethod,      // raises the indentation after its own line
  LeaveMethod,      // lowers the indentation before its own line
  Error,            // an error or exception; may carry a stack text
  System,           // "System information", with the system's description attached
  MemoryStatistic,  // "Memory statistic", with the process's memory figures attached
  Graphic,          // a picture (PNG bytes attached)
};

// One log entry: what becomes one line of the text log. The attached data (text in UTF-8, or
// picture bytes for Graphic) travels with the entry but is not part of the line.
struct LogEntry {
  QDateTime timestamp;  // local time at which the entry was made
  LogLevel level = LogLevel::Debug;
  LogEntryType type = LogEntryType::VariableValue;
  QString title;
  QByteArray data;
};

// A process-flow record, sent beside method entries and for the process and thread boundaries.
// Text protocols make no line of it.
struct LogProcessFlow {
  enum class Kind {
    EnterMethod,
    LeaveMethod,
    EnterThread,
    LeaveThread,
    EnterProcess,
    LeaveProcess
  };
  Kind kind = Kind::EnterProcess;
  LogLevel level = LogLevel::Debug;
  QString title;
};

// A destination of log records. The kit calls Write under its own lock, one record at a time, in
// the order they were made.
class LogProtocol {
public:
  virtual ~LogProtocol() = default;

  // The protocol's name as the connection string gives it ("mem").
  virtual QString Name() const = 0;
  virtual void Write(const LogEntry& entry) = 0;
  virtual void Write(const LogProcessFlow& record) = 0;
  // Hands over and forgets what the protocol keeps; empty for protocols that keep nothing.
  virtual QByteArray Drain() { return {}; }
};

}  // namespace zarvel
