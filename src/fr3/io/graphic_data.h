#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace zarvel {

// The graphic held by a picture sub-object, as its "Data" defined property stores it: a 1-byte
// length and the UTF-8 class name of the graphic, then the graphic's own data.
//
// Data forms by class: "TBitmap" and "TJPEGImage" hold a 4-byte little-endian size followed by a
// BMP or JPEG file of that size; "TPngImage" holds the PNG file itself. These three are decoded
// into an image for drawing; every other class (metafiles and the rest) is kept as opaque bytes.
// The stored bytes are always written back exactly as they were read, so a template read and
// written again keeps its pictures byte for byte.
class TfrxGraphic {
public:
  enum class Kind { Bitmap, Png, Jpeg };

  TfrxGraphic() = default;

  // A graphic made from an image, encoded in the given class's form.
  static TfrxGraphic FromImage(const QImage& image, Kind kind = Kind::Png);
  // Reads a "Data" value. Bitmap, PNG and JPEG data that does not decode, and a value too short
  // for its class name, raise EBinaryDataError (the picture reading ends there).
  static TfrxGraphic FromPropertyData(QByteArrayView value);

  // The "Data" value: class name and the graphic's own data.
  QByteArray PropertyData() const;

  bool IsEmpty() const { return FClassName.isEmpty(); }
  const QString& ClassName() const { return FClassName; }
  // The graphic's own data, as stored after the class name.
  const QByteArray& Data() const { return FData; }
  // The decoded picture; null for the classes kept as opaque bytes.
  const QImage& Image() const { return FImage; }
  // True for classes that are kept without being decoded.
  bool IsOpaque() const;

  bool operator==(const TfrxGraphic& other) const {
    return FClassName == other.FClassName && FData == other.FData;
  }

private:
  QString FClassName;
  QByteArray FData;
  QImage FImage;
};

}  // namespace zarvel
