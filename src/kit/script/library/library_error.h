#pragma once

#include "base/exception.h"

namespace zarvel::script::lib {

// A library function was given an argument it cannot work with ("'abc' is not a valid integer
// value", "Invalid argument to date encode"). The message names the argument, not where the call
// stands: the script runtime adds language, line and column.
class LibraryError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace zarvel::script::lib
