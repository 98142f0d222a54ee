#pragma once

#include "base/exception.h"
#include "kit/script/parse_result.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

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
std::optional<ScriptLanguage> FindScriptLanguage(QStringView name);
// The registered name, e.g. "C++Script".
QString ScriptLanguageName(ScriptLanguage language);

struct ParseOptions {
  // Identifiers may hold any letter (Cyrillic, Greek, ...), not only a to z; other characters
  // outside ASCII are never part of an identifier.
  bool extendedCharset = false;
};

// Nesting of statements and expressions (parentheses, arguments, blocks, prefix operators) deeper
// than this is a syntax error "Nesting too deep", so no script can exhaust the parser's stack; on a
// thread whose stack is too small for this many levels the error comes where the stack runs short.
inline constexpr int MaxNestingDepth = 256;
// A tree taller than this (a very long chain of binary operators, for instance) is a syntax error,
// so every consumer of the tree and of its XML view may recurse over it safely.
inline constexpr int MaxTreeHeight = 1024;

// Parses a whole script of the language into a tree without resolving any name. Never throws for
// bad input: every problem of the text is a syntax error in the result.
ParseResult ParseScript(ScriptLanguage language, const QString& text,
                        const ParseOptions& options = {});

// How an expression is made a parseable unit of a language: a function that returns it, written
// as prefix + expression + suffix.
struct ExpressionWrapping {
  std::u16string_view prefix;
  std::u16string_view suffix;
};
inline constexpr ExpressionWrapping PascalWrapping{
    u"function fr3ScanExpression: Variant; begin Result := ", u" end; begin end."};
inline constexpr ExpressionWrapping CppWrapping{u"Variant fr3ScanExpression() { return ",
                                                u"; } {}"};
inline constexpr ExpressionWrapping BasicWrapping{u"function fr3ScanExpression\r\nreturn ",
                                                  u"\r\nend function"};
inline constexpr ExpressionWrapping JScriptWrapping{u"function fr3ScanExpression() { return ",
                                                    u"; }"};
ExpressionWrapping WrappingOf(ScriptLanguage language);
QString WrapExpression(ScriptLanguage language, QStringView expression);

// ParseScript(language, WrapExpression(language, expression)), with the same result (the same
// tree, or the same error), made cheaper for the many expressions of a template: the wrapping's
// own tokens around the part of the function that holds the expression are not read again but
// put in place as the parse of the whole text would put them. Where that parse could take another
// way (the expression ends the function early, say), the whole text is parsed.
ParseResult ParseWrappedExpression(ScriptLanguage language, QStringView expression,
                                   const ParseOptions& options = {});

}  // namespace zarvel::script
