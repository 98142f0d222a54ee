#include "scan/script_scanner.h"

#include "kit/script/fs_script.h"
#include "scan/name_rules.h"
#include "scan/syntax_tree_walker.h"

namespace zarvel {

std::optional<QString> WrapExpression(QStringView language, const QString& expression) {
  if (SameTextLatinCase(language, u"PascalScript"))
    return QStringLiteral("function fr3ScanExpression: Variant; begin Result := ") + expression +
           QStringLiteral(" end; begin end.");
  if (SameTextLatinCase(language, u"C++Script"))
    return QStringLiteral("Variant fr3ScanExpression() { return ") + expression + QStringLiteral("; } {}");
  if (SameTextLatinCase(language, u"BasicScript"))
    return QStringLiteral("function fr3ScanExpression\r\nreturn ") + expression + QStringLiteral("\r\nend function");
  if (SameTextLatinCase(language, u"JScript"))
    return QStringLiteral("function fr3ScanExpression() { return ") + expression + QStringLiteral("; }");
  return std::nullopt;
}

bool CompileAndWalkScript(const QString& code, bool mainProgram, const QString& language, ScanActions& actions) {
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
  if (!parsed)
    return false;
  return WalkSyntaxTree(*parsed.Tree(), actions);
}

bool CheckExpressionReferences(const QString& expression, const QString& language, ScanActions& actions) {
  const std::optional<QString> code = WrapExpression(language, expression);
  if (!code)
    return false;
  return CompileAndWalkScript(*code, false, language, actions);
}

}  // namespace zarvel
