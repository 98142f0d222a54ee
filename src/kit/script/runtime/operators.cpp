/*
 * Computes script operators on Value operands. ApplyBinary settles comparison, membership and
 * Concat first, lets Null win over the remaining operators, and then sends numbers to Arithmetic
 * or Integral, which share the conversion in AsNumber. CompareValues holds the ordering rule:
 * ValuesEqual rests on it, and Eq, the strict forms and array membership rest on ValuesEqual. The
 * unary operators pass Null through unchanged. BinaryOpOf turns a source spelling into the
 * operator that ApplyBinary takes.
 */
#include "kit/script/runtime/operators.h"

#include <cmath>
#include <limits>

namespace zarvel::script {

namespace {

// An operand as a number: Integer, Double or DateTime kept, Booleans and Empty made integers, text
// read as a number. False when it is not a number (Null is handled by the callers).
bool AsNumber(const Value& v, Value& out) {
  switch (v.Type()) {
    case ValueType::Integer:
    case ValueType::Double:
    case ValueType::DateTime: out = v; return true;
    case ValueType::Boolean:
      out = Value(static_cast<std::int64_t>(v.RawBool() ? 1 : 0));
      return true;
    case ValueType::Empty: out = Value(std::int64_t{0}); return true;
    case ValueType::Text: return Value::ParseNumber(v.RawText(), out);
    default: return false;
  }
}

Value RequireNumber(const Value& v, ValueType target) {
  Value n;
  if (!AsNumber(v, n)) throw ValueConversionError(v.Type(), target);
  return n;
}

double D(const Value& n) { return n.IsInteger() ? static_cast<double>(n.RawInt()) : n.RawDouble(); }

[[noreturn]] void DivisionByZero() {
  throw ValueConversionError(QStringLiteral("Division by zero"));
}

std::int64_t AsInteger(const Value& v) {
  const Value n = RequireNumber(v, ValueType::Integer);
  if (n.IsInteger()) return n.RawInt();
  const double d = std::trunc(n.RawDouble());
  // The lower bound, -2^63, fits and is included; 2^63 does not fit and is excluded. The negated
  // test also catches NaN, for which both comparisons are false. The cast below would be undefined
  // for such values.
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
    throw ValueConversionError(QStringLiteral("Integer overflow"));
  return static_cast<std::int64_t>(d);
}

// Takes operands already converted by AsNumber. Two integers stay integers while the result fits;
// Divide and Power leave the integer switch and are computed as doubles, so 7 / 2 gives 3.5.
Value Arithmetic(BinaryOp op, const Value& x, const Value& y, const OperatorOptions& options) {
  // True when exactly one side is a DateTime. Two dates give false, so their difference is a plain
  // number of days.
  const bool date = (x.Type() == ValueType::DateTime) != (y.Type() == ValueType::DateTime);
  if (x.IsInteger() && y.IsInteger()) {
    const std::int64_t a = x.RawInt(), b = y.RawInt();
    std::int64_t r;
    switch (op) {
      case BinaryOp::Add:
        // On overflow the sum is redone in doubles instead of wrapping: 9223372036854775807 + 1
        // gives about 9.22e18 as a Double.
        if (!__builtin_add_overflow(a, b, &r)) return Value(r);
        return Value(static_cast<double>(a) + static_cast<double>(b));
      case BinaryOp::Sub:
        if (!__builtin_sub_overflow(a, b, &r)) return Value(r);
        return Value(static_cast<double>(a) - static_cast<double>(b));
      case BinaryOp::Mul:
        if (!__builtin_mul_overflow(a, b, &r)) return Value(r);
        return Value(static_cast<double>(a) * static_cast<double>(b));
      case BinaryOp::Mod:
        if (b == 0) {
          if (options.ignoreDivByZero) return Value(std::int64_t{0});
          DivisionByZero();
        }
        // The remainder by -1 is 0 for any a, while the smallest integer % -1 would overflow in
        // the division behind it.
        if (b == -1) return Value(std::int64_t{0});
        return Value(a % b);
      default: break;
    }
  }
  const double a = D(x), b = D(y);
  switch (op) {
    case BinaryOp::Add: return date ? Value::DateTime(a + b) : Value(a + b);
    case BinaryOp::Sub:
      return date && x.Type() == ValueType::DateTime ? Value::DateTime(a - b) : Value(a - b);
    case BinaryOp::Mul: return Value(a * b);
    case BinaryOp::Divide:
      if (b == 0) {
        if (options.ignoreDivByZero) return Value(0.0);
        DivisionByZero();
      }
      return Value(a / b);
    case BinaryOp::Mod:
      if (b == 0) {
        if (options.ignoreDivByZero) return Value(0.0);
        DivisionByZero();
      }
      return Value(std::fmod(a, b));
    case BinaryOp::Power: return Value(std::pow(a, b));
    default: break;
  }
  return {};
}

Value Integral(BinaryOp op, const Value& x, const Value& y, const OperatorOptions& options) {
  const std::int64_t a = AsInteger(x), b = AsInteger(y);
  switch (op) {
    case BinaryOp::IntDiv:
      if (b == 0) {
        if (options.ignoreDivByZero) return Value(std::int64_t{0});
        DivisionByZero();
      }
      // Negating through unsigned arithmetic wraps where a / -1 could overflow: the smallest
      // integer comes back as itself, and 5 gives -5.
      if (b == -1) return Value(static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(a)));
      return Value(a / b);
    case BinaryOp::BitAnd: return Value(a & b);
    case BinaryOp::BitOr: return Value(a | b);
    case BinaryOp::BitXor: return Value(a ^ b);
    case BinaryOp::Shl:
      // The count is cut to 0..63, since a larger shift is undefined: 1 shl 65 shifts by 1 and
      // gives 2.
      return Value(static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (b & 63)));
    case BinaryOp::Shr: return Value(a >> (b & 63));
    case BinaryOp::UShr:
      // Works on the low 32 bits, moves zeros in and widens the result as unsigned, so -1 >>> 28
      // is 15.
      return Value(static_cast<std::int64_t>(static_cast<std::uint32_t>(a) >> (b & 31)));
    default: return {};
  }
}

bool Contains(const Value& element, const Value& collection) {
  switch (collection.Type()) {
    case ValueType::Array:
      for (const Value& item : collection.RawArray()->items)
        if (ValuesEqual(element, item)) return true;
      return false;
    case ValueType::Integer: {
      // The mask 5 is binary 101, so 0 and 2 are in it and 1 is not. Positions outside 0..63
      // answer false before the shift, which would be undefined for them.
      const std::int64_t bit = AsInteger(element);
      return bit >= 0 && bit < 64 && ((collection.RawInt() >> bit) & 1);
    }
    case ValueType::Text: return collection.RawText().contains(element.ToText());
    case ValueType::Empty:
    case ValueType::Null: return false;
    default: throw ValueConversionError(collection.Type(), ValueType::Array);
  }
}

}  // namespace

Value ApplyBinary(BinaryOp op, const Value& a, const Value& b, const OperatorOptions& options) {
  switch (op) {
    case BinaryOp::Eq: return Value(ValuesEqual(a, b));
    case BinaryOp::Ne: return Value(!ValuesEqual(a, b));
    case BinaryOp::StrictEq:
    case BinaryOp::StrictNe: {
      // Two numbers of different types still count as one kind. A Text and an Integer do not, so
      // they are strictly unequal even where == finds them equal.
      const bool sameKind = a.Type() == b.Type() || (a.IsNumber() && b.IsNumber());
      const bool equal = sameKind && ValuesEqual(a, b);
      return Value(op == BinaryOp::StrictEq ? equal : !equal);
    }
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: {
      // Checked before CompareValues, which calls two Nulls equal: here even Null <= Null is
      // false.
      if (a.IsNull() || b.IsNull()) return Value(false);
      const std::optional<int> c = CompareValues(a, b);
      // Values without an order, such as different objects or a NaN, raise an error here, while Eq
      // just answers false.
      if (!c) throw ValueConversionError(b.Type(), a.Type());
      switch (op) {
        case BinaryOp::Lt: return Value(*c < 0);
        case BinaryOp::Le: return Value(*c <= 0);
        case BinaryOp::Gt: return Value(*c > 0);
        default: return Value(*c >= 0);
      }
    }
    case BinaryOp::In: return Value(Contains(a, b));
    case BinaryOp::Concat: return Value(a.ToText() + b.ToText());
    default: break;
  }
  // Null wins before the type checks and the division below, so Null / 0 is Null and raises
  // nothing.
  if (a.IsNull() || b.IsNull()) return Value::Null();
  switch (op) {
    case BinaryOp::Add: {
      if (a.IsText() || b.IsText()) {
        if (a.IsText() && b.IsText()) return Value(a.RawText() + b.RawText());
        Value x, y;
        // A text that reads as a number is added: "5" + 1 gives 6. Empty is kept out because
        // AsNumber would make it 0; with a text it is concatenated.
        if (AsNumber(a, x) && AsNumber(b, y) && !a.IsEmpty() && !b.IsEmpty())
          return Arithmetic(op, x, y, options);
        return Value(a.ToText() + b.ToText());
      }
      return Arithmetic(op, RequireNumber(a, ValueType::Double),
                        RequireNumber(b, ValueType::Double), options);
    }
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Divide:
    case BinaryOp::Mod:
    case BinaryOp::Power:
      return Arithmetic(op, RequireNumber(a, ValueType::Double),
                        RequireNumber(b, ValueType::Double), options);
    case BinaryOp::BitAnd:
    case BinaryOp::BitOr:
    case BinaryOp::BitXor:
      // Two Booleans keep a Boolean result. A Boolean with an integer goes on as 0 or 1, so True
      // and 6 gives 1 & 6, which is 0.
      if (a.Type() == ValueType::Boolean && b.Type() == ValueType::Boolean) {
        const bool x = a.RawBool(), y = b.RawBool();
        return Value(op == BinaryOp::BitAnd  ? (x && y)
                     : op == BinaryOp::BitOr ? (x || y)
                                             : (x != y));
      }
      return Integral(op, a, b, options);
    default: return Integral(op, a, b, options);
  }
}

std::optional<int> CompareValues(const Value& a, const Value& b) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (a.IsNull() || b.IsNull()) {
    if (a.IsNullish() && b.IsNullish()) return 0;
    return std::nullopt;
  }
  // Compared without a detour through doubles, where 2^53 and 2^53 + 1 would look equal.
  if (a.IsInteger() && b.IsInteger()) return sign(a.RawInt(), b.RawInt());
  if (a.IsText() && b.IsText()) {
    const int c = QStringView(a.RawText()).compare(QStringView(b.RawText()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (a.IsObject() || b.IsObject()) {
    if (a.IsObject() && b.IsObject() && a.RawObject() == b.RawObject()) return 0;
    return std::nullopt;
  }
  if (a.IsArray() || b.IsArray()) {
    if (a.IsArray() && b.IsArray() && a.RawArray() == b.RawArray()) return 0;
    return std::nullopt;
  }
  Value x, y;
  const bool nx = AsNumber(a, x), ny = AsNumber(b, y);
  // Empty counts as 0 against a number but not against a text, so Empty and "0" are compared as
  // texts below.
  if (nx && ny && !(a.IsEmpty() && b.IsText()) && !(b.IsEmpty() && a.IsText())) {
    if (x.IsInteger() && y.IsInteger()) return sign(x.RawInt(), y.RawInt());
    const double dx = D(x), dy = D(y);
    // For a NaN sign would return 0, making it equal to any number.
    if (std::isnan(dx) || std::isnan(dy)) return std::nullopt;
    return sign(dx, dy);
  }
  const int c = a.ToText().compare(b.ToText());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool ValuesEqual(const Value& a, const Value& b) {
  if (a.IsInteger() && b.IsInteger()) return a.RawInt() == b.RawInt();
  const std::optional<int> c = CompareValues(a, b);
  return c && *c == 0;
}

Value Negate(const Value& a) {
  if (a.IsNull()) return a;
  const Value n = RequireNumber(a, ValueType::Double);
  if (n.IsInteger()) {
    // The smallest integer has no positive counterpart in 64 bits, so the result moves to Double.
    if (n.RawInt() == std::numeric_limits<std::int64_t>::min())
      return Value(-static_cast<double>(n.RawInt()));
    return Value(-n.RawInt());
  }
  return n.Type() == ValueType::DateTime ? Value::DateTime(-n.RawDouble()) : Value(-n.RawDouble());
}

Value LogicalNot(const Value& a) {
  if (a.IsNull()) return a;
  if (a.Type() == ValueType::Boolean) return Value(!a.RawBool());
  // Here not 5 is -6 and not 0 is -1. Types other than Boolean and Integer go through ToBool below
  // and give a Boolean.
  if (a.IsInteger()) return Value(~a.RawInt());
  return Value(!a.ToBool());
}

Value BitwiseNot(const Value& a) {
  if (a.IsNull()) return a;
  return Value(~AsInteger(a));
}

// Spellings match exactly, case included, so words such as div must arrive in lower case.
std::optional<BinaryOp> BinaryOpOf(QStringView op, bool basic, bool cFamily) {
  static const struct {
    const char16_t* spelling;
    BinaryOp op;
  } common[] = {
      {u"+", BinaryOp::Add},        {u"-", BinaryOp::Sub},      {u"*", BinaryOp::Mul},
      {u"/", BinaryOp::Divide},     {u"div", BinaryOp::IntDiv}, {u"\\", BinaryOp::IntDiv},
      {u"mod", BinaryOp::Mod},      {u"%", BinaryOp::Mod},      {u"shl", BinaryOp::Shl},
      {u"shr", BinaryOp::Shr},      {u"<<", BinaryOp::Shl},     {u">>", BinaryOp::Shr},
      {u">>>", BinaryOp::UShr},     {u"xor", BinaryOp::BitXor}, {u"|", BinaryOp::BitOr},
      {u"=", BinaryOp::Eq},         {u"==", BinaryOp::Eq},      {u"<>", BinaryOp::Ne},
      {u"!=", BinaryOp::Ne},        {u"<", BinaryOp::Lt},       {u"<=", BinaryOp::Le},
      {u">", BinaryOp::Gt},         {u">=", BinaryOp::Ge},      {u"===", BinaryOp::StrictEq},
      {u"!==", BinaryOp::StrictNe}, {u"in", BinaryOp::In},
  };
  // The meaning of & and ^ depends on the basic flag, so both are settled here and left out of the
  // table.
  if (op == u"&") return basic ? BinaryOp::Concat : BinaryOp::BitAnd;
  if (op == u"^") return basic ? BinaryOp::Power : BinaryOp::BitXor;
  (void)cFamily;
  for (const auto& entry : common)
    if (op == QStringView(entry.spelling)) return entry.op;
  return std::nullopt;
}

}  // namespace zarvel::script
