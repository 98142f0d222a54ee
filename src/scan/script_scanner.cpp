#include "scan/script_scanner.h"

#include "kit/script/fs_script.h"
#include "kit/script/script_language.h"
#include "scan/syntax_tree_walker.h"

namespace zarvel {

std::optional<QString> WrapExpression(QStringView language, const QString& expression) {
  const std::optional<script::ScriptLanguage> found = script::FindScriptLanguage(language);
  if (!found) return std::nullopt;
  return script::WrapExpression(*found, expression);
}

bool CompileAndWalkScript(const QString& code, bool mainProgram, const QString& language,
                          ScanActions& actions) {
  TfsScript script;
  script.SetExtendedCharset(true);
  script.AddRTTI();
  script.SetMainProg(mainProgram);
  script.SetLines(code);
  script.SetSyntaxType(language);
  // The parser's own tree is walked as its XML view (GetILCode) would be: a template has one parse
  // per expression, and writing each tree out as elements only to search them would cost more
  // than the parse itself.
  const script::ParseResult parsed = script.Parse();
  if (!parsed) return false;
  return WalkSyntaxTree(*parsed.Tree(), actions);
}

bool MayHoldReferences(QStringView expression) {
  for (qsizetype i = 0; i < expression.size(); ++i) {
    const char16_t c = expression[i].unicode();
    if (c == u'<') return true;
    if ((c | 0x20) == u'g' && i + 2 < expression.size() &&
        (expression[i + 1].unicode() | 0x20) == u'e' &&
        (expression[i + 2].unicode() | 0x20) == u't')
      return true;
  }
  return false;
}

bool CheckExpressionReferences(const QString& expression, const QString& language,
                               ScanActions& actions) {
  return CheckExpressionReferences(expression, script::FindScriptLanguage(language), actions);
}

bool CheckExpressionReferences(QStringView expression, std::optional<script::ScriptLanguage> found,
                               ScanActions& actions) {
  if (!found || !MayHoldReferences(expression)) return false;
  // The wrapped text parsed as CompileAndWalkScript parses it (a fresh parse with the extended
  // character set), reading the wrapping itself only where the expression could change its parse.
  script::ParseOptions options;
  options.extendedCharset = true;
  const script::ParseResult parsed = script::ParseWrappedExpression(*found, expression, options);
  if (!parsed) return false;
  return WalkSyntaxTree(*parsed.Tree(), actions);
}

}  // namespace zarvel
