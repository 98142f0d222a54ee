/*
 * Collects XML in memory and writes it to the file in large pieces, with Take joining one spool to
 * another.
 */
#include "kit/export/xlsx/spool.h"

#include "base/exception.h"

namespace zarvel::xlsx {

Spool::Spool(const QString& path, QString role) : FFile(path), FRole(std::move(role)) {
  if (!FFile.open(QIODevice::ReadWrite | QIODevice::Truncate)) Fail(QStringLiteral("create"));
  FBuffer.reserve(kFlushSize + (1 << 12));
}

void Spool::Flush() {
  if (FBuffer.isEmpty()) return;
  // QFile buffers too, so a full disk may show only at the flush.
  if (FFile.write(FBuffer) != FBuffer.size() || !FFile.flush()) Fail(QStringLiteral("write"));
  FBuffer.clear();
}

void Spool::Take(Spool& source) {
  source.Flush();
  if (!source.FFile.seek(0)) source.Fail(QStringLiteral("read"));
  // Our own buffered bytes must reach the file before the direct writes below, or they would land
  // behind the copied ones.
  Flush();
  while (!source.FFile.atEnd()) {
    const QByteArray chunk = source.FFile.read(kFlushSize);
    // Nothing read before the end means an error; without this check the loop could run forever.
    if (chunk.isEmpty()) source.Fail(QStringLiteral("read"));
    if (FFile.write(chunk) != chunk.size()) Fail(QStringLiteral("write"));
  }
  if (!FFile.flush()) Fail(QStringLiteral("write"));
  source.FFile.remove();
}

void Spool::Close() {
  Flush();
  FFile.close();
}

void Spool::Fail(const QString& what) const {
  throw Exception(QStringLiteral("Cannot %1 the temporary file of the workbook's %2: %3")
                      .arg(what, FRole, FFile.errorString()));
}

}  // namespace zarvel::xlsx
