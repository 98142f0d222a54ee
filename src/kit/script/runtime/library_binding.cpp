#include "kit/script/runtime/library_binding.h"

namespace zarvel::script {

const std::vector<std::pair<QString, Builtin>>& LibraryFunctions() {
  static const std::vector<std::pair<QString, Builtin>> functions;
  return functions;
}

}  // namespace zarvel::script
