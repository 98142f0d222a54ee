/*
 * Encodes and decodes typed values, each a type byte followed by a payload whose size the type or
 * a length prefix gives. The writer only appends to the caller's array. On the reader's side a
 * value starts with a look at the type byte, payload bytes are taken through one bounds-checked
 * step that moves the shared position, and a mismatch raises EBinaryDataError. The typed readers
 * consume the type byte themselves, while the generic reader peeks first and then hands over to
 * them. Skipping a value decodes it in full, because the stream stores no overall size for a
 * value.
 */
#include "fr3/io/binary_value_stream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace zarvel {

namespace {

// Lists inside property data are shallow; a deeper nesting is damaged data, and the bound keeps a
// hostile stream from exhausting the call stack.
constexpr int kMaxListDepth = 64;

// The range check in NextValue relies on the codes running from 0 to this one without gaps; a type
// added after vaDouble must be entered here too.
constexpr std::uint8_t kLastType = static_cast<std::uint8_t>(TValueType::vaDouble);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writer

void TfrxBinaryWriter::WriteType(TValueType type) { FTarget.append(static_cast<char>(type)); }

// Emits the low byte first, so 0x1234 in two bytes gives 34 12. A negative number arrives in two's
// complement, and its low bytes alone are enough for the reader to restore it.
void TfrxBinaryWriter::WriteLE(std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) FTarget.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void TfrxBinaryWriter::WriteName(const QString& name) {
  QByteArray utf8 = name.toUtf8();
  if (utf8.size() > 255) utf8.truncate(255);
  FTarget.append(static_cast<char>(utf8.size()));
  FTarget.append(utf8);
}

// The limits are those of signed types because ReadInteger extends the sign: 200 in one byte would
// come back as -56, so it is stored as vaInt16 with the bytes C8 00.
void TfrxBinaryWriter::WriteInteger(std::int64_t value) {
  if (value >= -128 && value <= 127) {
    WriteType(TValueType::vaInt8);
    WriteLE(static_cast<std::uint64_t>(value), 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteType(TValueType::vaInt16);
    WriteLE(static_cast<std::uint64_t>(value), 2);
  } else if (value >= std::numeric_limits<std::int32_t>::min() &&
             value <= std::numeric_limits<std::int32_t>::max()) {
    WriteType(TValueType::vaInt32);
    WriteLE(static_cast<std::uint64_t>(value), 4);
  } else {
    WriteType(TValueType::vaInt64);
    WriteLE(static_cast<std::uint64_t>(value), 8);
  }
}

void TfrxBinaryWriter::WriteString(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  // Compares the encoded size with two bytes per UTF-16 unit. Three ASCII letters take 3 bytes
  // against 6 and stay in a byte form, while two Cyrillic letters take 4 against 4 and go to
  // vaWString.
  if (utf8.size() < 2 * value.size()) {
    // The ASCII test matters because ReadString decodes vaString and vaLString as Latin-1;
    // multi-byte UTF-8 stored under those types would be read as several wrong characters.
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 128; });
    if (!ascii) {
      WriteType(TValueType::vaUTF8String);
      WriteLE(static_cast<std::uint64_t>(utf8.size()), 4);
    } else if (utf8.size() <= 255) {
      WriteType(TValueType::vaString);
      WriteLE(static_cast<std::uint64_t>(utf8.size()), 1);
    } else {
      WriteType(TValueType::vaLString);
      WriteLE(static_cast<std::uint64_t>(utf8.size()), 4);
    }
    FTarget.append(utf8);
    return;
  }
  WriteType(TValueType::vaWString);
  WriteLE(static_cast<std::uint64_t>(value.size()), 4);
  for (QChar c : value) WriteLE(c.unicode(), 2);
}

// Empty input still gives a complete value: the type byte and four zero length bytes.
void TfrxBinaryWriter::WriteBinary(QByteArrayView bytes) {
  WriteType(TValueType::vaBinary);
  WriteLE(static_cast<std::uint64_t>(bytes.size()), 4);
  FTarget.append(bytes.data(), bytes.size());
}

void TfrxBinaryWriter::WriteBoolean(bool value) {
  WriteType(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TfrxBinaryWriter::WriteListBegin() { WriteType(TValueType::vaList); }

void TfrxBinaryWriter::WriteListEnd() { WriteType(TValueType::vaNull); }

// ---------------------------------------------------------------------------------------------
// Reader

void TfrxBinaryReader::SetPosition(qsizetype position) {
  // A position equal to the size is allowed and means the end; a read from there raises.
  if (position < 0 || position > FData.size()) throw EBinaryDataError();
  FPosition = position;
}

// Comparing with the remaining size, instead of adding count to the position, cannot overflow. On
// failure the position does not move. The returned pointer leads into the source array and is
// valid only as long as that array is.
const char* TfrxBinaryReader::Take(qsizetype count) {
  if (count < 0 || count > FData.size() - FPosition) throw EBinaryDataError();
  const char* start = FData.data() + FPosition;
  FPosition += count;
  return start;
}

std::uint64_t TfrxBinaryReader::ReadLE(int bytes) {
  // Bytes are read as unsigned, since a negative char would be sign-extended and set all the
  // higher bits of the result. Callers restore the sign by casting to the stored width.
  const auto* p = reinterpret_cast<const unsigned char*>(Take(bytes));
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return value;
}

std::int32_t TfrxBinaryReader::ReadLength() {
  const auto length = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(4)));
  // Lengths are signed 32-bit numbers, so 0x80000000 and above count as damage.
  if (length < 0) throw EBinaryDataError();
  return length;
}

QByteArray TfrxBinaryReader::ReadShortBytes() {
  const auto length = static_cast<qsizetype>(ReadLE(1));
  const char* p = Take(length);
  return QByteArray(p, length);
}

TValueType TfrxBinaryReader::NextValue() const {
  // Because the end of the data raises here, a loop on EndOfList stops with an error when the
  // closing vaNull is missing.
  if (FPosition >= FData.size()) throw EBinaryDataError();
  const auto code = static_cast<std::uint8_t>(FData[FPosition]);
  if (code > kLastType) throw EBinaryDataError();
  return static_cast<TValueType>(code);
}

TValueType TfrxBinaryReader::ReadType() {
  const TValueType type = NextValue();
  ++FPosition;
  return type;
}

TValueType TfrxBinaryReader::ExpectType(std::initializer_list<TValueType> accepted) {
  // The type byte is already consumed when a mismatch raises. Code that has to choose between
  // forms must look with NextValue first.
  const TValueType type = ReadType();
  for (TValueType t : accepted)
    if (t == type) return type;
  throw EBinaryDataError();
}

QString TfrxBinaryReader::ReadName() { return QString::fromUtf8(ReadShortBytes()); }

std::int64_t TfrxBinaryReader::ReadInteger() {
  switch (ExpectType(
      {TValueType::vaInt8, TValueType::vaInt16, TValueType::vaInt32, TValueType::vaInt64})) {
    // Each narrowing cast extends the sign from the stored width, so the byte FE becomes -2.
    case TValueType::vaInt8: return static_cast<std::int8_t>(ReadLE(1));
    case TValueType::vaInt16: return static_cast<std::int16_t>(ReadLE(2));
    case TValueType::vaInt32: return static_cast<std::int32_t>(ReadLE(4));
    default: return static_cast<std::int64_t>(ReadLE(8));
  }
}

QString TfrxBinaryReader::ReadString() {
  switch (ExpectType({TValueType::vaString, TValueType::vaLString, TValueType::vaWString,
                      TValueType::vaUTF8String})) {
    case TValueType::vaString: return QString::fromLatin1(ReadShortBytes());
    case TValueType::vaLString: {
      const std::int32_t length = ReadLength();
      return QString::fromLatin1(Take(length), length);
    }
    case TValueType::vaUTF8String: {
      const std::int32_t length = ReadLength();
      return QString::fromUtf8(Take(length), length);
    }
    default: {
      const std::int32_t units = ReadLength();
      // Checked before the text is allocated, so a damaged length cannot request a huge buffer.
      // Halving the remaining size avoids doubling the unit count.
      if (units > (FData.size() - FPosition) / 2) throw EBinaryDataError();
      QString text(units, Qt::Uninitialized);
      for (std::int32_t i = 0; i < units; ++i) text[i] = QChar(static_cast<char16_t>(ReadLE(2)));
      return text;
    }
  }
}

QByteArray TfrxBinaryReader::ReadBinary() {
  ExpectType({TValueType::vaBinary});
  const std::int32_t length = ReadLength();
  return QByteArray(Take(length), length);
}

bool TfrxBinaryReader::ReadBoolean() {
  return ExpectType({TValueType::vaFalse, TValueType::vaTrue}) == TValueType::vaTrue;
}

double TfrxBinaryReader::ReadFloat() {
  switch (ExpectType({TValueType::vaExtended, TValueType::vaSingle, TValueType::vaDouble,
                      TValueType::vaDate, TValueType::vaCurrency})) {
    case TValueType::vaExtended:
      return ExtendedToDouble(reinterpret_cast<const unsigned char*>(Take(10)));
    case TValueType::vaSingle: return std::bit_cast<float>(static_cast<std::uint32_t>(ReadLE(4)));
    case TValueType::vaCurrency:
      // The stored integer counts ten-thousandths: 12345 is 1.2345.
      return static_cast<double>(static_cast<std::int64_t>(ReadLE(8))) / 10000.0;
    default: return std::bit_cast<double>(ReadLE(8));
  }
}

QString TfrxBinaryReader::ReadIdent() {
  ExpectType({TValueType::vaIdent});
  return QString::fromLatin1(ReadShortBytes());
}

void TfrxBinaryReader::ReadListBegin() { ExpectType({TValueType::vaList}); }

bool TfrxBinaryReader::EndOfList() const { return NextValue() == TValueType::vaNull; }

void TfrxBinaryReader::ReadListEnd() { ExpectType({TValueType::vaNull}); }

TfrxStreamValue TfrxBinaryReader::ReadValue() { return ReadValueAt(0); }

// Types with a reader of their own are passed on with the type byte still unread; the other cases
// step over it here. Doing both would lose a byte and shift everything after it.
TfrxStreamValue TfrxBinaryReader::ReadValueAt(int depth) {
  TfrxStreamValue value;
  value.Type = NextValue();
  switch (value.Type) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil: ++FPosition; break;
    case TValueType::vaList:
      // The outermost list has depth 0, so 64 nested lists pass and the 65th raises.
      if (depth >= kMaxListDepth) throw EBinaryDataError();
      ++FPosition;
      while (!EndOfList()) value.List.push_back(ReadValueAt(depth + 1));
      ++FPosition;
      break;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64: value.Integer = ReadInteger(); break;
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaDouble: value.Number = ReadFloat(); break;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String: value.Text = ReadString(); break;
    case TValueType::vaIdent: value.Text = ReadIdent(); break;
    case TValueType::vaBinary: value.Binary = ReadBinary(); break;
    case TValueType::vaSet:
      ++FPosition;
      // The empty string that ends the set is consumed by the last read, leaving the position
      // after the set. A set cut off before it raises in Take.
      for (QByteArray element = ReadShortBytes(); !element.isEmpty(); element = ReadShortBytes())
        value.Set.append(QString::fromLatin1(element));
      break;
    case TValueType::vaCollection:
      // A collection is only meaningful to the collection reader, which consumes it itself.
      throw EBinaryDataError();
  }
  return value;
}

QByteArray TfrxBinaryReader::SkipValue() {
  const qsizetype start = FPosition;
  // The older collection form is walked here because ReadValueAt refuses it. The steps must match
  // those of ReadLegacyItems, or the returned bytes would end at the wrong place.
  if (NextValue() == TValueType::vaCollection) {
    // Items: an optional order integer, then a list of (name, value) entries; a vaNull ends it.
    ++FPosition;
    while (!EndOfList()) {
      const TValueType type = NextValue();
      if (type == TValueType::vaInt8 || type == TValueType::vaInt16 || type == TValueType::vaInt32)
        ReadInteger();
      ReadListBegin();
      while (!EndOfList()) {
        ReadName();
        // Starts at depth 1 because the value already lies inside the item's list.
        ReadValueAt(1);
      }
      ReadListEnd();
    }
    ReadListEnd();
  } else {
    ReadValueAt(0);
  }
  return BytesSince(start);
}

// Returns a copy, which stays valid after the source array is gone.
QByteArray TfrxBinaryReader::BytesSince(qsizetype start) const {
  if (start < 0 || start > FPosition) throw EBinaryDataError();
  return QByteArray(FData.data() + start, FPosition - start);
}

// For 1.0 the mantissa is 2^63 and the exponent 16383, so the scale is -63 and the product is 1.
// The scale subtracts 63 besides the bias because the mantissa is taken as a whole number.
double ExtendedToDouble(const unsigned char bytes[10]) {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  const int signAndExponent = bytes[8] | (bytes[9] << 8);
  const bool negative = (signAndExponent & 0x8000) != 0;
  const int exponent = signAndExponent & 0x7FFF;
  double magnitude;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit integer bit, so only the fraction decides between infinity and
    // NaN.
    magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
  } else {
    // Denormals have exponent 0 and mean the same scale as exponent 1.
    const int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // The conversion rounds the 64-bit mantissa to a double's 53 bits; ldexp then gives infinity
    // for magnitudes too large for a double.
    magnitude = std::ldexp(static_cast<double>(mantissa), scale);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace zarvel
