/*
 * Answers by-name lookups of built-in functions and constants for the compiler. Functions come
 * from the local table and from LibraryFunctions(); constants come from fixed literals, colours
 * and the enumerations reachable from the class registry. TheTables() builds both hashes on first
 * use, and FindBuiltin and FindConstant hand out pointers into them, so the tables must stay
 * unchanged afterwards. Keys are lower-cased while the registered spelling is kept beside the
 * value, which lets one table serve case-sensitive and case-insensitive languages.
 */
#include "kit/script/runtime/builtins.h"

#include "kit/script/runtime/library_binding.h"
#include "kit/script/runtime/objects.h"
#include "kit/script/runtime/operators.h"

#include "fr3/model/class_registry.h"
#include "kit/script/library/math_functions.h"

#include <QHash>

#include <cmath>
#include <mutex>
#include <random>
#include <unordered_set>

namespace zarvel::script {

namespace {

[[noreturn]] void Error(const QString& message) { throw Exception(message); }

// Looks a name up in the report while the script runs. Text containing a dot followed by a quote
// is split into data set and field, so Orders."Total" asks for field Total of Orders; other text
// is taken as a report variable.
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
    // With convertNulls set, a null is handed on as the default-constructed Value, the same one
    // the constant Empty is registered with.
    return v.IsNull() && c.state.options.convertNulls ? Value() : v;
  }
  std::optional<Value> v = report->Variable(name);
  if (!v) Error(QStringLiteral("Variable '%1' not found").arg(name));
  return v->IsNull() && c.state.options.convertNulls ? Value() : *v;
}

struct Entry {
  const char* name;
  // The function, its least and greatest argument count (-1 for no upper limit), and a mask whose
  // bit i marks argument i as passed by reference. Inc and Dec use mask 1, so that writing a[0]
  // reaches the caller's variable.
  Builtin builtin;
};

// Variadic because commas in a body that stand outside parentheses would split it into several
// macro arguments; __VA_ARGS__ joins them again.
#define FN(...)                                     \
  [](CallContext& c, std::span<Value> a) -> Value { \
    (void)c;                                        \
    (void)a;                                        \
    __VA_ARGS__                                     \
  }

const Entry kOwnFunctions[] = {
    // internal helpers of the compiler
    {"__CopyArray",
     {FN({
        std::vector<Value> items = a[0].RawArray()->items;
        for (Value& item : items)
          if (item.IsArray()) {
            Value nested = item;
            // FromArray receives the items alone, so the low bound is carried over separately,
            // here and for the outer array. Without that, an array declared 1..3 would lose its
            // first index.
            Value copy = Value::FromArray(nested.RawArray()->items);
            copy.RawArray()->low = nested.RawArray()->low;
            item = copy;
          }
        Value v = Value::FromArray(std::move(items));
        v.RawArray()->low = a[0].RawArray()->low;
        return v;
      }),
      1, 1, 0}},
    {"__NewArray",
     {FN({
        if (a.size() == 1 && a[0].IsInteger()) {
          // A single integer is a length, any other argument list gives the elements: 5 makes five
          // elements, while 5 and 6 make an array of two. The sign is tested before the cast to
          // size_t, which would turn a negative length into a huge one.
          if (a[0].RawInt() < 0) Error(QStringLiteral("Invalid array length"));
          c.state.CheckLength(Node(c.pos), a[0].RawInt(), false);
          return Value::NewArray(static_cast<std::size_t>(a[0].RawInt()));
        }
        return Value::FromArray(std::vector<Value>(a.begin(), a.end()));
      }),
      0, -1, 0}},
    {"__NewStringList", {FN({ return Value(new OwnLinesObject); }), 0, 0, 0}},
    {"__NewError",
     {FN({ return Value(new ExceptionObject(a.empty() ? QString() : a[0].ToText())); }), 0, 1, 0}},

    // report helpers
    {"IIF", {FN({ return a[0].ToBool() ? a[1] : a[2]; }), 3, 3, 0}},
    {"Get", {FN({ return GetNamed(c, a[0].ToText()); }), 1, 1, 0}},
    {"Set",
     {FN({
        if (!c.state.context) Error(QStringLiteral("Variable '%1' not found").arg(a[0].ToText()));
        c.state.context->SetVariable(a[0].ToText(), a[1]);
        return Value();
      }),
      2, 2, 0}},
    {"VarIsNull", {FN({ return Value(a[0].IsNull()); }), 1, 1, 0}},
    {"ExceptionMessage", {FN({ return Value(RaisedMessage(c.state.currentError)); }), 0, 0, 0}},
    {"Inc",
     {FN({
        const Value by = a.size() > 1 ? a[1] : Value(std::int64_t{1});
        a[0] = ApplyBinary(BinaryOp::Add, a[0], by, {});
        return Value();
      }),
      1, 2, 1}},
    {"Dec",
     {FN({
        const Value by = a.size() > 1 ? a[1] : Value(std::int64_t{1});
        a[0] = ApplyBinary(BinaryOp::Sub, a[0], by, {});
        return Value();
      }),
      1, 2, 1}},
    // texts and conversions the library leaves to the runtime
    {"StringOfChar",
     {FN({
        const std::int64_t n = a[1].ToInt64();
        if (n <= 0) return Value(QString());
        c.state.CheckLength(Node(c.pos), n, true);
        const QString s = a[0].ToText();
        return Value(QString(static_cast<qsizetype>(n), s.isEmpty() ? QChar(u' ') : s[0]));
      }),
      2, 2, 0}},
    {"CLng",
     {FN({ return Value(static_cast<std::int64_t>(lib::Round(a[0].ToDouble()))); }), 1, 1, 0}},
    {"CDbl", {FN({ return Value(a[0].ToDouble()); }), 1, 1, 0}},
    {"CBool", {FN({ return Value(a[0].ToBool()); }), 1, 1, 0}},
    {"InStr",
     {FN({
        if (a.size() == 3)
          return Value(static_cast<std::int64_t>(
              a[1].ToText().indexOf(a[2].ToText(), std::max<std::int64_t>(0, a[0].ToInt64() - 1)) +
              1));
        return Value(static_cast<std::int64_t>(a[0].ToText().indexOf(a[1].ToText()) + 1));
      }),
      2, 3, 0}},

    // JScript's own names
    {"isNaN",
     {FN({
        Value n;
        if (a[0].IsNumber()) return Value(std::isnan(a[0].ToDouble()));
        return Value(!Value::ParseNumber(a[0].ToText(), n));
      }),
      1, 1, 0}},
};

#undef FN

struct Tables {
  // folded name -> (registered name, function)
  QHash<QString, std::pair<QString, Builtin>> functions;
  // folded name -> the spellings registered for it, in order of registration, with their values
  QHash<QString, std::vector<std::pair<QString, Value>>> constants;
};

// Adds a spelling once; a repeat is dropped, so the first registration wins. Spellings that differ
// in case, like null and Null, share one list under the folded key.
void AddConstant(Tables& t, const QString& name, const Value& value) {
  auto& list = t.constants[name.toLower()];
  for (const auto& entry : list)
    if (entry.first == name) return;
  list.emplace_back(name, value);
}

// In the plain colours red sits in the lowest byte: clRed is 0x0000FF and clBlue is 0xFF0000.
void AddColours(Tables& t) {
  static const struct {
    const char* name;
    std::int64_t value;
  } colours[] = {
      {"clBlack", 0x000000},    {"clMaroon", 0x000080},     {"clGreen", 0x008000},
      {"clOlive", 0x008080},    {"clNavy", 0x800000},       {"clPurple", 0x800080},
      {"clTeal", 0x808000},     {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
      {"clRed", 0x0000FF},      {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
      {"clWhite", 0xFFFFFF},    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
      {"clCream", 0xF0FBFF},    {"clMedGray", 0xA4A0A0},    {"clLtGray", 0xC0C0C0},
      {"clDkGray", 0x808080},   {"clNone", 0x1FFFFFFF},     {"clDefault", 0x20000000},
      {"clBtnFace", -16777201}, {"clWindow", -16777211},    {"clWindowText", -16777208},
  };
  for (const auto& c : colours) AddConstant(t, QString::fromLatin1(c.name), Value(c.value));
}

Tables& TheTables() {
  static Tables tables;
  static std::once_flag once;
  // Concurrent first callers wait here until the tables are complete; after that they are read
  // without a lock.
  std::call_once(once, [] {
    for (const Entry& e : kOwnFunctions) {
      const QString name = QString::fromLatin1(e.name);
      tables.functions.insert(name.toLower(), {name, e.builtin});
    }
    // insert replaces an existing key, so a library function displaces an entry from the loop
    // above whose name folds to the same key. Constants work the other way round, because
    // AddConstant keeps the first.
    for (const auto& [name, builtin] : LibraryFunctions())
      tables.functions.insert(name.toLower(), {name, builtin});
    // The spellings are listed one by one because a case-sensitive lookup accepts just the
    // registered ones.
    for (const char* t : {"True", "true", "TRUE"})
      AddConstant(tables, QString::fromLatin1(t), Value(true));
    for (const char* f : {"False", "false", "FALSE"})
      AddConstant(tables, QString::fromLatin1(f), Value(false));
    for (const char* n : {"nil", "null", "Null", "Nothing"})
      AddConstant(tables, QString::fromLatin1(n), Value::Null());
    for (const char* e : {"Empty", "undefined", "Unassigned"})
      AddConstant(tables, QString::fromLatin1(e), Value());
    AddConstant(tables, QStringLiteral("NaN"), Value(std::nan("")));
    AddConstant(tables, QStringLiteral("crlf"), Value(QStringLiteral("\r\n")));
    AddConstant(tables, QStringLiteral("vbCrLf"), Value(QStringLiteral("\r\n")));
    AddConstant(tables, QStringLiteral("vbTab"), Value(QStringLiteral("\t")));
    AddColours(tables);
    // the identifiers of every enumeration of the property tables, as their ordinals (the classes
    // of sub-objects, such as fonts, are reached through the properties that hold them)
    std::vector<const TfrxClassInfo*> pending(TfrxClassRegistry::Instance().Classes().begin(),
                                              TfrxClassRegistry::Instance().Classes().end());
    // A class found through a property is queued the first time it is met and not again, which
    // ends the walk even if classes refer to one another in a circle.
    std::unordered_set<const TfrxClassInfo*> seen(pending.begin(), pending.end());
    while (!pending.empty()) {
      const TfrxClassInfo* info = pending.back();
      pending.pop_back();
      for (const TfrxPropInfo& prop : info->Props()) {
        if (prop.PropClass && seen.insert(&prop.PropClass()).second)
          pending.push_back(&prop.PropClass());
        const TfrxEnumType* type = prop.EnumType;
        // Booleans are left out: True and False are already registered as boolean values rather
        // than ordinals.
        if (!type || type == &frxBooleanType()) continue;
        for (int i = 0; i < type->Count(); ++i) {
          const std::string_view id = type->Identifier(i);
          // When two enumerations share an identifier, the ordinal met first stays, so the order
          // of the walk decides such names.
          AddConstant(tables, QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                      Value(static_cast<std::int64_t>(i)));
        }
      }
    }
    // StringReplace's flags, as elements of a set
    AddConstant(tables, QStringLiteral("rfReplaceAll"), Value(std::int64_t{0}));
    AddConstant(tables, QStringLiteral("rfIgnoreCase"), Value(std::int64_t{1}));
  });
  return tables;
}

}  // namespace

const Builtin* FindBuiltin(QStringView name, bool ignoreCase) {
  const Tables& t = TheTables();
  const auto it = t.functions.find(name.toString().toLower());
  if (it == t.functions.end()) return nullptr;
  if (!ignoreCase && it->first != name) return nullptr;
  // Points into the static table, so callers may keep the pointer but must not free it.
  return &it->second;
}

const Value* FindConstant(QStringView name, bool ignoreCase) {
  const Tables& t = TheTables();
  const auto it = t.constants.find(name.toString().toLower());
  if (it == t.constants.end()) return nullptr;
  // When case is ignored the first registered spelling answers; otherwise the list is searched for
  // the exact one.
  for (const auto& [spelling, value] : *it)
    if (ignoreCase || spelling == name) return &value;
  return nullptr;
}

}  // namespace zarvel::script
