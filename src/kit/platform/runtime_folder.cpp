/*
 * Creates or reuses a per-user folder and sets XDG_RUNTIME_DIR to it once its type, owner and mode
 * are checked.
 */
#include "kit/platform/runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvel {

void UsePrivateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QByteArray path =
      QFile::encodeName(QDir::tempPath() + QStringLiteral("/zarvel-runtime-%1").arg(getuid()));
  mkdir(path.constData(), 0700);  // an existing one is checked below like a new one
  struct stat info {};
  // lstat does not follow a symbolic link, so a link under that name fails the folder test.
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return;
  qputenv("XDG_RUNTIME_DIR", path);
}

}  // namespace zarvel
