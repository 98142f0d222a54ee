/*
 * Turns the text arguments of a batch export into the path to write: BatchExportFileName combines
 * the folder from ResolveBatchOutputDir with the extension that belongs to the parsed export type.
 */
#include "app/batch_export.h"

#include "app/export_types.h"
#include "app/launch_modes.h"
#include "base/file_naming.h"

#include <cassert>

namespace zarvel {

int ParseExportType(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : -1;
}

QString ResolveBatchOutputDir(const QString& outputDir, const QString& executableDir) {
  const bool hasFolderPart =
      outputDir.contains(u'/') || outputDir.contains(u'\\') || outputDir.contains(u':');
  if (hasFolderPart) return outputDir;
  QString resolved = executableDir;
  if (!resolved.endsWith(u'/')) resolved += u'/';
  return resolved + outputDir;
}

QString BatchExportFileName(const QString& fileName, const QString& outputDir, int exportType) {
  assert(!outputDir.isEmpty());
  const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
  // The extension is cut and added with its dot, so for type 3 sales.fr3 loses four characters and
  // gains .pdf.
  const QString outputName =
      name.chopped(FileExtension(name).size()) + ExportDefaultExtension(exportType);

  // Every trailing slash goes; the root / becomes empty, and the join below still gives
  // /sales.pdf.
  QString folder = outputDir;
  while (folder.endsWith(u'/')) folder.chop(1);
  return MakeUniqueCopyName(folder + u'/' + outputName);
}

}  // namespace zarvel
