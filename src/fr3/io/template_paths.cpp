/*
 * Classifies, resolves and rewrites the paths by which a report refers to its parent template.
 * Parent paths get "/" separators before Qt's file classes see them. Loading looks beside the
 * report first and then in the application folder, while saving makes the path relative to the
 * target file.
 */
#include "fr3/io/template_paths.h"

#include <QDir>
#include <QFileInfo>

namespace zarvel {

namespace {

bool HasDriveLetter(const QString& path) { return path.size() >= 2 && path[1] == QLatin1Char(':'); }

}  // namespace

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
  // QFileInfo of an empty name yields the current directory; the first test keeps a report without
  // a file name from picking up a template there.
  if (!reportFileName.isEmpty() && QFileInfo::exists(besideReport))
    return QDir::cleanPath(besideReport);
  return QDir::cleanPath(QDir(applicationDir).filePath(path));
}

QString RelativeParentTemplatePath(const QString& parentReport, const QString& targetFileName) {
  const QString path = NormalizeTemplatePath(parentReport);
  if (!path.startsWith(QLatin1Char('/'))) return parentReport;
  const QDir targetDir = QFileInfo(targetFileName).absoluteDir();
  return targetDir.relativeFilePath(path);
}

QString ExpandTemplatePath(const QString& path) {
  if (path.size() < 2) return path;
  // "../base.fr3" is resolved against the process's current directory, while a bare "base.fr3" is
  // returned untouched.
  if (path.startsWith(QLatin1Char('.')) || path.startsWith(QLatin1Char('/')) ||
      path.startsWith(QLatin1Char('\\')))
    return QDir::cleanPath(QFileInfo(NormalizeTemplatePath(path)).absoluteFilePath());
  return path;
}

QString TemplateFileKey(const QString& fileName) {
  const QFileInfo info(fileName);
  const QString canonical = info.canonicalFilePath();
  // The absolute path may keep ".." and links, so a key taken before the file exists can differ
  // from a later one.
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace zarvel
