#pragma once

#include "base/exception.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace zarvel::script {

class Object;
struct ArrayData;
class Value;
// What a member of an object reaches of the running script (runtime-internal, see interpreter.h).
struct CallContext;

// The kinds a script value can hold. DateTime is a double counting days from 30.12.1899 (the
// fraction is the time of day), the way templates store dates.
enum class ValueType : std::uint8_t {
  Empty,
  Null,
  Boolean,
  Integer,
  Double,
  Text,
  DateTime,
  Object,
  Array
};

// The name of a kind as conversion errors show it ("Integer", "String", "Null", ...).
QString ValueTypeName(ValueType type);

// Base of everything a script can hold by reference: report objects, text lists, the engine
// object, built-in objects of the languages. Counted references; an object dies with its last
// value. Members are reached through the runtime (see object.h), never by this interface alone.
class Object {
public:
  virtual ~Object() = default;
  void AddRef() const { ++FRefs; }
  void Release() const {
    if (--FRefs == 0) delete this;
  }
  // The class name scripts see ("TfrxMemoView", "TStringList").
  virtual QString ClassName() const = 0;

  // Members as scripts reach them; each returns false when the object has no such member (the
  // runtime then raises an error naming it) and may throw Exception for a value it cannot take.
  // Names come as written; objects match them without regard to case.
  virtual bool GetMember(CallContext& context, QStringView name, Value& out);
  virtual bool SetMember(CallContext& context, QStringView name, const Value& value);
  virtual bool CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                          Value& out);
  // Whether GetMember or CallMethod knows the name (for names inside "with").
  virtual bool HasMember(QStringView name) const;
  // The default indexed property (Lines[0], Variables['x']).
  virtual bool GetIndex(CallContext& context, std::span<const Value> index, Value& out);
  virtual bool SetIndex(CallContext& context, std::span<const Value> index, const Value& value);

private:
  mutable int FRefs = 0;
};

// A script value: one of ValueType, unboxed for numbers and Booleans (no allocation but for
// texts, objects and arrays).
// Copies share texts, objects and arrays. Conversions that cannot be made throw
// ValueConversionError naming both types; the runtime adds where it happened.
class Value {
public:
  Value() noexcept : FType(ValueType::Empty) { FInt = 0; }
  Value(bool b) noexcept : FType(ValueType::Boolean) { FInt = b; }               // NOLINT
  Value(int i) noexcept : FType(ValueType::Integer) { FInt = i; }                // NOLINT
  Value(std::int64_t i) noexcept : FType(ValueType::Integer) { FInt = i; }       // NOLINT
  Value(double d) noexcept : FType(ValueType::Double) { FDouble = d; }           // NOLINT
  Value(const QString& s) : FType(ValueType::Text) { new (&FText) QString(s); }  // NOLINT
  Value(QString&& s) noexcept : FType(ValueType::Text) {
    new (&FText) QString(std::move(s));
  }                                                           // NOLINT
  Value(const char16_t* s) : Value(QString::fromUtf16(s)) {}  // NOLINT
  // Takes a reference to `object` (null makes a Null value, as a nil object reads).
  Value(Object* object);  // NOLINT
  static Value Null() {
    Value v;
    v.FType = ValueType::Null;
    return v;
  }
  static Value DateTime(double days) {
    Value v(days);
    v.FType = ValueType::DateTime;
    return v;
  }
  // A new array of `count` Empty elements.
  static Value NewArray(std::size_t count);
  static Value FromArray(std::vector<Value> items);

  Value(const Value& other) : FType(other.FType) {
    if (IsShared(FType))
      CopyShared(other);
    else
      FInt = other.FInt;
  }
  Value(Value&& other) noexcept { MoveFrom(other); }
  Value& operator=(const Value& other) {
    if (this != &other) {
      Clear();
      FType = other.FType;
      if (IsShared(FType))
        CopyShared(other);
      else
        FInt = other.FInt;
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Clear();
      MoveFrom(other);
    }
    return *this;
  }
  ~Value() { Clear(); }

  ValueType Type() const { return FType; }
  bool IsEmpty() const { return FType == ValueType::Empty; }
  bool IsNull() const { return FType == ValueType::Null; }
  // Empty or Null.
  bool IsNullish() const { return FType <= ValueType::Null; }
  bool IsNumber() const {
    return FType == ValueType::Integer || FType == ValueType::Double ||
           FType == ValueType::DateTime;
  }
  bool IsInteger() const { return FType == ValueType::Integer; }
  bool IsText() const { return FType == ValueType::Text; }
  bool IsObject() const { return FType == ValueType::Object; }
  bool IsArray() const { return FType == ValueType::Array; }

  // Direct reads for a known type; the type must match (unchecked).
  std::int64_t RawInt() const { return FInt; }
  double RawDouble() const { return FDouble; }
  bool RawBool() const { return FInt != 0; }
  const QString& RawText() const { return FText; }
  // The text itself, to change in place (appending to a text no other value shares copies nothing).
  QString& MutableText() { return FText; }
  Object* RawObject() const { return FObject; }
  ArrayData* RawArray() const { return FArray; }

  // Conversions as report writers expect them:
  // - text: integers in decimal, doubles and dates-as-numbers with up to 15 significant digits and
  //   the locale's decimal separator, Booleans "True"/"False", Empty and Null "", an object its
  //   class name, an array its elements joined by ",". Dates read as a date-time text of the
  //   locale.
  // - numbers: text that reads as a number (either decimal separator, leading and trailing blanks,
  //   leading zeros: "00000000000000000000" is 0) counts as that number, Booleans as 1 (True) and
  //   0, Empty as 0. Other text, Null, objects and arrays throw.
  // - Boolean: numbers are True unless 0, text "True"/"False" (any case) or a number, Empty False.
  QString ToText() const;
  double ToDouble() const;
  // Doubles are rounded half away from zero; out of range throws.
  std::int64_t ToInt64() const;
  bool ToBool() const;
  // The value as an object, or null for Null/Empty; other kinds throw.
  Object* ToObject() const;

  // Text that reads as a number: the number (integer when it has no fraction or exponent).
  // Nothing when it does not read as one. Either "." or "," is the decimal separator.
  static bool ParseNumber(QStringView text, Value& out);

  // QVariant: null/invalid <-> Null (an invalid QVariant reads as Empty), bool, integers, doubles,
  // strings, QDateTime/QDate/QTime <-> DateTime; lists <-> arrays; objects become invalid.
  static Value FromVariant(const QVariant& v);
  QVariant ToVariant() const;

  // Strict identity of kind and content (texts compare exactly); for tests and caches, not the
  // languages' own comparison (see operators.h).
  friend bool operator==(const Value& a, const Value& b);

private:
  // Kinds that hold a text, an object or an array rather than plain bits.
  static bool IsShared(ValueType type) {
    return type >= ValueType::Text && type != ValueType::DateTime;
  }
  void Clear() {
    if (IsShared(FType)) ClearSlow();
    FType = ValueType::Empty;
  }
  void ClearSlow();
  // Copies a shared kind's content (FType already set).
  void CopyShared(const Value& other);
  void MoveFrom(Value& other) noexcept {
    FType = other.FType;
    if (FType == ValueType::Text) {
      new (&FText) QString(std::move(other.FText));
      other.FText.~QString();
    } else {
      FInt = other.FInt;
    }
    other.FType = ValueType::Empty;
  }

  ValueType FType;
  union {
    std::int64_t FInt;
    double FDouble;
    QString FText;
    Object* FObject;
    ArrayData* FArray;
  };
};

// The elements of an array value, shared by copies of it (arrays are references).
struct ArrayData {
  int refs = 0;
  std::int64_t low = 0;  // the index of the first element (Pascal arrays may start anywhere)
  std::vector<Value> items;
};

// A conversion between value kinds that cannot be made ("Could not convert variant of type
// (String) into type (Double)"), or another error of a value operation; the runtime turns it into
// a ScriptError with language and position.
class ValueConversionError : public Exception {
public:
  ValueConversionError(ValueType from, ValueType to);
  using Exception::Exception;
};

// The decimal separator numbers are written with (the system locale's).
QChar DecimalSeparator();
// A double as text: up to 15 significant digits, no exponent for magnitudes from 1e-5 to 1e15,
// the given decimal separator ("0.1" + "0.2" shows as 0.3).
QString FormatNumber(double value, QChar decimalSeparator);

}  // namespace zarvel::script
