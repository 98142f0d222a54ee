#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace zarvel {

// Rules of template load and save that do not depend on the report object: password scrambling,
// parent-template paths, the merged script of InheritFromTemplate, the error message and the
// process-wide load lock.

// A stored password is each 16-bit code unit of the plain one lowered by kPasswordShift (modulo
// 2^16); loading adds it back.
inline constexpr char16_t kPasswordShift = 10;
QString ScramblePassword(const QString& plain);
QString UnscramblePassword(const QString& stored);

// The password question: asks the user for the template's password and returns whether the entry was
// confirmed, with the entered text in `entry`. The GUI installs a dialog; the command line answers
// with its --password option.
using TfrxPasswordQuestion = std::function<bool(QString& entry)>;

// CheckPassword after a load: an empty password, or one equal to `prevPassword` or
// `hiddenPassword`, is accepted without asking. Otherwise `ask` (when set) is asked; a confirmed
// entry equal to the password is accepted and becomes `prevPassword`. Anything else is refused.
bool CheckTemplatePassword(const QString& password, QString& prevPassword,
                           const QString& hiddenPassword, const TfrxPasswordQuestion& ask);

// The text shown for errors met while loading: "Были обнаружены следующие ошибки:", CR LF, and the
// error lines joined by CR LF.
QString LoadErrorsText(const QStringList& errors);

// Parent-template paths. Stored paths may come from Windows: a backslash is read as a separator.
// Absolute means: begins with a separator, with two backslashes, or with a drive letter and colon.
bool IsAbsoluteTemplatePath(const QString& path);
// `path` with every backslash turned into "/".
QString NormalizeTemplatePath(const QString& path);
// Where the parent template of a report loaded from `reportFileName` is read from: an absolute
// path as it is; a relative one in the folder of `reportFileName` when a file exists there, else in
// `applicationDir`.
QString ResolveParentTemplatePath(const QString& parentReport, const QString& reportFileName,
                                  const QString& applicationDir);
// The ParentReport value stored when saving to `targetFileName`: an absolute path becomes relative
// to the target's folder (with "/" separators); a relative one is kept.
QString RelativeParentTemplatePath(const QString& parentReport, const QString& targetFileName);
// InheritFromTemplate's expansion: a path of two characters or more that begins with "." or a
// separator becomes an absolute, clean path; others stay.
QString ExpandTemplatePath(const QString& path);

// The script of a report that inherits from a template: the template's script first, then the
// former script of the report between the language's comment lines around the marker line
// "**********Script from parent report**********".
QStringList MergeInheritedScript(const QStringList& templateScript, const QString& scriptLanguage,
                                 const QStringList& formerScript);

// The one process-wide lock under which whole template reads run for reports that ask for
// thread safety.
std::mutex& TemplateLoadLock();

}  // namespace zarvel
