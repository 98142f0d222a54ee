#pragma once

#include <QString>

namespace zarvel {

// The full path of a module loaded into this process: of the executable for an empty name,
// otherwise of the loaded shared object whose file name (without folder) is `moduleName`.
// Empty when no such module is loaded.
QString LoadedModulePath(const QString& moduleName);

}  // namespace zarvel
