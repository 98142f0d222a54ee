/*
 * Appends the former script to the template's, wrapped in the script language's comment marks so
 * that it remains readable without being run.
 */
#include "fr3/io/inherited_script.h"

namespace zarvel {

QStringList MergeInheritedScript(const QStringList& templateScript, const QString& scriptLanguage,
                                 const QStringList& formerScript) {
  QString opener;
  QString closer;
  if (scriptLanguage == QLatin1String("C++Script") || scriptLanguage == QLatin1String("JScript")) {
    opener = QStringLiteral("/*");
    closer = QStringLiteral("*/");
  } else if (scriptLanguage == QLatin1String("PascalScript")) {
    opener = QStringLiteral("{");
    closer = QStringLiteral("}");
  } else if (scriptLanguage == QLatin1String("BasicScript")) {
    opener = closer = QStringLiteral("/\\");
  }
  // The opener and the marker take separate lines: two template lines and three former ones give 2
  // + 2 + 3 + 1 = 8.
  QStringList merged = templateScript;
  merged << opener << QStringLiteral("**********Script from parent report**********");
  merged << formerScript;
  merged << closer;
  return merged;
}

}  // namespace zarvel
