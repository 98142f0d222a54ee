#pragma once

#include <QString>

#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace zarvel {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
// Whether SourceLocation::function_name() gives the full signature (qualified routine name).
inline constexpr bool kSourceLocationQualifiesNames = true;
#else
// Standard libraries without std::source_location under this compiler (clang 14 with
// libstdc++ 12): the compiler's builtins give the same call-site data, with the routine's name
// unqualified.
class SourceLocation {
public:
  static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                          const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) noexcept {
    return SourceLocation(function, file, line);
  }
  constexpr const char* function_name() const noexcept { return FFunction; }
  constexpr const char* file_name() const noexcept { return FFile; }
  constexpr unsigned line() const noexcept { return FLine; }

private:
  constexpr SourceLocation(const char* function, const char* file, unsigned line)
      : FFunction(function), FFile(file), FLine(line) {}
  const char* FFunction;
  const char* FFile;
  unsigned FLine;
};
inline constexpr bool kSourceLocationQualifiesNames = false;
#endif

// The readable routine name in a compiler's function signature: the qualified name without the
// return type, the parameter lists, the qualifiers after them and the template arguments note,
// e.g. "static void zarvel::Foo::Bar(int) const" gives "zarvel::Foo::Bar" and
// "zarvel::Run(int)::<lambda()>" gives "zarvel::Run::<lambda()>". A bare name is kept as it is.
QString RoutineNameFromSignature(std::string_view signature);

}  // namespace zarvel
