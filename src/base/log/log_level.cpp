/*
 * Maps each log level to its fixed display name.
 */
#include "base/log/log_level.h"

namespace zarvel {

QStringView LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return u"Debug";
    case LogLevel::Verbose: return u"Verbose";
    case LogLevel::Message: return u"Message";
    case LogLevel::Warning: return u"Warning";
    case LogLevel::Error: return u"Error";
    case LogLevel::Fatal: return u"Fatal";
    case LogLevel::Control: return u"Control";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return u"Control";
}

}  // namespace zarvel
