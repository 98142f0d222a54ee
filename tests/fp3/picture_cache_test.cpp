#include "fp3/picture_cache.h"

#include "base/exception.h"
#include "support/bytes.h"
#include "xml/xml_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using test::Bytes;

// Numbers start at 1 and every picture reads back byte for byte; numbers out of range give nothing.
TEST(PictureCache, NumbersAndBytes) {
  TfrxPictureCache cache;
  EXPECT_EQ(cache.AddPicture(Bytes({0x42, 0x4D, 0x00, 0xFF})), 1);
  EXPECT_EQ(cache.AddPicture(QByteArray("\x89PNG")), 2);
  EXPECT_EQ(cache.AddPicture(QByteArray("\x89PNG")), 3);  // equal contents are stored twice
  EXPECT_EQ(cache.GetPicture(1), Bytes({0x42, 0x4D, 0x00, 0xFF}));
  EXPECT_EQ(cache.GetPicture(2), QByteArray("\x89PNG"));
  EXPECT_EQ(cache.GetPicture(3), QByteArray("\x89PNG"));
  for (int bad : {0, -1, 4}) EXPECT_TRUE(cache.GetPicture(bad).isEmpty()) << bad;
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_TRUE(cache.GetPicture(1).isEmpty());
}

// The last picture of a segment runs to the segment's end; the next picture starts a new segment
// at offset 0 once the segment reached the limit.
TEST(PictureCache, SegmentChange) {
  for (const bool inFile : {false, true}) {
    TfrxPictureCache cache;
    cache.SetUseFileCache(inFile);
    cache.SetSegmentLimit(10);
    cache.AddPicture("aaaaaa");   // segment 0, offset 0
    cache.AddPicture("bbbbbbb");  // 6 < 10: still segment 0, offset 6
    cache.AddPicture("cc");       // 13 >= 10: segment 1, offset 0
    cache.AddPicture("");         // an empty picture at the end of segment 1
    cache.AddPicture("ddddddddd");
    EXPECT_EQ(cache.SegmentCount(), 2) << inFile;
    EXPECT_EQ(cache.GetPicture(1), "aaaaaa");
    EXPECT_EQ(cache.GetPicture(2), "bbbbbbb");
    EXPECT_EQ(cache.GetPicture(3), "cc");
    EXPECT_EQ(cache.GetPicture(4), "");
    EXPECT_EQ(cache.GetPicture(5), "ddddddddd");
    cache.AddPicture("e");  // segment 1 holds 11 bytes now: segment 2
    EXPECT_EQ(cache.SegmentCount(), 3);
    EXPECT_EQ(cache.GetPicture(6), "e");
  }
}

// File mode keeps segments in "frPic" files of the chosen folder and deletes them on Clear;
// switching the mode after the first picture has no effect until then.
TEST(PictureCache, FileMode) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TfrxPictureCache cache;
  cache.SetUseFileCache(true);
  cache.SetTempDir(dir.path());
  cache.AddPicture("first");
  cache.SetUseFileCache(false);
  cache.SetTempDir(QStringLiteral("/nonexistent"));
  EXPECT_TRUE(cache.UseFileCache());
  EXPECT_EQ(cache.TempDir(), dir.path());
  const QString file = cache.SegmentFileName(0);
  EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("frPic")));
  EXPECT_EQ(QFileInfo(file).size(), 5);
  cache.AddPicture("second");
  EXPECT_EQ(cache.GetPicture(1), "first");
  EXPECT_EQ(cache.GetPicture(2), "second");

  cache.Clear();
  EXPECT_FALSE(QFile::exists(file));
  cache.SetUseFileCache(false);
  cache.AddPicture("memory");
  EXPECT_TRUE(cache.SegmentFileName(0).isEmpty());
}

// A segment file that cannot be created raises the error instead of losing the picture.
TEST(PictureCache, UncreatableSegmentFileRaises) {
  TfrxPictureCache cache;
  cache.SetUseFileCache(true);
  cache.SetTempDir(QStringLiteral("/nonexistent/folder"));
  EXPECT_THROW(cache.AddPicture("x"), Exception);
}

// The FP3 form is one "item" per picture with upper-case hex; it reloads with the same numbers.
TEST(PictureCache, XmlRoundTrip) {
  TfrxPictureCache cache;
  cache.SetSegmentLimit(3);
  cache.AddPicture(Bytes({0x00, 0xAB, 0xFF}));
  cache.AddPicture(Bytes({}));
  cache.AddPicture(Bytes({0x7F}));
  TfrxXMLItem section;
  section.Add(QStringLiteral("stale"));
  cache.SaveToXML(&section);
  ASSERT_EQ(section.Count(), 3);
  EXPECT_EQ(section[0]->Name(), "item");
  EXPECT_EQ(section[0]->Text(), "stream=\"00ABFF\"");
  EXPECT_EQ(section[1]->Text(), "stream=\"\"");
  EXPECT_EQ(section[2]->Text(), "stream=\"7F\"");

  TfrxPictureCache loaded;
  loaded.AddPicture("dropped by the load");
  loaded.LoadFromXML(&section);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.GetPicture(1), Bytes({0x00, 0xAB, 0xFF}));
  EXPECT_EQ(loaded.GetPicture(2), Bytes({}));
  EXPECT_EQ(loaded.GetPicture(3), Bytes({0x7F}));
}

// Reading accepts either case, stops at the first non-digit, ignores an odd last digit and the
// children's names; an empty section gives an empty cache.
TEST(PictureCache, LoadFromXmlDecoding) {
  TfrxXMLItem section;
  section.Add(QStringLiteral("item"))->SetText(QStringLiteral("stream=\"0aFf\""));
  section.Add(QStringLiteral("other"))->SetText(QStringLiteral("stream=\"4142zz43\""));
  section.Add(QStringLiteral("item"))->SetText(QStringLiteral("stream=\"414\""));
  section.Add(QStringLiteral("item"));
  TfrxPictureCache cache;
  cache.LoadFromXML(&section);
  ASSERT_EQ(cache.Count(), 4);
  EXPECT_EQ(cache.GetPicture(1), Bytes({0x0A, 0xFF}));
  EXPECT_EQ(cache.GetPicture(2), "AB");
  EXPECT_EQ(cache.GetPicture(3), "A");
  EXPECT_EQ(cache.GetPicture(4), "");

  TfrxXMLItem empty;
  cache.LoadFromXML(&empty);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_TRUE(cache.GetPicture(1).isEmpty());
}

}  // namespace
}  // namespace zarvel
