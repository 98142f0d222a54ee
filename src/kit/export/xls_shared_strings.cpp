#include "kit/export/xls_shared_strings.h"

#include "base/exception.h"

#include <utility>

namespace zarvel::xls {

namespace {

constexpr int kMaxCellText = 32767;
// What remembering a string costs beyond its characters: the hash node and the string's header.
constexpr qint64 kEntryOverhead = 64;

void Check(bool ok) {
  if (!ok) throw Exception(QStringLiteral("Cannot write a temporary file for the workbook"));
}

}  // namespace

SharedStrings::SharedStrings(const QString& spillFile, qint64 rememberBytes)
    : FFile(spillFile), FGenerationBytes(rememberBytes / 2) {
  Check(FFile.open(QIODevice::ReadWrite | QIODevice::Truncate));
  FCurrent.U32(0).U32(0);  // the counts, filled in by Finish
}

quint32 SharedStrings::Index(const QString& text) {
  ++FUses;
  const QString s = text.left(kMaxCellText);
  if (auto it = FNewer.constFind(s); it != FNewer.constEnd()) return *it;
  if (auto it = FOlder.constFind(s); it != FOlder.constEnd()) {
    const quint32 index = *it;
    Remember(s, index);
    return index;
  }
  const quint32 index = FEntries++;
  Remember(s, index);
  Append(s);
  return index;
}

void SharedStrings::Append(const QString& s) {
  // A string never starts a record's last bytes: its length, flags and first character stay
  // together; only its characters continue in the next record, behind a flags byte of their own.
  if (FCurrent.Data().size() + 5 > kMaxRecordData) Flush();
  FCurrent.U16(int(s.size())).U8(1);
  for (const QChar c : s) {
    if (FCurrent.Data().size() + 2 > kMaxRecordData) {
      Flush();
      FCurrent.U8(1);
    }
    FCurrent.U16(c.unicode());
  }
}

void SharedStrings::Remember(const QString& s, quint32 index) {
  const qint64 cost = kEntryOverhead + 2 * s.size();
  if (cost > FGenerationBytes) return;
  if (FNewerBytes + cost > FGenerationBytes) {
    FOlder = std::move(FNewer);
    FNewer = {};
    FNewerBytes = 0;
  }
  FNewer.insert(s, index);
  FNewerBytes += cost;
}

qint64 SharedStrings::Finish() {
  Flush();
  FNewer.clear();
  FOlder.clear();
  Bytes counts;
  counts.U32(FUses).U32(FEntries);
  Check(FFile.seek(4));
  Put(counts.Data());
  Check(FFile.flush() && FFile.seek(0));
  return FFile.size();
}

void SharedStrings::Flush() {
  Put(Record(FType, FCurrent.Data()));
  FCurrent = Bytes();
  FType = 0x003C;
}

void SharedStrings::Put(const QByteArray& bytes) { Check(FFile.write(bytes) == bytes.size()); }

}  // namespace zarvel::xls
