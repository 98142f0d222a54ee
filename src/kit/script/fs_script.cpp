/*
 * Ties the chosen syntax name to a parser: the language is looked up afresh on each parse, and the
 * XML writer runs only once there is a tree, so a syntax error leaves the stream untouched.
 */
#include "kit/script/fs_script.h"

#include "kit/script/script_language.h"
#include "kit/script/syntax_xml.h"

namespace zarvel {

script::ParseResult TfsScript::Parse() const {
  const std::optional<script::ScriptLanguage> language = script::FindScriptLanguage(FSyntaxType);
  if (!language) throw EScriptLanguageNotFound(FSyntaxType);
  script::ParseOptions options;
  options.extendedCharset = FExtendedCharset;
  return script::ParseScript(*language, FLines, options);
}

bool TfsScript::GetILCode(QIODevice& stream) const {
  const script::ParseResult result = Parse();
  if (!result) return false;
  script::WriteSyntaxXml(*result.Tree(), stream);
  return true;
}

}  // namespace zarvel
