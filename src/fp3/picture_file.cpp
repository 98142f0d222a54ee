#include "fp3/picture_file.h"

#include "base/exception.h"

namespace zarvel {

namespace {

bool StartsWith(QByteArrayView bytes, QByteArrayView signature) {
  return bytes.startsWith(signature);
}

// The graphic class of a picture file, from its leading bytes; empty when unknown.
QString ClassOfFile(QByteArrayView bytes) {
  if (StartsWith(bytes, "BM")) return QStringLiteral("TBitmap");
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return QStringLiteral("TPngImage");
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return QStringLiteral("TJPEGImage");
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
    return QStringLiteral("TGIFImage");
  // A placeable Windows metafile, or an enhanced metafile (record type 1 with " EMF" at 40).
  if (StartsWith(bytes, "\xD7\xCD\xC6\x9A")) return QStringLiteral("TMetafile");
  if (bytes.size() >= 44 && StartsWith(bytes, QByteArrayView("\x01\x00\x00\x00", 4)) &&
      bytes.sliced(40, 4) == " EMF")
    return QStringLiteral("TMetafile");
  if (StartsWith(bytes, QByteArrayView("\x00\x00\x01\x00", 4))) return QStringLiteral("TIcon");
  return {};
}

// Bitmaps and JPEG images keep their file after a 4-byte little-endian size in their data.
bool IsSizePrefixed(const QString& className) {
  return className == QLatin1StringView("TBitmap") || className == QLatin1StringView("TJPEGImage");
}

}  // namespace

QByteArray GraphicFileBytes(const TfrxGraphic& graphic) {
  if (graphic.IsEmpty()) return {};
  if (IsSizePrefixed(graphic.ClassName())) return graphic.Data().mid(4);
  return graphic.Data();
}

TfrxGraphic GraphicFromFileBytes(QByteArrayView bytes) {
  const QString className = ClassOfFile(bytes);
  if (className.isEmpty()) return {};
  const QByteArray name = className.toLatin1();
  QByteArray value;
  value.append(static_cast<char>(name.size()));
  value.append(name);
  if (IsSizePrefixed(className)) {
    const auto size = static_cast<quint32>(bytes.size());
    for (int i = 0; i < 4; ++i) value.append(static_cast<char>((size >> (8 * i)) & 0xFF));
  }
  value.append(bytes);
  try {
    return TfrxGraphic::FromPropertyData(value);
  } catch (const Exception&) {
    return {};
  }
}

}  // namespace zarvel
