/*
 * Finds a filter's extension by using the export type directly as an array position, which the
 * compile-time check keeps valid: entry i must carry Index i.
 */
#include "app/export_types.h"

#include <cassert>

namespace zarvel {

static_assert(
    [] {
      for (std::size_t i = 0; i < kExportTypes.size(); ++i)
        if (kExportTypes[i].Index != static_cast<int>(i)) return false;
      return true;
    }(),
    "kExportTypes must be ordered by index");

QString ExportDefaultExtension(int exportType) {
  assert(exportType >= 0 && exportType < static_cast<int>(kExportTypes.size()));
  const std::string_view extension =
      kExportTypes[static_cast<std::size_t>(exportType)].DefaultExtension;
  // The length is passed explicitly because a string_view need not end in a null character.
  return QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
}

}  // namespace zarvel
