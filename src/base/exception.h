#pragma once

#include <QString>

#include <exception>
#include <string>

namespace zarvel {

// The project's one exception type: every error the system raises (as opposed to an ordinary
// failure reported by a Boolean) is an Exception or a subclass carrying the exact user-facing
// message. Subclasses exist only where a caller must tell one error apart from another.
class Exception : public std::exception {
public:
  explicit Exception(QString message)
      : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}

  const QString& Message() const noexcept { return FMessage; }
  // The message in UTF-8, for standard error and the C interface.
  const char* what() const noexcept override { return FUtf8.c_str(); }

private:
  QString FMessage;
  std::string FUtf8;
};

// A text that should hold a number does not ("'%s' is not a valid integer value").
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace zarvel
