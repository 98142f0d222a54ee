#include "kit/export/zip_package.h"

#include "base/exception.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <zip.h>

namespace zarvel {

namespace {

// The level zlib itself takes by default: libzip's own default is the slowest level, which costs
// several times the time for a few percent of size on these parts.
constexpr zip_uint32_t kDeflateLevel = 6;

}  // namespace

void WriteZipPackage(QIODevice& device, const std::vector<ZipPart>& parts) {
  QTemporaryDir dir;
  if (!dir.isValid())
    throw Exception(QStringLiteral("Cannot create a temporary folder for the package"));
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("package.zip")));
  int error = 0;
  zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw Exception(QStringLiteral("Cannot create the package"));
  auto fail = [&](const QString& what) {
    const QString message = QStringLiteral("Cannot write the package (%1): %2")
                                .arg(what, QString::fromUtf8(zip_strerror(zip)));
    zip_discard(zip);
    throw Exception(message);
  };
  // The parts' bytes are read by zip_close, so they stay where `parts` holds them until then.
  for (const ZipPart& part : parts) {
    zip_source_t* src = nullptr;
    if (part.filePath.isEmpty()) {
      src = zip_source_buffer(zip, part.bytes.constData(),
                              static_cast<zip_uint64_t>(part.bytes.size()), 0);
    } else {
      src = zip_source_file(zip, QFile::encodeName(part.filePath).constData(), 0, -1);
    }
    if (!src) fail(part.name);
    const zip_int64_t index =
        zip_file_add(zip, part.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(src);
      fail(part.name);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip, at, part.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 part.stored ? 0 : kDeflateLevel) < 0)
      fail(part.name);
  }
  if (zip_close(zip) < 0) fail(QStringLiteral("close"));
  QFile packed(QFile::decodeName(path));
  if (!packed.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read the package back"));
  while (!packed.atEnd()) {
    const QByteArray chunk = packed.read(1 << 20);
    if (chunk.isEmpty() && packed.error() != QFileDevice::NoError)
      throw Exception(QStringLiteral("Cannot read the package back: %1").arg(packed.errorString()));
    if (device.write(chunk) != chunk.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(device.errorString()));
  }
}

}  // namespace zarvel
