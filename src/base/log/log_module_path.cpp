/*
 * Finds a loaded module's file, through the /proc link for the executable and by walking the
 * dynamic linker's list for a shared object.
 */
#include "base/log/log_module_path.h"

#include <QFile>
#include <QFileInfo>

#include <link.h>

namespace zarvel {

namespace {

struct ModuleSearch {
  QString name;
  QString path;
};

int MatchModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  // The main program is listed with an empty name, so it never matches here.
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  const QString path = QString::fromLocal8Bit(info->dlpi_name);
  if (QFileInfo(path).fileName() != search->name) return 0;
  search->path = path;
  // A nonzero result ends the walk, so the first match wins.
  return 1;
}

}  // namespace

QString LoadedModulePath(const QString& moduleName) {
  if (moduleName.isEmpty()) return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  ModuleSearch search{moduleName, {}};
  dl_iterate_phdr(MatchModule, &search);
  return search.path;
}

}  // namespace zarvel
