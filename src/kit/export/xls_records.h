#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>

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

}  // namespace zarvel::xls
