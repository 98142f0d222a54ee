/*
 * Binds plain C++ library routines to script calls through one table. Small converters turn script
 * values into the texts, numbers, dates, flags and lists the library takes, and wrap its results
 * as values again. A table entry joins a script name with a lambda, its argument counts and a bit
 * mask of the arguments it changes. At run time the call node fills the argument span, runs the
 * lambda and then assigns the masked arguments back to the caller's variables. The table is built
 * once and handed out by reference.
 */
#include "kit/script/runtime/library_binding.h"

#include "kit/script/library/script_library.h"

#include <cmath>

namespace zarvel::script {

namespace {

QString T(const Value& v) { return v.ToText(); }
double D(const Value& v) { return v.ToDouble(); }
std::int64_t I(const Value& v) { return v.ToInt64(); }

// A date argument: a day count, or a text that reads as a date (and time).
double DateArg(const Value& v) {
  if (v.IsText()) {
    Value number;
    // A text that holds a number is taken as a day count, so '1.5' means 1.5 days and does not
    // reach the date parser. Only other texts go on to StrToDateTime.
    if (Value::ParseNumber(v.RawText(), number)) return number.ToDouble();
    return lib::StrToDateTime(v.RawText());
  }
  return v.ToDouble();
}

// A set of flags given as a set literal ([rfReplaceAll, rfIgnoreCase]) or as a mask.
int FlagsArg(const Value& v) {
  // Anything but an array is taken as a finished mask, so the number 3 selects the same flags as a
  // set of the elements 0 and 1.
  if (!v.IsArray()) return static_cast<int>(v.ToInt64());
  int mask = 0;
  for (const Value& element : v.RawArray()->items) {
    const std::int64_t bit = element.ToInt64();
    // An element is a bit number: 0 and 1 give 1 | 2 = 3, and a repeated element changes nothing.
    // Numbers from 31 up would reach the sign bit of a 32-bit int or beyond, and a negative shift
    // is undefined, so both are skipped.
    if (bit >= 0 && bit < 31) mask |= 1 << bit;
  }
  return mask;
}

// An array gives one entry per item. A single value becomes a list of one, so Format('%d', 5)
// works like Format('%d', [5]), and a nullish value gives an empty list.
QVariantList ListArg(const Value& v) {
  QVariantList list;
  if (v.IsArray()) {
    for (const Value& item : v.RawArray()->items) list.append(item.ToVariant());
  } else if (!v.IsNullish()) {
    list.append(v.ToVariant());
  }
  return list;
}

// qint64 and std::int64_t have the same width but can be different C++ types; the cast makes sure
// the value is built from the integer type the runtime uses.
Value Int(qint64 v) { return Value(static_cast<std::int64_t>(v)); }
// Marks the day count as a date, so that scripts get a DateTime value and not a plain number.
Value Date(double days) { return Value::DateTime(days); }

// Wraps a body into a lambda that takes the call context and the arguments. It is variadic because
// the preprocessor would otherwise split a body at a comma outside parentheses. The void casts
// avoid warnings in bodies that use neither parameter. A body has to return on every path, with
// Value() when it has no result.
#define FN(...)                                     \
  [](CallContext& c, std::span<Value> a) -> Value { \
    (void)c;                                        \
    (void)a;                                        \
    __VA_ARGS__                                     \
  }

// An entry reads: name, body, least count, greatest count, mask of var arguments. Bit i of the
// mask belongs to a[i]: DecodeDate has 0b1110, so a[1], a[2] and a[3] go back to the caller and
// a[0] does not. A body that assigns to an argument needs its bit set, or the new value is lost
// after the call. Bodies test the span's size only for optional arguments, so the counts must hold
// before a body runs.
std::vector<std::pair<QString, Builtin>> Functions() {
  // Insert checks the length itself because its text leaves through a[1], while the call node
  // checks only the returned value. Abs, Max and Min keep integers out of double, which would
  // round 9007199254740993 to 9007199254740992. parseInt gives an integer only for finite results
  // below 9.2e18, inside the 64-bit limit of about 9.223e18; casting NaN or a larger double would
  // be undefined, so those stay doubles.
  return {
      // texts
      {"Length",
       {FN({
          if (a[0].IsArray())
            return Value(static_cast<std::int64_t>(a[0].RawArray()->items.size()));
          return Int(lib::Length(T(a[0])));
        }),
        1, 1, 0}},
      {"Copy",
       {FN({ return Value(lib::Copy(T(a[0]), I(a[1]), a.size() > 2 ? I(a[2]) : INT32_MAX)); }), 2,
        3, 0}},
      {"Pos", {FN({ return Int(lib::Pos(T(a[0]), T(a[1]))); }), 2, 2, 0}},
      {"Delete",
       {FN({
          a[0] = Value(lib::Delete(T(a[0]), I(a[1]), I(a[2])));
          return Value();
        }),
        3, 3, 0b1}},
      {"Insert",
       {FN({
          const QString joined = lib::Insert(T(a[0]), T(a[1]), I(a[2]));
          c.state.CheckLength(Node(c.pos), joined.size(), true);
          a[1] = Value(joined);
          return Value();
        }),
        3, 3, 0b10}},
      {"Trim", {FN({ return Value(lib::Trim(T(a[0]))); }), 1, 1, 0}},
      {"TrimLeft", {FN({ return Value(lib::TrimLeft(T(a[0]))); }), 1, 1, 0}},
      {"TrimRight", {FN({ return Value(lib::TrimRight(T(a[0]))); }), 1, 1, 0}},
      {"UpperCase", {FN({ return Value(lib::UpperCase(T(a[0]))); }), 1, 1, 0}},
      {"LowerCase", {FN({ return Value(lib::LowerCase(T(a[0]))); }), 1, 1, 0}},
      {"AnsiUpperCase", {FN({ return Value(lib::AnsiUpperCase(T(a[0]))); }), 1, 1, 0}},
      {"AnsiLowerCase", {FN({ return Value(lib::AnsiLowerCase(T(a[0]))); }), 1, 1, 0}},
      {"StringReplace",
       {FN({
          const QString replaced =
              lib::StringReplace(T(a[0]), T(a[1]), T(a[2]), a.size() > 3 ? FlagsArg(a[3]) : 0);
          c.state.CheckLength(Node(c.pos), replaced.size(), true);
          return Value(replaced);
        }),
        3, 4, 0}},
      {"Chr", {FN({ return Value(lib::Chr(I(a[0]))); }), 1, 1, 0}},
      {"Ord",
       {FN({
          if (a[0].IsText()) return Int(lib::Ord(a[0].RawText()));
          if (a[0].Type() == ValueType::Boolean) return Int(a[0].RawBool() ? 1 : 0);
          return Value(I(a[0]));
        }),
        1, 1, 0}},
      {"QuotedStr", {FN({ return Value(lib::QuotedStr(T(a[0]))); }), 1, 1, 0}},
      {"IntToStr", {FN({ return Value(lib::IntToStr(I(a[0]))); }), 1, 1, 0}},
      {"FloatToStr", {FN({ return Value(lib::FloatToStr(D(a[0]))); }), 1, 1, 0}},
      {"StrToInt", {FN({ return Int(lib::StrToInt(T(a[0]))); }), 1, 1, 0}},
      {"StrToIntDef", {FN({ return Int(lib::StrToIntDef(T(a[0]), I(a[1]))); }), 2, 2, 0}},
      {"StrToFloat", {FN({ return Value(lib::StrToFloat(T(a[0]))); }), 1, 1, 0}},
      {"StrToFloatDef", {FN({ return Value(lib::StrToFloatDef(T(a[0]), D(a[1]))); }), 2, 2, 0}},
      {"VarToStr", {FN({ return Value(lib::VarToStr(a[0].ToVariant())); }), 1, 1, 0}},
      {"Format",
       {FN({
          const QString text = lib::Format(T(a[0]), a.size() > 1 ? ListArg(a[1]) : QVariantList());
          c.state.CheckLength(Node(c.pos), text.size(), true);
          return Value(text);
        }),
        1, 2, 0}},
      {"FormatFloat", {FN({ return Value(lib::FormatFloat(T(a[0]), D(a[1]))); }), 2, 2, 0}},
      {"FormatDateTime",
       {FN({ return Value(lib::FormatDateTime(T(a[0]), DateArg(a[1]))); }), 2, 2, 0}},

      // numbers
      {"Abs",
       {FN({
          if (a[0].IsInteger()) return Int(lib::Abs(static_cast<qint64>(a[0].RawInt())));
          return Value(lib::Abs(D(a[0])));
        }),
        1, 1, 0}},
      {"Round", {FN({ return Int(lib::Round(D(a[0]))); }), 1, 1, 0}},
      {"Trunc", {FN({ return Int(lib::Trunc(D(a[0]))); }), 1, 1, 0}},
      {"Int", {FN({ return Value(lib::Int(D(a[0]))); }), 1, 1, 0}},
      {"Frac", {FN({ return Value(lib::Frac(D(a[0]))); }), 1, 1, 0}},
      {"Sqrt", {FN({ return Value(lib::Sqrt(D(a[0]))); }), 1, 1, 0}},
      {"Power", {FN({ return Value(lib::Power(D(a[0]), D(a[1]))); }), 2, 2, 0}},
      {"Exp", {FN({ return Value(lib::Exp(D(a[0]))); }), 1, 1, 0}},
      {"Ln", {FN({ return Value(lib::Ln(D(a[0]))); }), 1, 1, 0}},
      {"Sin", {FN({ return Value(lib::Sin(D(a[0]))); }), 1, 1, 0}},
      {"Cos", {FN({ return Value(lib::Cos(D(a[0]))); }), 1, 1, 0}},
      {"Tan", {FN({ return Value(lib::Tan(D(a[0]))); }), 1, 1, 0}},
      {"ArcTan", {FN({ return Value(lib::ArcTan(D(a[0]))); }), 1, 1, 0}},
      {"Pi", {FN({ return Value(lib::Pi()); }), 0, 0, 0}},
      {"Max",
       {FN({
          if (a[0].IsInteger() && a[1].IsInteger())
            return Int(lib::Max(qint64{a[0].RawInt()}, qint64{a[1].RawInt()}));
          return Value(lib::Max(D(a[0]), D(a[1])));
        }),
        2, 2, 0}},
      {"Min",
       {FN({
          if (a[0].IsInteger() && a[1].IsInteger())
            return Int(lib::Min(qint64{a[0].RawInt()}, qint64{a[1].RawInt()}));
          return Value(lib::Min(D(a[0]), D(a[1])));
        }),
        2, 2, 0}},
      {"Random",
       {FN({
          if (a.empty()) return Value(lib::Random());
          return Int(lib::Random(I(a[0])));
        }),
        0, 1, 0}},

      // dates
      {"Now", {FN({ return Date(lib::Now()); }), 0, 0, 0}},
      {"Date", {FN({ return Date(lib::Date()); }), 0, 0, 0}},
      {"Time", {FN({ return Date(lib::Time()); }), 0, 0, 0}},
      {"EncodeDate",
       {FN({
          return Date(lib::EncodeDate(static_cast<int>(I(a[0])), static_cast<int>(I(a[1])),
                                      static_cast<int>(I(a[2]))));
        }),
        3, 3, 0}},
      {"EncodeTime",
       {FN({
          return Date(lib::EncodeTime(static_cast<int>(I(a[0])), static_cast<int>(I(a[1])),
                                      static_cast<int>(I(a[2])),
                                      a.size() > 3 ? static_cast<int>(I(a[3])) : 0));
        }),
        3, 4, 0}},
      {"DecodeDate",
       {FN({
          const lib::DateParts parts = lib::DecodeDate(DateArg(a[0]));
          a[1] = Int(parts.Year);
          a[2] = Int(parts.Month);
          a[3] = Int(parts.Day);
          return Value();
        }),
        4, 4, 0b1110}},
      {"DecodeTime",
       {FN({
          const lib::TimeParts parts = lib::DecodeTime(DateArg(a[0]));
          a[1] = Int(parts.Hour);
          a[2] = Int(parts.Minute);
          a[3] = Int(parts.Second);
          a[4] = Int(parts.MilliSecond);
          return Value();
        }),
        5, 5, 0b11110}},
      {"IncMonth",
       {FN({
          return Date(lib::IncMonth(DateArg(a[0]), a.size() > 1 ? static_cast<int>(I(a[1])) : 1));
        }),
        1, 2, 0}},
      {"DayOfWeek", {FN({ return Int(lib::DayOfWeek(DateArg(a[0]))); }), 1, 1, 0}},
      {"DateToStr", {FN({ return Value(lib::DateToStr(DateArg(a[0]))); }), 1, 1, 0}},
      {"TimeToStr", {FN({ return Value(lib::TimeToStr(DateArg(a[0]))); }), 1, 1, 0}},
      {"DateTimeToStr", {FN({ return Value(lib::DateTimeToStr(DateArg(a[0]))); }), 1, 1, 0}},
      {"StrToDate", {FN({ return Date(lib::StrToDate(T(a[0]))); }), 1, 1, 0}},
      {"StrToTime", {FN({ return Date(lib::StrToTime(T(a[0]))); }), 1, 1, 0}},
      {"StrToDateTime", {FN({ return Date(lib::StrToDateTime(T(a[0]))); }), 1, 1, 0}},

      // report helpers
      {"ValidInt", {FN({ return Value(lib::ValidInt(T(a[0]))); }), 1, 1, 0}},
      {"ValidFloat", {FN({ return Value(lib::ValidFloat(T(a[0]))); }), 1, 1, 0}},
      {"ValidDate", {FN({ return Value(lib::ValidDate(T(a[0]))); }), 1, 1, 0}},

      // BasicScript
      {"CStr", {FN({ return Value(lib::CStr(a[0].ToVariant())); }), 1, 1, 0}},
      {"CInt", {FN({ return Int(lib::CInt(a[0].ToVariant())); }), 1, 1, 0}},
      {"Len", {FN({ return Int(lib::Len(T(a[0]))); }), 1, 1, 0}},
      {"Mid",
       {FN({
          if (a.size() == 2) return Value(lib::Mid(T(a[0]), I(a[1])));
          return Value(lib::Mid(T(a[0]), I(a[1]), I(a[2])));
        }),
        2, 3, 0}},
      {"Left", {FN({ return Value(lib::Left(T(a[0]), I(a[1]))); }), 2, 2, 0}},
      {"Right", {FN({ return Value(lib::Right(T(a[0]), I(a[1]))); }), 2, 2, 0}},
      {"UCase", {FN({ return Value(lib::UCase(T(a[0]))); }), 1, 1, 0}},
      {"LCase", {FN({ return Value(lib::LCase(T(a[0]))); }), 1, 1, 0}},

      // JScript
      {"parseInt",
       {FN({
          const double n = lib::parseInt(T(a[0]), a.size() > 1 ? static_cast<int>(I(a[1])) : 0);
          if (std::isfinite(n) && std::fabs(n) < 9.2e18) return Value(static_cast<std::int64_t>(n));
          return Value(n);
        }),
        1, 2, 0}},
      {"parseFloat", {FN({ return Value(lib::parseFloat(T(a[0]))); }), 1, 1, 0}},
  };
}

#undef FN

}  // namespace

const std::vector<std::pair<QString, Builtin>>& LibraryFunctions() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. C++ runs this initialisation once even if several threads arrive together.
  static const std::vector<std::pair<QString, Builtin>> functions = Functions();
  return functions;
}

}  // namespace zarvel::script
