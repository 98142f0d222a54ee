// The workbook's drawing group, read back record by record: every distinct picture stored once
// with its use count and its PNG bytes intact, the store continued across records when long, and
// the size announced beforehand equal to what is written.

#include "kit/export/xls_drawing.h"
#include "base/exception.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zarvel {
namespace {

// A little-endian value; past the end of the bytes (a broken record) it reads 0.
quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | (at + i < b.size() ? quint8(b[at + i]) : 0u);
  return v;
}

// A PNG of `seed`'s noise: hardly compressible, so a few of them pass a record's size.
QByteArray NoisePng(int seed, int side) {
  QImage image(side, side, QImage::Format_RGB32);
  quint32 x = quint32(seed) * 2654435761u + 1;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) image.setPixel(c, r, (x = x * 1664525u + 1013904223u) >> 8);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

struct Stored {
  quint32 uses;
  QByteArray png;
};

// Joins the group record and its continue records, then walks the group's container to the
// store's entries.
std::vector<Stored> ReadGroup(const QByteArray& records, int& recordCount) {
  QByteArray body;
  recordCount = 0;
  for (qsizetype at = 0; at + 4 <= records.size(); ++recordCount) {
    const quint32 type = Le(records, at, 2), length = Le(records, at + 2, 2);
    EXPECT_EQ(type, recordCount == 0 ? 0x00EBu : 0x003Cu);
    EXPECT_LE(length, quint32(xls::kMaxRecordData));
    body += records.mid(at + 4, length);
    at += 4 + length;
  }
  std::vector<Stored> stored;
  EXPECT_EQ(Le(body, 2, 2), 0xF000u);
  EXPECT_EQ(Le(body, 4, 4), quint32(body.size() - 8)) << "the container holds the rest";
  qsizetype at = 8;
  EXPECT_EQ(Le(body, at + 2, 2), 0xF006u);
  at += 8 + Le(body, at + 4, 4);
  EXPECT_EQ(Le(body, at + 2, 2), 0xF001u);
  const quint32 count = Le(body, at, 2) >> 4;
  EXPECT_EQ(Le(body, at + 4, 4), quint32(body.size() - at - 8)) << "the store ends the group";
  at += 8;
  for (quint32 i = 0; i < count && at < body.size(); ++i) {
    EXPECT_EQ(Le(body, at + 2, 2), 0xF007u) << i;
    const quint32 entryLength = Le(body, at + 4, 4);
    const QByteArray uid = body.mid(at + 10, 16);
    const quint32 blipLength = Le(body, at + 28, 4);
    const quint32 uses = Le(body, at + 32, 4);
    const qsizetype blip = at + 8 + 36;
    EXPECT_EQ(entryLength, 36 + blipLength) << i;
    EXPECT_EQ(Le(body, blip + 2, 2), 0xF01Eu) << i;
    const QByteArray png = body.mid(blip + 8 + 17, Le(body, blip + 4, 4) - 17);
    EXPECT_EQ(QCryptographicHash::hash(png, QCryptographicHash::Md5), uid) << i;
    stored.push_back({uses, png});
    at += 8 + entryLength;
  }
  EXPECT_EQ(at, body.size()) << "nothing after the last entry";
  return stored;
}

// Three distinct pictures, one of them used three times across two sheets, make three store
// entries in order of first use; the group is longer than a record.
TEST(XlsDrawing, GroupStoresEachPictureOnce) {
  QTemporaryDir dir;
  xls::WorkbookPictures pictures(dir.filePath("pictures"));
  const std::vector<QByteArray> png{NoisePng(1, 40), NoisePng(2, 40), NoisePng(3, 40)};
  ASSERT_GT(png[0].size() * 3, xls::kMaxRecordData);
  const std::vector<int> first{pictures.Add(png[0]), pictures.Add(png[1]), pictures.Add(png[0])};
  pictures.SheetRecords({{0, 0, 1, 1, first[0]}, {2, 0, 3, 1, first[1]}, {4, 0, 5, 1, first[2]}});
  const std::vector<int> second{pictures.Add(png[2]), pictures.Add(png[0])};
  pictures.SheetRecords({{0, 0, 1, 1, second[0]}, {1, 0, 2, 1, second[1]}});
  EXPECT_EQ(first, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(second, (std::vector<int>{3, 1}));

  QByteArray written;
  ASSERT_TRUE(pictures.WriteGroup([&](const QByteArray& piece) {
    written += piece;
    return true;
  }));
  EXPECT_EQ(pictures.GroupSize(), written.size());
  int records = 0;
  const std::vector<Stored> stored = ReadGroup(written, records);
  EXPECT_GT(records, 1);
  ASSERT_EQ(stored.size(), 3u);
  const quint32 uses[] = {3, 1, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stored[i].uses, uses[i]) << i;
    EXPECT_EQ(stored[i].png, png[i]) << i;
  }
}

// The shape ids of a sheet's drawing records, walking into containers.
std::vector<quint32> ShapeIds(const QByteArray& records) {
  QByteArray art;
  for (qsizetype at = 0; at + 4 <= records.size();) {
    const quint32 type = Le(records, at, 2), length = Le(records, at + 2, 2);
    if (type == 0x00EC) art += records.mid(at + 4, length);
    at += 4 + length;
  }
  std::vector<quint32> ids;
  for (qsizetype at = 0; at + 8 <= art.size();) {
    const bool container = (Le(art, at, 2) & 0xF) == 0xF;
    if (Le(art, at + 2, 2) == 0xF00A) ids.push_back(Le(art, at + 8, 4));
    at += container ? 8 : 8 + Le(art, at + 4, 4);
  }
  return ids;
}

struct IdClusters {
  quint32 maxId = 0, shapes = 0, drawings = 0;
  std::vector<std::pair<quint32, quint32>> clusters;  // drawing, ids used; block 1 first
};

IdClusters ReadIdClusters(const QByteArray& group) {
  QByteArray body;
  for (qsizetype at = 0; at + 4 <= group.size(); at += 4 + Le(group, at + 2, 2))
    body += group.mid(at + 4, Le(group, at + 2, 2));
  const qsizetype dgg = 8 + 8;
  EXPECT_EQ(Le(body, 8 + 2, 2), 0xF006u);
  IdClusters c{Le(body, dgg, 4), Le(body, dgg + 8, 4), Le(body, dgg + 12, 4), {}};
  const quint32 count = Le(body, dgg + 4, 4) - 1;
  for (quint32 i = 0; i < count; ++i)
    c.clusters.push_back({Le(body, dgg + 16 + 8 * i, 4), Le(body, dgg + 20 + 8 * i, 4)});
  return c;
}

// A sheet with more pictures than a block of 1,024 shape ids holds takes several blocks, so the
// next sheet's shapes never reuse its ids, and the drawing group accounts for every block.
TEST(XlsDrawing, LargeSheetTakesSeveralIdBlocks) {
  QTemporaryDir dir;
  xls::WorkbookPictures pictures(dir.filePath("pictures"));
  const int picture = pictures.Add(NoisePng(1, 8));
  std::vector<xls::WorkbookPictures::Anchor> many;
  for (int i = 0; i < 1500; ++i) many.push_back({i, 0, i + 1, 1, picture});
  const std::vector<std::vector<quint32>> sheets{ShapeIds(pictures.SheetRecords(many)),
                                                 ShapeIds(pictures.SheetRecords({many[0]}))};
  ASSERT_EQ(sheets[0].size(), 1501u) << "the group shape and the pictures";
  ASSERT_EQ(sheets[1].size(), 2u);
  QByteArray group;
  ASSERT_TRUE(pictures.WriteGroup([&](const QByteArray& piece) {
    group += piece;
    return true;
  }));
  const IdClusters c = ReadIdClusters(group);
  EXPECT_EQ(c.drawings, 2u);
  EXPECT_EQ(c.shapes, 1503u);
  std::set<quint32> seen;
  for (std::size_t d = 0; d < sheets.size(); ++d)
    for (const quint32 id : sheets[d]) {
      EXPECT_TRUE(seen.insert(id).second) << "id " << id << " given twice";
      EXPECT_LT(id, c.maxId);
      const std::size_t block = id / 1024;
      ASSERT_TRUE(block >= 1 && block <= c.clusters.size()) << id;
      EXPECT_EQ(c.clusters[block - 1].first, d + 1) << "block of id " << id;
      EXPECT_LT(id % 1024, c.clusters[block - 1].second) << "id " << id << " counted as used";
    }
}

// Without a sheet drawing there is no group at all.
TEST(XlsDrawing, NoPicturesNoGroup) {
  QTemporaryDir dir;
  xls::WorkbookPictures pictures(dir.filePath("pictures"));
  EXPECT_EQ(pictures.GroupSize(), 0);
  int calls = 0;
  EXPECT_TRUE(pictures.WriteGroup([&](const QByteArray&) { return ++calls > 0; }));
  EXPECT_EQ(calls, 0);
}

// A spill file that cannot be created raises; a stream that refuses a piece fails the group.
TEST(XlsDrawing, FailuresReported) {
  QTemporaryDir dir;
  EXPECT_THROW(xls::WorkbookPictures(dir.filePath("missing/pictures")), Exception);
  xls::WorkbookPictures pictures(dir.filePath("pictures"));
  pictures.SheetRecords({{0, 0, 1, 1, pictures.Add(NoisePng(1, 100))}});
  ASSERT_GT(pictures.GroupSize(), 2 * xls::kMaxRecordData);
  int pieces = 0;
  EXPECT_FALSE(pictures.WriteGroup([&](const QByteArray&) { return ++pieces != 2; }));
  EXPECT_EQ(pieces, 2) << "nothing more is written after the refused piece";
}

}  // namespace
}  // namespace zarvel
