/*
 * Converts a picture's stored value to an image and back. FromPropertyData splits off the class
 * name, keeps the remaining bytes untouched and decodes them for the three classes it knows, while
 * FromImage encodes an image into the same layout. PropertyData joins name and bytes again without
 * looking at the image, so drawing never influences what is written. Decoding passes through a
 * small cache on each thread, and malformed input ends in EBinaryDataError.
 */
#include "fr3/io/graphic_data.h"

#include "fr3/io/binary_value_stream.h"

#include <QBuffer>

#include <vector>

namespace zarvel {

namespace {

const QString kBitmapClass = QStringLiteral("TBitmap");
const QString kPngClass = QStringLiteral("TPngImage");
const QString kJpegClass = QStringLiteral("TJPEGImage");

// Shifts the bytes out lowest first, so the prefix does not depend on the host's byte order: a
// file of 300 bytes starts with 2C 01 00 00.
QByteArray SizePrefixed(const QByteArray& file) {
  QByteArray data;
  const auto size = static_cast<quint32>(file.size());
  for (int i = 0; i < 4; ++i) data.append(static_cast<char>((size >> (8 * i)) & 0xFF));
  return data + file;
}

// The file inside a size-prefixed graphic's data; the size must match the bytes that follow.
QByteArrayView SizePrefixedFile(QByteArrayView data) {
  if (data.size() < 4) throw EBinaryDataError();
  quint32 size = 0;
  for (int i = 0; i < 4; ++i)
    size |= static_cast<quint32>(static_cast<unsigned char>(data[i])) << (8 * i);
  // Demands equality, so trailing bytes are refused just like a cut-off file: 10 bytes of data
  // must announce 6. The result is a view into the caller's bytes and must not outlive them.
  if (size != static_cast<quint64>(data.size() - 4)) throw EBinaryDataError();
  return data.sliced(4);
}

// The last few files decoded on this thread, so that a picture repeated on every page (a logo)
// is decoded once however often its property is read; images are shared, not copied.
class DecodedFiles {
public:
  // The pointer leads into the vector and holds only until the next Add; Decode copies the image
  // at once.
  const QImage* Find(QByteArrayView file) const {
    for (const Entry& entry : FEntries)
      if (entry.File.size() == file.size() && QByteArrayView(entry.File) == file)
        return &entry.Image;
    return nullptr;
  }
  void Add(QByteArrayView file, const QImage& image) {
    if (file.size() > kLargestKept) return;  // photos are not repeated page after page
    // The entry added first goes, however recently it was found: a fifth file pushes out the
    // first.
    if (FEntries.size() == kKept) FEntries.erase(FEntries.begin());
    FEntries.push_back({file.toByteArray(), image});
  }

private:
  static constexpr std::size_t kKept = 4;
  static constexpr qsizetype kLargestKept = 1 << 20;
  struct Entry {
    QByteArray File;
    QImage Image;
  };
  std::vector<Entry> FEntries;
};

// An empty file is an empty graphic of that class; anything else must decode.
QImage Decode(QByteArrayView file, const char* format) {
  QImage image;
  if (file.isEmpty()) return image;
  thread_local DecodedFiles decoded;
  if (const QImage* known = decoded.Find(file)) return *known;
  if (!image.loadFromData(file, format)) throw EBinaryDataError();
  // Reached only after a successful decode, so a broken file raises its error on every read.
  decoded.Add(file, image);
  return image;
}

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray file;
  QBuffer buffer(&file);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return file;
}

}  // namespace

TfrxGraphic TfrxGraphic::FromImage(const QImage& image, Kind kind) {
  TfrxGraphic graphic;
  switch (kind) {
    case Kind::Bitmap:
      graphic.FClassName = kBitmapClass;
      graphic.FData = SizePrefixed(Encode(image, "BMP"));
      break;
    case Kind::Png:
      graphic.FClassName = kPngClass;
      graphic.FData = Encode(image, "PNG");
      break;
    case Kind::Jpeg:
      graphic.FClassName = kJpegClass;
      graphic.FData = SizePrefixed(Encode(image, "JPEG"));
      break;
  }
  // Keeps the pixels as given. For a JPEG they can differ from what the encoded bytes yield when
  // read back.
  graphic.FImage = image;
  return graphic;
}

TfrxGraphic TfrxGraphic::FromPropertyData(QByteArrayView value) {
  if (value.isEmpty()) throw EBinaryDataError();
  // Without the unsigned cast, a length above 127 could turn negative. For "TBitmap" the byte is 7
  // and the graphic's data begins at offset 8.
  const auto nameLength = static_cast<unsigned char>(value[0]);
  if (nameLength == 0 || value.size() < 1 + nameLength) throw EBinaryDataError();
  TfrxGraphic graphic;
  graphic.FClassName = QString::fromUtf8(value.sliced(1, nameLength));
  graphic.FData = value.sliced(1 + nameLength).toByteArray();
  if (graphic.FClassName == kBitmapClass)
    graphic.FImage = Decode(SizePrefixedFile(graphic.FData), "BMP");
  else if (graphic.FClassName == kPngClass)
    graphic.FImage = Decode(graphic.FData, "PNG");
  else if (graphic.FClassName == kJpegClass)
    graphic.FImage = Decode(SizePrefixedFile(graphic.FData), "JPEG");
  return graphic;
}

QByteArray TfrxGraphic::PropertyData() const {
  QByteArray name = FClassName.toUtf8();
  // One byte holds the length, so a longer name would make it wrap around and misplace the data.
  if (name.size() > 255) name.truncate(255);
  QByteArray value;
  value.reserve(1 + name.size() + FData.size());
  value.append(static_cast<char>(name.size()));
  value.append(name);
  value.append(FData);
  return value;
}

// Also true for an empty graphic, whose name matches none of the three; IsEmpty tells the two
// apart.
bool TfrxGraphic::IsOpaque() const {
  return FClassName != kBitmapClass && FClassName != kPngClass && FClassName != kJpegClass;
}

}  // namespace zarvel
