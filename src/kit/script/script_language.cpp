#include "kit/script/script_language.h"

#include "kit/script/parser_base.h"

namespace zarvel::script {

namespace {

struct LanguageEntry {
  ScriptLanguage language;
  QStringView name;
  ParseResult (*parse)(const QString&, const ParseOptions&);
};

// The engine's grammar registry.
constexpr LanguageEntry Languages[] = {
    {ScriptLanguage::Pascal, u"PascalScript", ParsePascalScript},
    {ScriptLanguage::Cpp, u"C++Script", ParseCppScript},
    {ScriptLanguage::Basic, u"BasicScript", ParseBasicScript},
    {ScriptLanguage::JScript, u"JScript", ParseJScript},
};

char16_t FoldLatin(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualIgnoringLatinCase(QStringView a, QStringView b) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (FoldLatin(a[i].unicode()) != FoldLatin(b[i].unicode()))
      return false;
  return true;
}

const LanguageEntry& Entry(ScriptLanguage language) {
  for (const LanguageEntry& entry : Languages)
    if (entry.language == language)
      return entry;
  Q_UNREACHABLE();
}

}  // namespace

std::optional<ScriptLanguage> FindScriptLanguage(const QString& name) {
  for (const LanguageEntry& entry : Languages)
    if (EqualIgnoringLatinCase(name, entry.name))
      return entry.language;
  return std::nullopt;
}

QString ScriptLanguageName(ScriptLanguage language) { return Entry(language).name.toString(); }

ParseResult ParseScript(ScriptLanguage language, const QString& text, const ParseOptions& options) {
  return Entry(language).parse(text, options);
}

}  // namespace zarvel::script
