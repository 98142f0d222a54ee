/*
 * These rules work only on the values passed in, so the code holding the report applies the
 * results itself. The one state kept here is the process-wide mutex. On inheriting,
 * InheritedParentValue expands both file names to compare them, makes the template path relative
 * to the report's file, then resolves that value to check that the template exists. The script
 * merge follows once the template has replaced the report's content.
 */
#include "fr3/io/report_file_rules.h"

#include <QDir>
#include <QFileInfo>

namespace zarvel {

namespace {

QString Shifted(const QString& text, int delta) {
  QString result(text.size(), Qt::Uninitialized);
  // The cast wraps modulo 2^16, so the shift is reversible for every code unit: with delta -10, 65
  // becomes 55 and 5 becomes 65531, and +10 restores both.
  for (qsizetype i = 0; i < text.size(); ++i)
    result[i] = QChar(static_cast<char16_t>(text[i].unicode() + delta));
  return result;
}

bool HasDriveLetter(const QString& path) { return path.size() >= 2 && path[1] == QLatin1Char(':'); }

}  // namespace

QString ScramblePassword(const QString& plain) { return Shifted(plain, -kPasswordShift); }

QString UnscramblePassword(const QString& stored) { return Shifted(stored, kPasswordShift); }

bool CheckTemplatePassword(const QString& password, QString& prevPassword,
                           const QString& hiddenPassword, const TfrxPasswordQuestion& ask) {
  if (password.isEmpty() || password == prevPassword || password == hiddenPassword) return true;
  QString entry;
  // prevPassword changes only after a confirmed match, so a refusal leaves it as it was.
  if (ask && ask(entry) && entry == password) {
    prevPassword = password;
    return true;
  }
  return false;
}

QString LoadErrorsText(const QStringList& errors) {
  return QStringLiteral("Были обнаружены следующие ошибки:") + QStringLiteral("\r\n") +
         errors.join(QStringLiteral("\r\n"));
}

bool IsAbsoluteTemplatePath(const QString& path) {
  return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
         HasDriveLetter(path);
}

QString NormalizeTemplatePath(const QString& path) {
  QString result = path;
  result.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return result;
}

QString ResolveParentTemplatePath(const QString& parentReport, const QString& reportFileName,
                                  const QString& applicationDir) {
  const QString path = NormalizeTemplatePath(parentReport);
  if (parentReport.size() < 2 || IsAbsoluteTemplatePath(parentReport)) return path;
  const QString besideReport = QFileInfo(reportFileName).dir().filePath(path);
  // With an empty report name the folder would be the current directory, hence the check before a
  // file found there is accepted.
  if (!reportFileName.isEmpty() && QFileInfo::exists(besideReport)) return QDir::cleanPath(besideReport);
  return QDir::cleanPath(QDir(applicationDir).filePath(path));
}

QString RelativeParentTemplatePath(const QString& parentReport, const QString& targetFileName) {
  const QString path = NormalizeTemplatePath(parentReport);
  if (!path.startsWith(QLatin1Char('/'))) return parentReport;
  const QDir targetDir = QFileInfo(targetFileName).absoluteDir();
  // For example, "/t/base/p.fr3" saved for "/t/r/x.fr3" becomes "../base/p.fr3".
  return targetDir.relativeFilePath(path);
}

QString ExpandTemplatePath(const QString& path) {
  if (path.size() < 2) return path;
  if (path.startsWith(QLatin1Char('.')) || path.startsWith(QLatin1Char('/')) ||
      path.startsWith(QLatin1Char('\\')))
    return QDir::cleanPath(QFileInfo(NormalizeTemplatePath(path)).absoluteFilePath());
  return path;
}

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
  QStringList merged = templateScript;
  // Opener, marker and closer add three lines: 4 template lines and 2 former ones give 9.
  merged << opener << QStringLiteral("**********Script from parent report**********");
  merged << formerScript;
  merged << closer;
  return merged;
}

std::mutex& TemplateLoadLock() {
  // Initialised once, on the first call, even with concurrent callers. The mutex is not recursive,
  // so a thread holding it must not lock it again.
  static std::mutex lock;
  return lock;
}

}  // namespace zarvel
