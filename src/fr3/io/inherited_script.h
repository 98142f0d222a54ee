#pragma once

#include <QString>
#include <QStringList>

namespace zarvel {

// The script of a report that inherits from a template: the template's script first, then the
// former script of the report between the language's comment lines around the marker line
// "**********Script from parent report**********".
QStringList MergeInheritedScript(const QStringList& templateScript, const QString& scriptLanguage,
                                 const QStringList& formerScript);

}  // namespace zarvel
