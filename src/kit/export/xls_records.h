#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <functional>
#include <utility>

namespace zarvel::xls {

// The most data one workbook record holds; longer contents go on in continue records.
constexpr int kMaxRecordData = 8224;

// A record body under construction, little-endian.
class Bytes {
public:
  Bytes& U8(int v) {
    FData.append(char(v & 0xff));
    return *this;
  }
  Bytes& U16(int v) {
    U8(v);
    return U8(v >> 8);
  }
  Bytes& U32(quint32 v) {
    U16(int(v & 0xffff));
    return U16(int(v >> 16));
  }
  Bytes& F64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    U32(quint32(bits));
    return U32(quint32(bits >> 32));
  }
  Bytes& Raw(const QByteArray& b) {
    FData.append(b);
    return *this;
  }
  // A text as UTF-16 with its one- or two-byte length and the flags byte.
  Bytes& Text(const QString& s, bool longLength) {
    longLength ? U16(int(s.size())) : U8(int(s.size()));
    U8(1);
    for (QChar c : s) U16(c.unicode());
    return *this;
  }
  const QByteArray& Data() const { return FData; }

private:
  QByteArray FData;
};

// A record: its type, the body's length, the body.
inline QByteArray Record(int type, const QByteArray& body) {
  Bytes r;
  r.U16(type).U16(int(body.size())).Raw(body);
  return r.Data();
}

// Takes the next piece of a stream; false when it could not be written.
using ChunkWriter = std::function<bool(const QByteArray&)>;

// Copies `file` from its current position to its end in pieces of a megabyte.
bool CopyFile(QIODevice& file, const ChunkWriter& write);

// One record whose body comes in pieces, written as the record and its continue records, each
// full but the last.
class ContinuedRecord {
public:
  ContinuedRecord(int type, ChunkWriter write) : FType(type), FWrite(std::move(write)) {}
  // Adds to the body; false when a record could not be written.
  bool Add(const QByteArray& bytes);
  // Writes what is left of the body (an empty body makes one empty record).
  bool Finish();
  // The bytes a body of `bodySize` takes as records.
  static qint64 SizeOf(qint64 bodySize);

private:
  bool Flush();

  int FType;
  ChunkWriter FWrite;
  QByteArray FBody;
  bool FWritten = false;
};

}  // namespace zarvel::xls
