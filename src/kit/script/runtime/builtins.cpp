#include "kit/script/runtime/builtins.h"

#include "kit/script/runtime/library_binding.h"
#include "kit/script/runtime/objects.h"
#include "kit/script/runtime/operators.h"

#include "fr3/class_registry.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <mutex>
#include <random>

namespace zarvel::script {

namespace {

[[noreturn]] void Error(const QString& message) { throw Exception(message); }

std::int64_t Count(const Value& v) { return v.IsArray() ? static_cast<std::int64_t>(v.RawArray()->items.size()) : v.ToText().size(); }

// Copy(s, index, count) with 1-based index; parts outside the text are left out.
QString CopyText(const QString& s, std::int64_t index, std::int64_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > s.size()) return {};
  return s.mid(index - 1, static_cast<qsizetype>(std::min<std::int64_t>(count, s.size() - index + 1)));
}

Value Number(double d) { return Value(d); }

Value RoundHalfEven(double d) {
  const double r = std::nearbyint(d);
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) Error(QStringLiteral("Integer overflow"));
  return Value(static_cast<std::int64_t>(r));
}

Value TruncTowardZero(double d) {
  const double r = std::trunc(d);
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) Error(QStringLiteral("Integer overflow"));
  return Value(static_cast<std::int64_t>(r));
}

Value StrToIntOf(const Value& v) {
  const QString text = v.ToText();
  Value n;
  if (!Value::ParseNumber(text, n) || !n.IsInteger()) Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return n;
}

Value StrToFloatOf(const Value& v) {
  const QString text = v.ToText();
  Value n;
  if (!Value::ParseNumber(text, n)) Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return Value(n.ToDouble());
}

Value GetNamed(CallContext& c, const QString& name) {
  ReportContext* report = c.state.context;
  if (!report) Error(QStringLiteral("Variable '%1' not found").arg(name));
  const qsizetype quoted = name.indexOf(QStringLiteral(".\""));
  if (quoted > 0) {
    QString field = name.mid(quoted + 2);
    if (field.endsWith(u'"')) field.chop(1);
    const std::optional<int> id = report->FindField(QStringView(name).left(quoted), field);
    if (!id) Error(QStringLiteral("Unknown data set field: %1").arg(name));
    Value v = report->FieldValue(*id);
    return v.IsNull() && c.state.options.convertNulls ? Value() : v;
  }
  std::optional<Value> v = report->Variable(name);
  if (!v) Error(QStringLiteral("Variable '%1' not found").arg(name));
  return v->IsNull() && c.state.options.convertNulls ? Value() : *v;
}

double Days(const QDateTime& dt) {
  static const QDate epoch(1899, 12, 30);
  return static_cast<double>(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

struct Entry {
  const char* name;
  Builtin builtin;
};

#define FN(...) [](CallContext & c, std::span<Value> a) -> Value { (void)c; (void)a; __VA_ARGS__ }

const Entry kOwnFunctions[] = {
    // internal helpers of the compiler
    {"__CopyArray", {FN({
       std::vector<Value> items = a[0].RawArray()->items;
       for (Value& item : items)
         if (item.IsArray()) {
           Value nested = item;
           Value copy = Value::FromArray(nested.RawArray()->items);
           copy.RawArray()->low = nested.RawArray()->low;
           item = copy;
         }
       Value v = Value::FromArray(std::move(items));
       v.RawArray()->low = a[0].RawArray()->low;
       return v;
     }), 1, 1, 0}},
    {"__NewArray", {FN({
       if (a.size() == 1 && a[0].IsInteger()) {
         if (a[0].RawInt() < 0) Error(QStringLiteral("Invalid array length"));
         c.state.CheckLength(Node(c.pos), a[0].RawInt(), false);
         return Value::NewArray(static_cast<std::size_t>(a[0].RawInt()));
       }
       return Value::FromArray(std::vector<Value>(a.begin(), a.end()));
     }), 0, -1, 0}},
    {"__NewStringList", {FN({ return Value(new OwnLinesObject); }), 0, 0, 0}},
    {"__NewError", {FN({ return Value(new ExceptionObject(a.empty() ? QString() : a[0].ToText())); }), 0, 1, 0}},

    // report helpers
    {"IIF", {FN({ return a[0].ToBool() ? a[1] : a[2]; }), 3, 3, 0}},
    {"Get", {FN({ return GetNamed(c, a[0].ToText()); }), 1, 1, 0}},
    {"Set", {FN({
       if (!c.state.context) Error(QStringLiteral("Variable '%1' not found").arg(a[0].ToText()));
       c.state.context->SetVariable(a[0].ToText(), a[1]);
       return Value();
     }), 2, 2, 0}},
    {"ValidInt", {FN({ Value n; return Value(Value::ParseNumber(a[0].ToText(), n) && n.IsInteger()); }), 1, 1, 0}},
    {"ValidFloat", {FN({ Value n; return Value(Value::ParseNumber(a[0].ToText(), n)); }), 1, 1, 0}},
    {"VarIsNull", {FN({ return Value(a[0].IsNull()); }), 1, 1, 0}},
    {"ExceptionMessage", {FN({ return Value(RaisedMessage(c.state.currentError)); }), 0, 0, 0}},
    {"VarToStr", {FN({ return Value(a[0].ToText()); }), 1, 1, 0}},

    // ordinals
    {"Inc", {FN({
       const Value by = a.size() > 1 ? a[1] : Value(std::int64_t{1});
       a[0] = ApplyBinary(BinaryOp::Add, a[0], by, {});
       return Value();
     }), 1, 2, 1}},
    {"Dec", {FN({
       const Value by = a.size() > 1 ? a[1] : Value(std::int64_t{1});
       a[0] = ApplyBinary(BinaryOp::Sub, a[0], by, {});
       return Value();
     }), 1, 2, 1}},
    {"Chr", {FN({
       const std::int64_t code = a[0].ToInt64();
       if (code < 0 || code > 0xFFFF) Error(QStringLiteral("Character code out of range: %1").arg(code));
       return Value(QString(QChar(static_cast<char16_t>(code))));
     }), 1, 1, 0}},
    {"Ord", {FN({
       if (a[0].IsText()) return Value(static_cast<std::int64_t>(a[0].RawText().isEmpty() ? 0 : a[0].RawText()[0].unicode()));
       if (a[0].Type() == ValueType::Boolean) return Value(static_cast<std::int64_t>(a[0].RawBool()));
       return Value(a[0].ToInt64());
     }), 1, 1, 0}},

    // texts
    {"Length", {FN({ return Value(Count(a[0])); }), 1, 1, 0}},
    {"Copy", {FN({ return Value(CopyText(a[0].ToText(), a[1].ToInt64(), a.size() > 2 ? a[2].ToInt64() : INT32_MAX)); }), 2, 3, 0}},
    {"Pos", {FN({ return Value(static_cast<std::int64_t>(a[1].ToText().indexOf(a[0].ToText()) + 1)); }), 2, 2, 0}},
    {"Delete", {FN({
       QString s = a[0].ToText();
       const std::int64_t index = a[1].ToInt64(), count = a[2].ToInt64();
       if (index >= 1 && index <= s.size() && count > 0) s.remove(index - 1, static_cast<qsizetype>(std::min<std::int64_t>(count, s.size() - index + 1)));
       a[0] = Value(s);
       return Value();
     }), 3, 3, 1}},
    {"Insert", {FN({
       QString s = a[1].ToText();
       const std::int64_t index = std::clamp<std::int64_t>(a[2].ToInt64(), 1, s.size() + 1);
       s.insert(index - 1, a[0].ToText());
       c.state.CheckLength(Node(c.pos), s.size(), true);
       a[1] = Value(s);
       return Value();
     }), 3, 3, 2}},
    {"Trim", {FN({ return Value(a[0].ToText().trimmed()); }), 1, 1, 0}},
    {"TrimLeft", {FN({
       const QString s = a[0].ToText();
       qsizetype i = 0;
       while (i < s.size() && s[i] <= u' ') ++i;
       return Value(s.mid(i));
     }), 1, 1, 0}},
    {"TrimRight", {FN({
       QString s = a[0].ToText();
       qsizetype n = s.size();
       while (n > 0 && s[n - 1] <= u' ') --n;
       s.truncate(n);
       return Value(s);
     }), 1, 1, 0}},
    {"UpperCase", {FN({ return Value(a[0].ToText().toUpper()); }), 1, 1, 0}},
    {"LowerCase", {FN({ return Value(a[0].ToText().toLower()); }), 1, 1, 0}},
    {"AnsiUpperCase", {FN({ return Value(a[0].ToText().toUpper()); }), 1, 1, 0}},
    {"AnsiLowerCase", {FN({ return Value(a[0].ToText().toLower()); }), 1, 1, 0}},
    {"QuotedStr", {FN({ return Value(u'\'' + a[0].ToText().replace(u'\'', QStringLiteral("''")) + u'\''); }), 1, 1, 0}},
    {"StringOfChar", {FN({
       const std::int64_t n = a[1].ToInt64();
       if (n <= 0) return Value(QString());
       c.state.CheckLength(Node(c.pos), n, true);
       const QString s = a[0].ToText();
       return Value(QString(static_cast<qsizetype>(n), s.isEmpty() ? QChar(u' ') : s[0]));
     }), 2, 2, 0}},
    {"IntToStr", {FN({ return Value(QString::number(a[0].ToInt64())); }), 1, 1, 0}},
    {"FloatToStr", {FN({ return Value(FormatNumber(a[0].ToDouble(), DecimalSeparator())); }), 1, 1, 0}},
    {"StrToInt", {FN({ return StrToIntOf(a[0]); }), 1, 1, 0}},
    {"StrToIntDef", {FN({
       Value n;
       if (Value::ParseNumber(a[0].ToText(), n) && n.IsInteger()) return n;
       return Value(a[1].ToInt64());
     }), 2, 2, 0}},
    {"StrToFloat", {FN({ return StrToFloatOf(a[0]); }), 1, 1, 0}},

    // numbers
    {"Abs", {FN({
       if (a[0].IsInteger() && a[0].RawInt() != INT64_MIN) return Value(a[0].RawInt() < 0 ? -a[0].RawInt() : a[0].RawInt());
       return Number(std::fabs(a[0].ToDouble()));
     }), 1, 1, 0}},
    {"Round", {FN({ return RoundHalfEven(a[0].ToDouble()); }), 1, 1, 0}},
    {"Trunc", {FN({ return TruncTowardZero(a[0].ToDouble()); }), 1, 1, 0}},
    {"Int", {FN({ return Number(std::trunc(a[0].ToDouble())); }), 1, 1, 0}},
    {"Frac", {FN({
       const double d = a[0].ToDouble();
       return Number(d - std::trunc(d));
     }), 1, 1, 0}},
    {"Sqrt", {FN({ return Number(std::sqrt(a[0].ToDouble())); }), 1, 1, 0}},
    {"Power", {FN({ return Number(std::pow(a[0].ToDouble(), a[1].ToDouble())); }), 2, 2, 0}},
    {"Exp", {FN({ return Number(std::exp(a[0].ToDouble())); }), 1, 1, 0}},
    {"Ln", {FN({ return Number(std::log(a[0].ToDouble())); }), 1, 1, 0}},
    {"Sin", {FN({ return Number(std::sin(a[0].ToDouble())); }), 1, 1, 0}},
    {"Cos", {FN({ return Number(std::cos(a[0].ToDouble())); }), 1, 1, 0}},
    {"Tan", {FN({ return Number(std::tan(a[0].ToDouble())); }), 1, 1, 0}},
    {"ArcTan", {FN({ return Number(std::atan(a[0].ToDouble())); }), 1, 1, 0}},
    {"Pi", {FN({ return Number(M_PI); }), 0, 0, 0}},
    {"Max", {FN({
       const std::optional<int> cmp = CompareValues(a[0], a[1]);
       return cmp && *cmp < 0 ? a[1] : a[0];
     }), 2, 2, 0}},
    {"Min", {FN({
       const std::optional<int> cmp = CompareValues(a[0], a[1]);
       return cmp && *cmp > 0 ? a[1] : a[0];
     }), 2, 2, 0}},
    {"Random", {FN({
       static thread_local std::mt19937_64 generator{std::random_device{}()};
       if (a.empty()) return Number(std::uniform_real_distribution<double>(0, 1)(generator));
       const std::int64_t range = a[0].ToInt64();
       if (range <= 0) return Value(std::int64_t{0});
       return Value(std::uniform_int_distribution<std::int64_t>(0, range - 1)(generator));
     }), 0, 1, 0}},
    {"Now", {FN({ return Value::DateTime(Days(QDateTime::currentDateTime())); }), 0, 0, 0}},
    {"Date", {FN({ return Value::DateTime(std::floor(Days(QDateTime::currentDateTime()))); }), 0, 0, 0}},
    {"Time", {FN({
       const double d = Days(QDateTime::currentDateTime());
       return Value::DateTime(d - std::floor(d));
     }), 0, 0, 0}},

    // BasicScript's own names
    {"CStr", {FN({ return Value(a[0].ToText()); }), 1, 1, 0}},
    {"CInt", {FN({ return RoundHalfEven(a[0].ToDouble()); }), 1, 1, 0}},
    {"CLng", {FN({ return RoundHalfEven(a[0].ToDouble()); }), 1, 1, 0}},
    {"CDbl", {FN({ return Number(a[0].ToDouble()); }), 1, 1, 0}},
    {"CBool", {FN({ return Value(a[0].ToBool()); }), 1, 1, 0}},
    {"Len", {FN({ return Value(Count(a[0])); }), 1, 1, 0}},
    {"Mid", {FN({ return Value(CopyText(a[0].ToText(), a[1].ToInt64(), a.size() > 2 ? a[2].ToInt64() : INT32_MAX)); }), 2, 3, 0}},
    {"Left", {FN({ return Value(a[0].ToText().left(static_cast<qsizetype>(std::max<std::int64_t>(0, std::min<std::int64_t>(a[1].ToInt64(), INT32_MAX))))); }), 2, 2, 0}},
    {"Right", {FN({ return Value(a[0].ToText().right(static_cast<qsizetype>(std::max<std::int64_t>(0, std::min<std::int64_t>(a[1].ToInt64(), INT32_MAX))))); }), 2, 2, 0}},
    {"UCase", {FN({ return Value(a[0].ToText().toUpper()); }), 1, 1, 0}},
    {"LCase", {FN({ return Value(a[0].ToText().toLower()); }), 1, 1, 0}},
    {"InStr", {FN({
       if (a.size() == 3) return Value(static_cast<std::int64_t>(a[1].ToText().indexOf(a[2].ToText(), std::max<std::int64_t>(0, a[0].ToInt64() - 1)) + 1));
       return Value(static_cast<std::int64_t>(a[0].ToText().indexOf(a[1].ToText()) + 1));
     }), 2, 3, 0}},

    // JScript's own names
    {"parseInt", {FN({
       const QString s = a[0].ToText().trimmed();
       qsizetype i = 0;
       if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
       while (i < s.size() && s[i].isDigit()) ++i;
       Value n;
       if (!Value::ParseNumber(s.left(i), n)) return Value(std::nan(""));
       return n.IsInteger() ? n : Value(std::trunc(n.ToDouble()));
     }), 1, 2, 0}},
    {"parseFloat", {FN({
       const QString s = a[0].ToText().trimmed();
       for (qsizetype n = s.size(); n > 0; --n) {
         Value v;
         if (Value::ParseNumber(s.left(n), v)) return Value(v.ToDouble());
       }
       return Value(std::nan(""));
     }), 1, 1, 0}},
    {"isNaN", {FN({
       Value n;
       if (a[0].IsNumber()) return Value(std::isnan(a[0].ToDouble()));
       return Value(!Value::ParseNumber(a[0].ToText(), n));
     }), 1, 1, 0}},
};

#undef FN

struct Tables {
  // folded name -> (registered name, function)
  QHash<QString, std::pair<QString, Builtin>> functions;
  QHash<QString, std::vector<std::pair<QString, Value>>> constants;
};

void AddConstant(Tables& t, const QString& name, const Value& value) {
  auto& list = t.constants[name.toLower()];
  for (const auto& entry : list)
    if (entry.first == name) return;
  list.emplace_back(name, value);
}

void AddColours(Tables& t) {
  static const struct {
    const char* name;
    std::int64_t value;
  } colours[] = {
      {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},   {"clOlive", 0x008080},
      {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},    {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},   {"clWhite", 0xFFFFFF},
      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
      {"clLtGray", 0xC0C0C0},  {"clDkGray", 0x808080}, {"clNone", 0x1FFFFFFF},  {"clDefault", 0x20000000},
      {"clBtnFace", -16777201}, {"clWindow", -16777211}, {"clWindowText", -16777208},
  };
  for (const auto& c : colours) AddConstant(t, QString::fromLatin1(c.name), Value(c.value));
}

Tables& TheTables() {
  static Tables tables;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Entry& e : kOwnFunctions) {
      const QString name = QString::fromLatin1(e.name);
      tables.functions.insert(name.toLower(), {name, e.builtin});
    }
    for (const auto& [name, builtin] : LibraryFunctions())
      tables.functions.insert(name.toLower(), {name, builtin});
    for (const char* t : {"True", "true", "TRUE"}) AddConstant(tables, QString::fromLatin1(t), Value(true));
    for (const char* f : {"False", "false", "FALSE"}) AddConstant(tables, QString::fromLatin1(f), Value(false));
    for (const char* n : {"nil", "null", "Null", "Nothing"}) AddConstant(tables, QString::fromLatin1(n), Value::Null());
    for (const char* e : {"Empty", "undefined", "Unassigned"}) AddConstant(tables, QString::fromLatin1(e), Value());
    AddConstant(tables, QStringLiteral("NaN"), Value(std::nan("")));
    AddConstant(tables, QStringLiteral("crlf"), Value(QStringLiteral("\r\n")));
    AddConstant(tables, QStringLiteral("vbCrLf"), Value(QStringLiteral("\r\n")));
    AddConstant(tables, QStringLiteral("vbTab"), Value(QStringLiteral("\t")));
    AddColours(tables);
    // the identifiers of every enumeration of the property tables, as their ordinals
    for (const TfrxClassInfo* info : TfrxClassRegistry::Instance().Classes()) {
      for (const TfrxPropInfo& prop : info->Props()) {
        const TfrxEnumType* type = prop.EnumType;
        if (!type || type == &frxBooleanType()) continue;
        for (int i = 0; i < type->Count(); ++i) {
          const std::string_view id = type->Identifier(i);
          AddConstant(tables, QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())), Value(static_cast<std::int64_t>(i)));
        }
      }
    }
  });
  return tables;
}

}  // namespace

const Builtin* FindBuiltin(QStringView name, bool ignoreCase) {
  const Tables& t = TheTables();
  const auto it = t.functions.find(name.toString().toLower());
  if (it == t.functions.end()) return nullptr;
  if (!ignoreCase && it->first != name) return nullptr;
  return &it->second;
}

const Value* FindConstant(QStringView name, bool ignoreCase) {
  const Tables& t = TheTables();
  const auto it = t.constants.find(name.toString().toLower());
  if (it == t.constants.end()) return nullptr;
  for (const auto& [spelling, value] : *it)
    if (ignoreCase || spelling == name) return &value;
  return nullptr;
}

}  // namespace zarvel::script
