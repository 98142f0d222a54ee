#pragma once

// The names every script can use without declaring them: library functions and constants
// (True, nil, enumeration identifiers of the property tables, colour names).

#include "kit/script/runtime/interpreter.h"

#include <QString>
#include <QStringView>

namespace zarvel::script {

// The function of that name for the language's case rule (in C++Script and JScript the name must
// be spelled as registered), or null.
const Builtin* FindBuiltin(QStringView name, bool ignoreCase);
// The constant of that name, or null.
const Value* FindConstant(QStringView name, bool ignoreCase);

}  // namespace zarvel::script
