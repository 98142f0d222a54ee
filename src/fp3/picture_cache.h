#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace zarvel {

class TfrxXMLItem;

// The picture store of a prepared report.
//
// Every stored picture gets a 1-based number; picture objects of prepared pages carry only that
// number (their ImageIndex). The bytes of all pictures are appended to a few large segments, held
// in memory or, in file mode, in temporary files named with the prefix "frPic", so thousands of
// pictures cost a few allocations. Pictures of one segment are contiguous and in number order: a
// picture runs from its offset to the next picture's offset in the same segment, or to the end of
// the segment. The cache never compares contents; equal pictures added twice are stored twice.
class TfrxPictureCache {
public:
  // A new picture opens a new segment once the last one holds this many bytes.
  static constexpr std::int64_t kSegmentLimit = 1789569706;

  TfrxPictureCache();
  ~TfrxPictureCache();
  TfrxPictureCache(const TfrxPictureCache&) = delete;
  TfrxPictureCache& operator=(const TfrxPictureCache&) = delete;

  // Frees every segment (deleting its file in file mode) and every entry.
  void Clear();

  // Appends a picture's bytes and returns its number (Count() afterwards). Raises Exception when a
  // segment file cannot be created or written.
  int AddPicture(QByteArrayView bytes);
  // The bytes of picture `number`; empty for 0, a negative number or one above Count().
  QByteArray GetPicture(int number) const;
  int Count() const { return static_cast<int>(FItems.size()); }

  // Replaces the item's children by one child "item" per picture, in number order, whose attribute
  // "stream" holds the bytes as upper-case hexadecimal.
  void SaveToXML(TfrxXMLItem* item) const;
  // Clears the cache, then stores one picture per child of the item, whatever the child's name,
  // decoding its "stream" attribute up to the first character that is not a hexadecimal digit.
  void LoadFromXML(TfrxXMLItem* item);

  // File mode and the folder of segment files; changes take effect only while no segment exists.
  bool UseFileCache() const { return FUseFileCache; }
  void SetUseFileCache(bool value);
  // Empty means the system's temporary folder.
  const QString& TempDir() const { return FTempDir; }
  void SetTempDir(const QString& value);

  // The segment size at which a new segment starts (kSegmentLimit unless lowered, for tests that
  // must cross a segment boundary without gigabytes of data).
  std::int64_t SegmentLimit() const { return FSegmentLimit; }
  void SetSegmentLimit(std::int64_t value) { FSegmentLimit = value; }

  int SegmentCount() const { return static_cast<int>(FCacheStreamList.size()); }
  // The file behind segment `index` in file mode; empty in memory mode.
  QString SegmentFileName(int index) const;

private:
  class Segment;
  // Where a picture's bytes start.
  struct Entry {
    std::int32_t Segment;
    std::int64_t Offset;
  };

  // Opens a new segment when there is none or the last one reached the limit, and appends an
  // entry at the end of the last segment.
  void StartEntry();
  void AddSegment();
  std::int64_t PictureLength(int index) const;

  std::vector<Entry> FItems;
  std::vector<std::unique_ptr<Segment>> FCacheStreamList;
  QString FTempDir;
  bool FUseFileCache = false;
  std::int64_t FSegmentLimit = kSegmentLimit;
};

}  // namespace zarvel
