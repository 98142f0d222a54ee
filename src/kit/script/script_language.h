#pragma once

#include "base/exception.h"
#include "kit/script/parse_result.h"

#include <QString>

#include <optional>

namespace zarvel {

// The script engine has no grammar of the asked language. The message names the language.
class EScriptLanguageNotFound : public Exception {
public:
  explicit EScriptLanguageNotFound(const QString& language)
      : Exception(QStringLiteral("Script language \"%1\" not found").arg(language)) {}
};

}  // namespace zarvel

namespace zarvel::script {

// The four languages of the report kit's script engine.
enum class ScriptLanguage { Pascal, Cpp, Basic, JScript };

// The language registered under `name`: "PascalScript", "C++Script", "BasicScript" or "JScript",
// with the Latin letters a to z compared without regard to case and nothing else folded.
std::optional<ScriptLanguage> FindScriptLanguage(const QString& name);
// The registered name, e.g. "C++Script".
QString ScriptLanguageName(ScriptLanguage language);

struct ParseOptions {
  // Identifiers may hold any letter (Cyrillic, Greek, ...), not only a to z; other characters
  // outside ASCII are never part of an identifier.
  bool extendedCharset = false;
};

// Nesting of statements and expressions (parentheses, arguments, blocks, prefix operators) deeper
// than this is a syntax error, so no script can exhaust the parser's stack.
inline constexpr int MaxNestingDepth = 256;
// A tree taller than this (a very long chain of binary operators, for instance) is a syntax error,
// so every consumer of the tree and of its XML view may recurse over it safely.
inline constexpr int MaxTreeHeight = 1024;

// Parses a whole script of the language into a tree without resolving any name. Never throws for
// bad input: every problem of the text is a syntax error in the result.
ParseResult ParseScript(ScriptLanguage language, const QString& text, const ParseOptions& options = {});

}  // namespace zarvel::script
