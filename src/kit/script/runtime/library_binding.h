#pragma once

// The function library bound into the runtime's function table: each library function under the
// name scripts call it by, with its argument counts and conversions from and to script values.

#include "kit/script/runtime/interpreter.h"

#include <QString>

#include <utility>
#include <vector>

namespace zarvel::script {

// The library's functions; they replace the runtime's own functions of the same name.
const std::vector<std::pair<QString, Builtin>>& LibraryFunctions();

}  // namespace zarvel::script
