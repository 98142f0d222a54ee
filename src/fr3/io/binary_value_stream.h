#pragma once

#include "base/exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zarvel {

// Type codes of the binary property stream: one byte in front of every value.
enum class TValueType : std::uint8_t {
  vaNull = 0,         // no payload; ends a list
  vaList = 1,         // values up to and including a vaNull
  vaInt8 = 2,         // 1 byte, signed
  vaInt16 = 3,        // 2 bytes, signed
  vaInt32 = 4,        // 4 bytes, signed
  vaExtended = 5,     // 10-byte extended-precision float
  vaString = 6,       // 1-byte length, bytes
  vaIdent = 7,        // like vaString; an identifier
  vaFalse = 8,        // no payload
  vaTrue = 9,         // no payload
  vaBinary = 10,      // 4-byte length, bytes
  vaSet = 11,         // short strings ended by an empty one
  vaLString = 12,     // 4-byte length, bytes
  vaNil = 13,         // no payload
  vaCollection = 14,  // the older collection form (read only)
  vaSingle = 15,      // 4-byte float
  vaCurrency = 16,    // 8-byte fixed point, 4 decimals
  vaDate = 17,        // 8-byte float
  vaWString = 18,     // 4-byte length in 16-bit units, UTF-16LE
  vaInt64 = 19,       // 8 bytes, signed
  vaUTF8String = 20,  // 4-byte length in bytes, UTF-8
  vaDouble = 21,      // 8-byte float
};

// The binary data of one PropData attribute is malformed, ends early or holds a value of an
// unexpected type. Readers of property data catch it and end that attribute only.
class EBinaryDataError : public Exception {
public:
  EBinaryDataError() : Exception(QStringLiteral("Invalid binary property data")) {}
};

// Appends entries and values in the binary property stream form to a byte array. Numbers are
// little-endian. The writer chooses the smallest integer form and the text form described at
// WriteString; it never writes the older collection form.
class TfrxBinaryWriter {
public:
  explicit TfrxBinaryWriter(QByteArray& target) : FTarget(target) {}

  // An entry name: 1-byte length and the UTF-8 bytes, cut to 255 bytes.
  void WriteName(const QString& name);
  // vaInt8, vaInt16 or vaInt32, whichever is the smallest that holds the value; vaInt64 beyond 32
  // bits.
  void WriteInteger(std::int64_t value);
  // vaUTF8String when the UTF-8 form is shorter than twice the UTF-16 length and has a byte of 128
  // or above; vaString (up to 255 bytes) or vaLString when it is shorter and pure ASCII; vaWString
  // otherwise, which includes the empty text.
  void WriteString(const QString& value);
  void WriteBinary(QByteArrayView bytes);
  void WriteBoolean(bool value);
  void WriteListBegin();
  void WriteListEnd();
  // Appends a value that is already in stream form (a value kept as read).
  void WriteRaw(QByteArrayView value) { FTarget.append(value.data(), value.size()); }

private:
  void WriteType(TValueType type);
  void WriteLE(std::uint64_t value, int bytes);

  QByteArray& FTarget;
};

// One value decoded whatever its type, for readers that accept any form (the older collection
// form).
struct TfrxStreamValue {
  TValueType Type = TValueType::vaNull;
  std::int64_t Integer = 0;           // vaInt8, vaInt16, vaInt32, vaInt64
  double Number = 0;                  // vaExtended, vaSingle, vaCurrency, vaDate, vaDouble
  QString Text;                       // the text types and vaIdent
  QByteArray Binary;                  // vaBinary
  QStringList Set;                    // vaSet: the identifiers of the elements
  std::vector<TfrxStreamValue> List;  // vaList: the values before its vaNull
};

// Reads entries and values from a byte array in the binary property stream form. Every read checks
// the remaining size and the type byte and raises EBinaryDataError on a mismatch; it never reads
// past the end. The array must outlive the reader.
class TfrxBinaryReader {
public:
  explicit TfrxBinaryReader(QByteArrayView data) : FData(data) {}

  qsizetype Position() const { return FPosition; }
  void SetPosition(qsizetype position);
  qsizetype Size() const { return FData.size(); }
  bool AtEnd() const { return FPosition >= FData.size(); }

  // The type of the next value, without consuming it.
  TValueType NextValue() const;
  QString ReadName();
  // Any of the integer forms.
  std::int64_t ReadInteger();
  // Any of the text forms (vaString, vaLString, vaWString, vaUTF8String). Bytes of the one-byte
  // forms map to the characters of the same code.
  QString ReadString();
  // vaBinary: its bytes.
  QByteArray ReadBinary();
  bool ReadBoolean();
  // Any of the floating-point forms (vaExtended, vaSingle, vaDouble, vaDate, vaCurrency).
  double ReadFloat();
  QString ReadIdent();
  void ReadListBegin();
  // True when the next value is the vaNull that ends a list.
  bool EndOfList() const;
  void ReadListEnd();
  // Reads one value of any type (lists nested at most 64 deep).
  TfrxStreamValue ReadValue();
  // Skips one value of any type and returns its bytes, type byte included.
  QByteArray SkipValue();
  // The bytes from `start` (an earlier position) up to the current position.
  QByteArray BytesSince(qsizetype start) const;

private:
  TValueType ReadType();
  TValueType ExpectType(std::initializer_list<TValueType> accepted);
  const char* Take(qsizetype count);
  std::uint64_t ReadLE(int bytes);
  std::int32_t ReadLength();
  QByteArray ReadShortBytes();
  TfrxStreamValue ReadValueAt(int depth);

  QByteArrayView FData;
  qsizetype FPosition = 0;
};

// Decodes a 10-byte extended-precision number (64-bit mantissa with explicit integer bit, 15-bit
// exponent biased by 16383, sign) into the nearest double.
double ExtendedToDouble(const unsigned char bytes[10]);

}  // namespace zarvel
