#include "fr3/io/graphic_data.h"
#include "fr3/io/binary_value_stream.h"

#include <gtest/gtest.h>

#include <QColor>

namespace zarvel {
namespace {

QImage SampleImage() {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixelColor(1, 1, QColor(250, 0, 0));
  return image;
}

// Bitmap, PNG and JPEG pictures decode from their "Data" value and write back the same bytes.
TEST(GraphicData, DecodedClassesRoundTrip) {
  struct Case {
    TfrxGraphic::Kind kind;
    const char* className;
    bool sizePrefixed;
  } cases[] = {
      {TfrxGraphic::Kind::Bitmap, "TBitmap", true},
      {TfrxGraphic::Kind::Png, "TPngImage", false},
      {TfrxGraphic::Kind::Jpeg, "TJPEGImage", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    const TfrxGraphic made = TfrxGraphic::FromImage(SampleImage(), c.kind);
    const QByteArray value = made.PropertyData();
    ASSERT_EQ(value[0], static_cast<char>(qstrlen(c.className)));
    EXPECT_EQ(value.mid(1, value[0]), QByteArray(c.className));
    if (c.sizePrefixed) {
      const QByteArray data = made.Data();
      const quint32 size = quint8(data[0]) | quint8(data[1]) << 8 | quint8(data[2]) << 16 |
                           quint32(quint8(data[3])) << 24;
      EXPECT_EQ(size, static_cast<quint32>(data.size() - 4));
    }
    const TfrxGraphic read = TfrxGraphic::FromPropertyData(value);
    EXPECT_EQ(read.ClassName(), QString::fromLatin1(c.className));
    EXPECT_FALSE(read.IsOpaque());
    ASSERT_FALSE(read.Image().isNull());
    EXPECT_EQ(read.Image().size(), QSize(4, 3));
    if (c.kind != TfrxGraphic::Kind::Jpeg)
      EXPECT_EQ(read.Image().pixelColor(1, 1), QColor(250, 0, 0));
    EXPECT_EQ(read.PropertyData(), value);
    EXPECT_EQ(read, made);
  }
}

// Metafiles and unknown graphic classes are kept as opaque bytes and written back unchanged.
// Pictures read again come from the last decoded ones: two bitmaps of the same size differing in
// one pixel must still decode to their own images, however often and in whichever order.
TEST(GraphicData, RepeatedPicturesDecodeToTheirOwnImages) {
  QImage other = SampleImage();
  other.setPixelColor(2, 2, QColor(0, 0, 250));
  const QByteArray first =
      TfrxGraphic::FromImage(SampleImage(), TfrxGraphic::Kind::Bitmap).PropertyData();
  const QByteArray second = TfrxGraphic::FromImage(other, TfrxGraphic::Kind::Bitmap).PropertyData();
  ASSERT_EQ(first.size(), second.size());
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(TfrxGraphic::FromPropertyData(first).Image().pixelColor(2, 2),
              SampleImage().pixelColor(2, 2));
    EXPECT_EQ(TfrxGraphic::FromPropertyData(second).Image().pixelColor(2, 2), QColor(0, 0, 250));
  }
}

TEST(GraphicData, OtherClassesAreKeptOpaque) {
  QByteArray value;
  value.append(char(9));
  value.append("TMetafile");
  value.append(QByteArray("\x01\x00\x00\x00 any bytes \xFF", 16));
  const TfrxGraphic graphic = TfrxGraphic::FromPropertyData(value);
  EXPECT_TRUE(graphic.IsOpaque());
  EXPECT_TRUE(graphic.Image().isNull());
  EXPECT_EQ(graphic.ClassName(), QStringLiteral("TMetafile"));
  EXPECT_EQ(graphic.PropertyData(), value);
}

// Damaged picture data raises EBinaryDataError, which ends the reading of that attribute only.
TEST(GraphicData, DamagedDataIsRefused) {
  const QByteArray png =
      TfrxGraphic::FromImage(SampleImage(), TfrxGraphic::Kind::Png).PropertyData();
  const QByteArray bmp =
      TfrxGraphic::FromImage(SampleImage(), TfrxGraphic::Kind::Bitmap).PropertyData();
  struct Case {
    const char* scenario;
    QByteArray value;
  } cases[] = {
      {"empty", QByteArray()},
      {"name longer than value", QByteArray("\x09TBit", 5)},
      {"empty class name", QByteArray("\x00\x01\x02", 3)},
      {"png cut short", png.left(png.size() / 2)},
      {"bitmap size not matching", bmp.left(bmp.size() - 1)},
      {"bitmap without size", QByteArray("\x07TBitmapBM", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    EXPECT_THROW(TfrxGraphic::FromPropertyData(c.value), EBinaryDataError);
  }
}

}  // namespace
}  // namespace zarvel
