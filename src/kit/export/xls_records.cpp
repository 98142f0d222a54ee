/*
 * Cuts long record bodies into a first record and continue records, and copies files piece by
 * piece.
 */
#include "kit/export/xls_records.h"

namespace zarvel::xls {

bool CopyFile(QIODevice& file, const ChunkWriter& write) {
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(1 << 20);
    if (chunk.isEmpty() || !write(chunk)) return false;
  }
  return true;
}

bool ContinuedRecord::Add(const QByteArray& bytes) {
  for (qsizetype at = 0; at < bytes.size();) {
    // A full body is flushed only when more bytes follow, so exactly 8224 bytes make one record
    // without an empty one behind it.
    if (FBody.size() == kMaxRecordData && !Flush()) return false;
    const qsizetype n = std::min<qsizetype>(kMaxRecordData - FBody.size(), bytes.size() - at);
    FBody.append(bytes.constData() + at, n);
    at += n;
  }
  return true;
}

bool ContinuedRecord::Finish() { return (FBody.isEmpty() && FWritten) || Flush(); }

qint64 ContinuedRecord::SizeOf(qint64 bodySize) {
  // Rounds up: 8225 bytes need two records, 8233 bytes with headers.
  const qint64 records = bodySize == 0 ? 1 : (bodySize + kMaxRecordData - 1) / kMaxRecordData;
  return bodySize + 4 * records;
}

bool ContinuedRecord::Flush() {
  const bool ok = FWrite(Record(FWritten ? 0x003C : FType, FBody));
  FBody.clear();
  FWritten = true;
  return ok;
}

}  // namespace zarvel::xls
