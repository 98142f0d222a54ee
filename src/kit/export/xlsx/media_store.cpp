/*
 * Stores each distinct picture in a numbered file, using a hash of its bytes to recognise one it
 * already has.
 */
#include "kit/export/xlsx/media_store.h"

#include "base/exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace zarvel::xlsx {

int MediaStore::Add(const QByteArray& png) {
  const QByteArray key = QCryptographicHash::hash(png, QCryptographicHash::Sha256);
  if (auto found = FIndex.constFind(key); found != FIndex.cend()) return found.value();
  const int number = Count() + 1;
  QFile file(Path(number));
  if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush())
    throw Exception(QStringLiteral("Cannot write a picture of the workbook to a temporary file: %1")
                        .arg(file.errorString()));
  // Indexed only after the write succeeded: a failed picture leaves the count alone, so the next
  // one takes the same number and overwrites its file.
  FIndex.insert(key, number);
  return number;
}

QString MediaStore::Path(int number) const {
  return QDir(FFolder).filePath(QStringLiteral("image%1.png").arg(number));
}

}  // namespace zarvel::xlsx
