/*
 * Stores picture files end to end in segments, each a memory buffer or a temporary file. An entry
 * records only its segment and start offset; the length follows from where the next entry starts,
 * so pictures can be appended but not removed singly. Numbers handed out start at 1, leaving 0 for
 * no picture. The kind of storage and its folder can change only while there are no segments.
 */
#include "fp3/picture_cache.h"

#include "base/exception.h"
#include "fr3/io/binary_coding.h"
#include "xml/xml_item.h"

#include <QDir>
#include <QTemporaryFile>

namespace zarvel {

// One segment: a growing byte buffer in memory or a temporary file that is deleted with it.
class TfrxPictureCache::Segment {
public:
  explicit Segment(std::unique_ptr<QTemporaryFile> file) : FFile(std::move(file)) {}

  std::int64_t Size() const { return FFile ? FFile->size() : FBuffer.size(); }

  void Append(QByteArrayView bytes) {
    if (!FFile) {
      FBuffer.append(bytes);
      return;
    }
    // Read moves the file position, so each write seeks the end first. The flush makes a failed
    // write show up here and not at some later call.
    if (!FFile->seek(FFile->size()) || FFile->write(bytes.data(), bytes.size()) != bytes.size() ||
        !FFile->flush())
      throw Exception(QStringLiteral("Stream write error"));
  }

  QByteArray Read(std::int64_t offset, std::int64_t length) const {
    if (!FFile) return FBuffer.mid(offset, length);
    QByteArray bytes;
    // A failed seek, a negative length or a short read all leave a wrong size and end in the
    // exception below.
    if (length >= 0 && FFile->seek(offset)) bytes = FFile->read(length);
    if (bytes.size() != length) throw Exception(QStringLiteral("Stream read error"));
    return bytes;
  }

  QString FileName() const { return FFile ? FFile->fileName() : QString(); }

private:
  std::unique_ptr<QTemporaryFile> FFile;
  QByteArray FBuffer;
};

TfrxPictureCache::TfrxPictureCache() = default;
TfrxPictureCache::~TfrxPictureCache() = default;

void TfrxPictureCache::Clear() {
  FCacheStreamList.clear();
  FItems.clear();
}

void TfrxPictureCache::SetUseFileCache(bool value) {
  // Ignored once a segment exists, which keeps all segments of one kind until Clear.
  if (FCacheStreamList.empty()) FUseFileCache = value;
}

void TfrxPictureCache::SetTempDir(const QString& value) {
  if (FCacheStreamList.empty()) FTempDir = value;
}

QString TfrxPictureCache::SegmentFileName(int index) const {
  return FCacheStreamList.at(index)->FileName();
}

void TfrxPictureCache::AddSegment() {
  if (!FUseFileCache) {
    FCacheStreamList.push_back(std::make_unique<Segment>(nullptr));
    return;
  }
  QString folder = FTempDir.isEmpty() ? QDir::tempPath() : FTempDir;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  // Qt replaces the X run with a unique part.
  auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("frPicXXXXXX"));
  if (!file->open())
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(file->fileTemplate()), file->errorString()));
  FCacheStreamList.push_back(std::make_unique<Segment>(std::move(file)));
}

void TfrxPictureCache::StartEntry() {
  // The limit is tested before a picture is added, and pictures are never split. With a limit of
  // 100, a segment of 90 still takes 50 more bytes and grows to 140; the next picture opens a new
  // one.
  if (FCacheStreamList.empty() || FCacheStreamList.back()->Size() >= FSegmentLimit) AddSegment();
  // The current size is the new picture's offset, so this must run before its bytes are appended.
  FItems.push_back(
      {static_cast<std::int32_t>(FCacheStreamList.size() - 1), FCacheStreamList.back()->Size()});
}

int TfrxPictureCache::AddPicture(QByteArrayView bytes) {
  StartEntry();
  FCacheStreamList.back()->Append(bytes);
  return Count();
}

// Offsets 0 and 300 in a segment of 500 bytes give lengths 300 and 200; the last entry of a
// segment runs to its end. An empty picture shares its offset with the next entry and gets 0. The
// index counts from 0 and must be valid.
std::int64_t TfrxPictureCache::PictureLength(int index) const {
  const Entry& entry = FItems[index];
  const bool nextInSameSegment = index + 1 < Count() && FItems[index + 1].Segment == entry.Segment;
  const std::int64_t end =
      nextInSameSegment ? FItems[index + 1].Offset : FCacheStreamList[entry.Segment]->Size();
  return end - entry.Offset;
}

QByteArray TfrxPictureCache::GetPicture(int number) const {
  if (number <= 0 || number > Count()) return {};
  const Entry& entry = FItems[number - 1];
  return FCacheStreamList[entry.Segment]->Read(entry.Offset, PictureLength(number - 1));
}

void TfrxPictureCache::SaveToXML(TfrxXMLItem* item) const {
  item->Clear();
  for (int i = 0; i < Count(); ++i) {
    TfrxXMLItem* child = item->Add(QStringLiteral("item"));
    child->SetText(QStringLiteral("stream=\"") + StreamToHex(GetPicture(i + 1)) + QLatin1Char('"'));
  }
}

void TfrxPictureCache::LoadFromXML(TfrxXMLItem* item) {
  Clear();
  for (int i = 0; i < item->Count(); ++i) {
    QByteArray bytes;
    HexToStream(item->GetItems(i)->GetProp(QStringLiteral("stream")), bytes);
    // Each item adds an entry, even an empty one, so pictures get the numbers they were saved
    // under and the image indexes in page records still fit.
    AddPicture(bytes);
  }
}

}  // namespace zarvel
