#pragma once

// The operators of the four languages over script values. Each language's own spelling is mapped
// to one of these by the compiler; where the languages differ in meaning (division, logical
// results) the compiler picks a different operator.

#include "kit/script/runtime/value.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zarvel::script {

enum class BinaryOp : std::uint8_t {
  Add,     // numbers add; two texts (or text that does not read as a number) concatenate
  Concat,  // BasicScript "&": always text
  Sub,
  Mul,
  Divide,  // "/": always a real division
  IntDiv,  // div, "\": integer division, truncating
  Mod,     // mod, "%"
  Power,   // BasicScript "^"
  BitAnd,
  BitOr,
  BitXor,  // on integers; on Booleans the logical operation
  Shl,
  Shr,
  UShr,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  StrictEq,
  StrictNe,  // JScript === and !==
  In,        // element of a set/array, bit of a mask
};

struct OperatorOptions {
  bool ignoreDivByZero = false;
};

// The operation's result. Throws ValueConversionError for operands it cannot take (naming both
// types), and for division by zero unless ignored (then the result is 0).
Value ApplyBinary(BinaryOp op, const Value& a, const Value& b, const OperatorOptions& options);

// The languages' comparison of two values: numbers (and text that reads as a number, against a
// number) numerically, texts by code units, Booleans as 0/1; Null equals only Null/Empty. Returns
// <0, 0, >0; nothing when the values cannot be ordered (objects of different identity, arrays).
std::optional<int> CompareValues(const Value& a, const Value& b);
bool ValuesEqual(const Value& a, const Value& b);

// Prefix minus and the two nots: "not"/"!" on a Boolean is the logical not, on an integer the
// bitwise one ("~" is always bitwise).
Value Negate(const Value& a);
Value LogicalNot(const Value& a);
Value BitwiseNot(const Value& a);

// The operator of a spelling in a language, or nothing for spellings handled elsewhere (and/or
// with their evaluation rules, assignment operators, is/as).
std::optional<BinaryOp> BinaryOpOf(QStringView spelling, bool basic, bool cFamily);

}  // namespace zarvel::script
