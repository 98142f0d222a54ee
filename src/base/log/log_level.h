#pragma once

#include <QStringView>

namespace zarvel {

// Levels of log entries, lowest first. An entry is recorded only when its level is at or above
// both the kit's and the session's level.
enum class LogLevel { Debug, Verbose, Message, Warning, Error, Fatal, Control };

// The level's name as it appears in a log line: "Debug", "Verbose", "Message", ...
QStringView LogLevelName(LogLevel level);

}  // namespace zarvel
