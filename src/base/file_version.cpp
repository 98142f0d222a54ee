#include "base/elf_version_note.h"
#include "base/file_naming.h"

#include <QFile>
#include <QFileInfo>

namespace zarvel {

QString FileVersionText(const QString& fileName) {
  // Only regular files are opened: a FIFO or a device of that name must not block or be read.
  if (!QFileInfo(fileName).isFile()) return QStringLiteral("0.0.0.0");
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return QStringLiteral("0.0.0.0");
  uchar* const image = file.map(0, file.size());
  if (!image) return QStringLiteral("0.0.0.0");
  const auto version = ReadElfVersionNote(QByteArrayView(image, file.size()));
  file.unmap(image);
  if (!version) return QStringLiteral("0.0.0.0");
  return QStringLiteral("%1.%2.%3.%4")
      .arg(version->major)
      .arg(version->minor)
      .arg(version->release)
      .arg(version->build);
}

}  // namespace zarvel
