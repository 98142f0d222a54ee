/*
 * Keeps one constant table with a row per script language, holding its registered name, parser,
 * expression wrapping and shortcut parser, and answers each query from it. A lookup by name may
 * fail and then gives nullopt, while a lookup by enum value must succeed. A wrapped expression
 * goes to the shortcut parser first and is parsed as a whole text only when that declines.
 */
#include "kit/script/script_language.h"

#include "base/ascii_text.h"
#include "kit/script/parser_base.h"

namespace zarvel::script {

namespace {

struct LanguageEntry {
  ScriptLanguage language;
  QStringView name;
  ParseResult (*parse)(const QString&, const ParseOptions&);
  ExpressionWrapping wrapping;
  // The int is the offset in the text where the wrapping's suffix begins; nullopt means the
  // shortcut does not apply and the caller must parse the whole text.
  std::optional<ParseResult> (*parseWrapped)(const QString&, int, const ParseOptions&);
};

// The engine's grammar registry.
constexpr LanguageEntry Languages[] = {
    {ScriptLanguage::Pascal, u"PascalScript", ParsePascalScript, PascalWrapping,
     ParsePascalWrapped},
    {ScriptLanguage::Cpp, u"C++Script", ParseCppScript, CppWrapping, ParseCppWrapped},
    {ScriptLanguage::Basic, u"BasicScript", ParseBasicScript, BasicWrapping, ParseBasicWrapped},
    {ScriptLanguage::JScript, u"JScript", ParseJScript, JScriptWrapping, ParseJScriptWrapped},
};

const LanguageEntry& Entry(ScriptLanguage language) {
  for (const LanguageEntry& entry : Languages)
    if (entry.language == language) return entry;
  // Reaching this is undefined behaviour, so a new enumerator needs its row in Languages at the
  // same time.
  Q_UNREACHABLE();
}

}  // namespace

std::optional<ScriptLanguage> FindScriptLanguage(QStringView name) {
  for (const LanguageEntry& entry : Languages)
    if (EqualsAsciiIgnoringCase(name, entry.name)) return entry.language;
  return std::nullopt;
}

QString ScriptLanguageName(ScriptLanguage language) { return Entry(language).name.toString(); }

ParseResult ParseScript(ScriptLanguage language, const QString& text, const ParseOptions& options) {
  return Entry(language).parse(text, options);
}

ExpressionWrapping WrappingOf(ScriptLanguage language) { return Entry(language).wrapping; }

QString WrapExpression(ScriptLanguage language, QStringView expression) {
  const ExpressionWrapping wrapping = WrappingOf(language);
  QString text;
  text.reserve(wrapping.prefix.size() + expression.size() + wrapping.suffix.size());
  text.append(QStringView(wrapping.prefix)).append(expression).append(QStringView(wrapping.suffix));
  return text;
}

ParseResult ParseWrappedExpression(ScriptLanguage language, QStringView expression,
                                   const ParseOptions& options) {
  const LanguageEntry& entry = Entry(language);
  const QString text = WrapExpression(language, expression);
  // For JScript the prefix has 38 characters, so with "a+b" the suffix starts at 41, the index of
  // its semicolon.
  const int suffixStart = static_cast<int>(entry.wrapping.prefix.size() + expression.size());
  if (std::optional<ParseResult> result = entry.parseWrapped(text, suffixStart, options))
    return std::move(*result);
  return entry.parse(text, options);
}

}  // namespace zarvel::script
