// Pointing fontconfig at the project's font configuration.
//
// The file is looked up, first found wins:
//   1. <executable folder>/../share/zarvel/fonts/fonts.conf   (an installed tree)
//   2. <executable folder>/fonts/fonts.conf                    (beside the executable)
//   3. <source tree>/resources/fonts/fonts.conf                 (a build folder of this checkout)
// A FONTCONFIG_FILE already in the environment always wins, so a user or a test can choose.

#include "kit/draw/page_drawing.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace zarvel {

namespace {

QString ExecutableFolder(const char* argv0) {
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  if (self.exists()) return QFileInfo(self.symLinkTarget()).absolutePath();
  return argv0 ? QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath() : QString();
}

}  // namespace

QString UseProjectFontConfig(const char* argv0) {
  if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) return {};
  const QString folder = ExecutableFolder(argv0);
  const QStringList candidates{
      folder + QStringLiteral("/../share/zarvel/fonts/fonts.conf"),
      folder + QStringLiteral("/fonts/fonts.conf"),
      QStringLiteral(ZARVEL_SOURCE_DIR "/resources/fonts/fonts.conf"),
  };
  for (const QString& candidate : candidates) {
    if (!QFileInfo::exists(candidate)) continue;
    const QString path = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    qputenv("FONTCONFIG_FILE", path.toLocal8Bit());
    return path;
  }
  return {};
}

}  // namespace zarvel
