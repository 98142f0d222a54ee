/*
 * Gives scripts named and indexed access to report objects, text lists, variables, data set
 * fields, the engine and a few built-in objects. A request carries a name or an index, and the
 * object either fills `out` and returns true or returns false when it does not offer what was
 * asked; errors such as a bad list index are thrown. PersistentObject is the centre: it tries its
 * special members, then the property table through ReadProp and WriteProp, and hands text lists to
 * LinesObject adapters. Adapters over report objects hold a raw pointer beside a weak reference to
 * the owner, and must test the reference before using the pointer. While a report context exists,
 * field and variable reads go through it by name; otherwise they go straight to the data set or
 * the report's list.
 */
#include "kit/script/runtime/objects.h"

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_info.h"
#include "fr3/model/component.h"

#include <cmath>
#include <random>

namespace zarvel::script {

namespace {

// Class and member names match without regard to case, so memo1.LINES and Memo1.Lines reach the
// same branch. MathObject compares with == instead and does not use this.
bool Is(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Being noreturn, it lets callers use a pointer or an index right after the check that would have
// thrown.
[[noreturn]] void Error(const QString& message) { throw Exception(message); }

// The count must match exactly; there are no optional arguments for methods that use this check.
// Call it before touching args[i], since the span does no bounds check of its own.
void CheckArgs(std::span<Value> args, std::size_t count, QStringView name) {
  if (args.size() != count) Error(QStringLiteral("Wrong number of arguments for '%1'").arg(name));
}

}  // namespace

// --- Object defaults

bool Object::GetMember(CallContext&, QStringView, Value&) { return false; }
// False means that the object does not offer the request, which leaves the caller to decide what
// to report. Derived classes override just the kinds of access they support.
bool Object::SetMember(CallContext&, QStringView, const Value&) { return false; }
bool Object::CallMethod(CallContext&, QStringView, std::span<Value>, Value&) { return false; }
bool Object::HasMember(QStringView) const { return false; }
bool Object::GetIndex(CallContext&, std::span<const Value>, Value&) { return false; }
bool Object::SetIndex(CallContext&, std::span<const Value>, const Value&) { return false; }

// For a report object the real class chain decides, walked from the target's class up through its
// parents, with TObject and TPersistent added as roots at the end. Target() throws when the object
// was destroyed, so even a type test on a dead object is an error.
bool ObjectInheritsFrom(const Object& object, QStringView className) {
  if (const auto* p = dynamic_cast<const PersistentObject*>(&object)) {
    for (const TfrxClassInfo* c = &p->Target()->ClassInfo(); c; c = c->Parent())
      if (Is(c->ClassName(), className)) return true;
    return Is(className, u"TObject") || Is(className, u"TPersistent");
  }
  if (Is(className, u"TObject")) return true;
  if (Is(object.ClassName(), className)) return true;
  // A list made by a script names itself TStringList, so the name test above misses its base
  // class; the cast makes it count as TStrings too.
  return Is(className, u"TStrings") && dynamic_cast<const LinesObject*>(&object);
}

bool ObjectHasMember(CallContext&, const Object& object, QStringView name) {
  return object.HasMember(name);
}

QString RaisedMessage(const Value& value) {
  if (value.IsObject())
    if (const auto* e = dynamic_cast<const ExceptionObject*>(value.RawObject()))
      return e->Message();
  return value.ToText();
}

// --- PersistentObject

namespace {

// Shows a memo's single text as a list of lines. It holds no lines itself: each read splits the
// current text and each write replaces the whole text, so several such objects for one memo agree
// with each other.
class MemoLinesObject final : public LinesObject {
public:
  MemoLinesObject(TfrxCustomMemoView* memo, TfrxComponentRef owner)
      : FMemo(memo), FOwner(std::move(owner)) {}

protected:
  QStringList Read() const override {
    const QString& text = Memo()->Text();
    // Splitting an empty string gives a list with one empty element, so without this test an empty
    // memo would report a Count of 1 instead of 0.
    if (text.isEmpty()) return {};
    return text.split(QStringLiteral("\r\n"));
  }
  void Write(const QStringList& lines) override {
    Memo()->SetText(lines.join(QStringLiteral("\r\n")));
  }

private:
  TfrxCustomMemoView* Memo() const {
    // The reference turns empty when the memo is destroyed, while FMemo would still hold the old
    // address. Read and Write therefore reach the memo through here and never through the field
    // directly.
    if (!FOwner) Error(QStringLiteral("The object was destroyed"));
    return FMemo;
  }
  TfrxCustomMemoView* FMemo;
  TfrxComponentRef FOwner;
};

// The same adapter for a real strings object. Unlike a memo, the strings may have been wrapped
// with no owner, and FHasOwner keeps that case apart from an owner that has since been destroyed.
class StringsObject final : public LinesObject {
public:
  StringsObject(TfrxStrings* strings, TfrxComponentRef owner, bool hasOwner)
      : FStrings(strings), FOwner(std::move(owner)), FHasOwner(hasOwner) {}

protected:
  QStringList Read() const override { return Strings()->Lines(); }
  void Write(const QStringList& lines) override { Strings()->SetLines(lines); }

private:
  TfrxStrings* Strings() const {
    // An empty reference means destruction only if there was an owner at the start. Testing FOwner
    // alone would reject each list that was wrapped without one.
    if (FHasOwner && !FOwner) Error(QStringLiteral("The object was destroyed"));
    return FStrings;
  }
  TfrxStrings* FStrings;
  TfrxComponentRef FOwner;
  bool FHasOwner;
};

// Report.Variables: variables by name through the context, or the report's own list when no report
// is running (values that are texts are the variables' expressions and are evaluated).
class VariablesObject final : public Object {
public:
  VariablesObject(TfrxReport* report, TfrxComponentRef owner)
      : FReport(report), FOwner(std::move(owner)) {}
  QString ClassName() const override { return QStringLiteral("TfrxVariables"); }
  bool GetIndex(CallContext& context, std::span<const Value> index, Value& out) override {
    if (index.size() != 1) return false;
    const QString name = index[0].ToText();
    // A running report has the last word: a name its context does not know is an error, and the
    // report's own list is not searched as a fallback.
    if (context.state.context) {
      std::optional<Value> v = context.state.context->Variable(name);
      if (!v) Error(QStringLiteral("Variable '%1' not found").arg(name));
      out = std::move(*v);
      return true;
    }
    TfrxVariables& variables = Report()->Variables();
    const int i = variables.IndexOf(name);
    // The index is tested first because variables[i] must not be evaluated with a negative one. A
    // category sits in the same list but is no variable, so its name counts as not found.
    if (i < 0 || variables[i].IsCategory())
      Error(QStringLiteral("Variable '%1' not found").arg(name));
    const QVariant& stored = variables[i].Value();
    // A stored text is an expression: 1+1 reads back as 2, and a quoted 'abc' reads back as abc.
    // Text that raises a ScriptError on evaluation is returned unchanged, so a plain phrase can
    // still be read.
    if (stored.typeId() == QMetaType::QString) {
      try {
        out = context.state.owner.Evaluate(stored.toString());
      } catch (const ScriptError&) {
        out = Value(stored.toString());
      }
    } else {
      out = Value::FromVariant(stored);
    }
    return true;
  }
  bool SetIndex(CallContext& context, std::span<const Value> index, const Value& value) override {
    if (index.size() != 1) return false;
    const QString name = index[0].ToText();
    if (context.state.context) {
      context.state.context->SetVariable(name, value);
      return true;
    }
    // an expression that gives the value back
    QVariant stored = value.ToVariant();
    // Text is stored as a quoted literal with inner quotes doubled, so It's becomes 'It''s'.
    // Stored bare, the text 1+1 would come back from GetIndex as 2. Other types are stored as they
    // are, because GetIndex evaluates only texts.
    if (value.IsText())
      stored =
          QString(u'\'' + QString(value.RawText()).replace(u'\'', QStringLiteral("''")) + u'\'');
    Report()->Variables().AddVariable(QString(), name, stored);
    return true;
  }
  bool CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                  Value& out) override {
    // Call syntax such as Variables.Items('Total') takes the same path as Variables['Total'],
    // including its rule of exactly one index.
    if (Is(name, u"Items") || Is(name, u"Variables")) return GetIndex(context, args, out);
    return false;
  }

private:
  TfrxReport* Report() const {
    if (!FOwner) Error(QStringLiteral("The object was destroyed"));
    return FReport;
  }
  TfrxReport* FReport;
  TfrxComponentRef FOwner;
};

// DataSet.Value['Field'] (and Fields['Field']): field values of the current record.
class FieldsObject final : public Object {
public:
  FieldsObject(TfrxDataSet* dataSet, TfrxComponentRef owner)
      : FDataSet(dataSet), FOwner(std::move(owner)) {}
  QString ClassName() const override { return QStringLiteral("TfrxFields"); }
  bool GetIndex(CallContext& context, std::span<const Value> index, Value& out) override {
    if (index.size() != 1) return false;
    if (!FOwner) Error(QStringLiteral("The object was destroyed"));
    out = ReadField(context, FDataSet, index[0].ToText());
    return true;
  }
  // Static so that PersistentObject can read a field without building a FieldsObject first. The
  // caller must have checked that the data set is still alive, since nothing here does.
  static Value ReadField(CallContext& context, TfrxDataSet* dataSet, const QString& field) {
    const QString name = dataSet->UserName().isEmpty() ? dataSet->Name() : dataSet->UserName();
    if (ReportContext* report = context.state.context) {
      // The context finds a field by the data set's name and the field's name, then reads by the
      // id it returned. The id is tested before use, so a misspelled field gives an error that
      // names both parts.
      const std::optional<int> id = report->FindField(name, field);
      if (!id) Error(QStringLiteral("Unknown data set field: %1.\"%2\"").arg(name, field));
      Value v = report->FieldValue(*id);
      // With convertNulls on, a null field is replaced by a default-constructed Value; otherwise
      // the script sees the null itself. The path without a report below keeps the same rule.
      return v.IsNull() && context.state.options.convertNulls ? Value() : v;
    }
    // Checked before reading, so that an unknown field is reported by name in the same words as
    // during a report run, whatever the data set would do with it.
    if (!dataSet->FieldNames().contains(field, Qt::CaseInsensitive))
      Error(QStringLiteral("Unknown data set field: %1.\"%2\"").arg(name, field));
    Value v = Value::FromVariant(dataSet->Value(field));
    return v.IsNull() && context.state.options.convertNulls ? Value() : v;
  }

private:
  TfrxDataSet* FDataSet;
  TfrxComponentRef FOwner;
};

// The user name wins over the component name when it is set. The context is asked by this name, so
// navigation here and the field lookup in ReadField must choose it in the same way.
QString DataSetName(TfrxDataSet* d) { return d->UserName().isEmpty() ? d->Name() : d->UserName(); }

// Turns a stored property into a script value according to its kind. The owner is needed only for
// sub-objects, which are not components and so cannot be watched for destruction by themselves.
Value ReadProp(const TfrxPropInfo& prop, TfrxPersistent& object, const TfrxComponentRef& owner) {
  switch (prop.Kind) {
    case TfrxPropKind::Integer:
    case TfrxPropKind::Char:
    case TfrxPropKind::WChar:
    case TfrxPropKind::Set:
    case TfrxPropKind::Int64: return Value(static_cast<std::int64_t>(prop.GetOrd(object)));
    case TfrxPropKind::Enumeration:
      // Booleans are stored as an enumeration, recognised by the address of the shared type table.
      // They become real script booleans, while other enumerations come out as their ordinal
      // number.
      if (prop.EnumType == &frxBooleanType()) return Value(prop.GetOrd(object) != 0);
      return Value(static_cast<std::int64_t>(prop.GetOrd(object)));
    case TfrxPropKind::Float: return Value(prop.GetFloat(object));
    case TfrxPropKind::String: return Value(prop.GetStr(object));
    case TfrxPropKind::Variant: return Value::FromVariant(prop.GetVar(object));
    case TfrxPropKind::Reference: {
      TfrxComponent* c = prop.GetRef(object);
      // A referenced component becomes its own owner inside Wrap, so its lifetime is watched
      // separately from that of the object holding the reference.
      return c ? PersistentObject::Wrap(c) : Value::Null();
    }
    case TfrxPropKind::SubObject: {
      TfrxPersistent* sub = prop.GetObj(object);
      // The sub-object lives inside its parent, so it is tied to the parent's owner: once that
      // component is gone, a Font kept in a script variable raises an error instead of being read.
      return sub ? PersistentObject::Wrap(sub, owner) : Value::Null();
    }
  }
  return {};
}

// Converts a script value to the integer that SetOrd takes. Sets accept an array, enumerations a
// name and characters a text; whatever is left falls to the plain number conversion at the end.
std::int64_t OrdinalOf(const TfrxPropInfo& prop, const Value& value) {
  if (prop.Kind == TfrxPropKind::Set && value.IsArray()) {
    // Each element sets one bit at its ordinal, so an array of 0 and 2 gives 1 | 4 = 5. An empty
    // array gives 0, the empty set, and a repeated element changes nothing.
    std::int64_t mask = 0;
    for (const Value& element : value.RawArray()->items) {
      const std::int64_t bit = element.IsText() && prop.EnumType
                                   ? prop.EnumType->Find(element.RawText().toStdString())
                                   : element.ToInt64();
      // Must come before the shift, which is undefined in C++ for a negative count. The upper
      // limit keeps the mask within 32 bits.
      if (bit < 0 || bit >= 32) Error(QStringLiteral("Set element out of range"));
      mask |= std::int64_t{1} << bit;
    }
    return mask;
  }
  if (prop.Kind == TfrxPropKind::Enumeration && prop.EnumType && value.IsText()) {
    const int ordinal = prop.EnumType->Find(value.RawText().toStdString());
    // A name that is not found does not fail here; it goes on to the number conversion at the end,
    // and WriteProp then checks the resulting ordinal.
    if (ordinal >= 0) return ordinal;
  }
  if (prop.Kind == TfrxPropKind::Char || prop.Kind == TfrxPropKind::WChar) {
    // Only the first UTF-16 unit counts, so 'Abc' gives 65, and an empty text gives 0.
    if (value.IsText()) return value.RawText().isEmpty() ? 0 : value.RawText()[0].unicode();
  }
  return value.ToInt64();
}

void WriteProp(const TfrxPropInfo& prop, TfrxPersistent& object, const Value& value) {
  if (!prop.HasSetter())
    Error(QStringLiteral("Property '%1' is read-only").arg(QString::fromStdString(prop.Name)));
  switch (prop.Kind) {
    case TfrxPropKind::Float: prop.SetFloat(object, value.ToDouble()); return;
    case TfrxPropKind::String: prop.SetStr(object, value.ToText()); return;
    case TfrxPropKind::Variant: prop.SetVar(object, value.ToVariant()); return;
    case TfrxPropKind::Reference: {
      // Null and nil are valid and clear the reference: target and component stay null and SetRef
      // receives null. Any other value must lead to a persistent object, or it is a conversion
      // error.
      TfrxPersistent* target = value.IsNullish() ? nullptr : Runtime::PersistentOf(value);
      if (!value.IsNullish() && !target)
        throw ValueConversionError(value.Type(), ValueType::Object);
      auto* component = dynamic_cast<TfrxComponent*>(target);
      if (target && !component) Error(QStringLiteral("Invalid class typecast"));
      // A component of an unrelated class must not get into the property, because code that reads
      // it may rely on the declared class. Without PropClass there is nothing to compare with, and
      // any component is accepted.
      if (component && prop.PropClass && !component->InheritsFrom(prop.PropClass()))
        Error(QStringLiteral("Invalid class typecast"));
      prop.SetRef(object, component);
      return;
    }
    case TfrxPropKind::SubObject: return;
    default: {
      const std::int64_t ordinal = OrdinalOf(prop, value);
      // Only enumerations have a table of valid ordinals to check against; integers, characters
      // and sets are passed on as converted.
      if (prop.Kind == TfrxPropKind::Enumeration && prop.EnumType &&
          !prop.EnumType->IsValid(ordinal))
        Error(QStringLiteral("Value %1 is out of range for property '%2'")
                  .arg(ordinal)
                  .arg(QString::fromStdString(prop.Name)));
      prop.SetOrd(object, ordinal);
    }
  }
}

const TfrxPropInfo* FindProp(const TfrxPersistent& object, QStringView name) {
  // The bytes need a named local because the string_view points into them and must stay valid
  // until FindProp returns.
  const QByteArray utf8 = name.toUtf8();
  return object.ClassInfo().FindProp(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

// FHasOwner is computed from the member FOwner, not from the parameter, which has been moved from
// by then. This relies on FOwner being declared before FHasOwner in the class, since members are
// initialised in declaration order.
PersistentObject::PersistentObject(TfrxPersistent* object, TfrxComponentRef owner)
    : FObject(object), FOwner(std::move(owner)), FHasOwner(static_cast<bool>(FOwner)) {}

Value PersistentObject::Wrap(TfrxPersistent* object, const TfrxComponentRef& owner) {
  if (!object) return Value::Null();
  // A component ignores the owner passed in and watches itself. A null pointer has already become
  // a script null, so no wrapper is ever made by this function around nothing.
  if (auto* component = dynamic_cast<TfrxComponent*>(object))
    return Value(new PersistentObject(object, TfrxComponentRef(component)));
  return Value(new PersistentObject(object, owner));
}

// The gate for the other methods: they fetch the object here on each call rather than keeping it,
// because a script may destroy the component between two statements.
TfrxPersistent* PersistentObject::Target() const {
  if (FHasOwner && !FOwner) Error(QStringLiteral("The object was destroyed"));
  return FObject;
}

QString PersistentObject::ClassName() const { return Target()->ClassName(); }

// Property names come from the class table, but the special members are listed by hand. A new
// special name in GetMember or CallMethod is not reported here until it is added to these lists
// too.
bool PersistentObject::HasMember(QStringView name) const {
  TfrxPersistent* object = Target();
  if (FindProp(*object, name)) return true;
  static const char16_t* const common[] = {u"Name", u"Parent", u"FindObject", u"ClassName"};
  for (const char16_t* m : common)
    if (Is(name, m) && dynamic_cast<TfrxComponent*>(object)) return true;
  if (dynamic_cast<TfrxCustomMemoView*>(object) && (Is(name, u"Lines") || Is(name, u"Text")))
    return true;
  if (dynamic_cast<TfrxDataSet*>(object)) {
    static const char16_t* const members[] = {u"First", u"Next",  u"Prior",  u"Eof",
                                              u"RecNo", u"Value", u"Fields", u"FieldNames"};
    for (const char16_t* m : members)
      if (Is(name, m)) return true;
  }
  if (dynamic_cast<TfrxReport*>(object) && Is(name, u"Variables")) return true;
  if (dynamic_cast<TfrxStrings*>(object)) {
    static const char16_t* const members[] = {u"Text", u"Count", u"Add", u"Clear", u"Strings"};
    for (const char16_t* m : members)
      if (Is(name, m)) return true;
  }
  return false;
}

// The order of the branches decides which meaning a name has. Memo, strings, data set and
// Variables members come before the property table, so they hide a stored property of the same
// name; Name, Parent and ClassName come after it and act as fallbacks.
bool PersistentObject::GetMember(CallContext& context, QStringView name, Value& out) {
  TfrxPersistent* object = Target();
  auto* component = dynamic_cast<TfrxComponent*>(object);
  if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object)) {
    if (Is(name, u"Lines")) {
      out = Value(new MemoLinesObject(memo, TfrxComponentRef(memo)));
      return true;
    }
    if (Is(name, u"Text")) {
      out = Value(memo->Text());
      return true;
    }
  }
  if (auto* strings = dynamic_cast<TfrxStrings*>(object)) {
    Value self(new StringsObject(strings, FOwner, FHasOwner));
    // The adapter's answer is final: a name it does not know returns false without a look into the
    // property table.
    return self.RawObject()->GetMember(context, name, out);
  }
  if (auto* dataSet = dynamic_cast<TfrxDataSet*>(object)) {
    // Null when no report runs. Position and end state then come from the data set itself; during
    // a run the context is asked by name, so that scripts see the record the report is working on.
    ReportContext* report = context.state.context;
    if (Is(name, u"Eof")) {
      out = Value(report ? report->DataSetEof(DataSetName(dataSet)) : dataSet->Eof());
      return true;
    }
    if (Is(name, u"RecNo")) {
      out = Value(static_cast<std::int64_t>(report ? report->DataSetRecNo(DataSetName(dataSet))
                                                   : dataSet->RecNo()));
      return true;
    }
    if (Is(name, u"Value") || Is(name, u"Fields")) {
      out = Value(new FieldsObject(dataSet, FOwner));
      return true;
    }
    // Scripts may write DataSet.Next without parentheses, which arrives as a member read. It is
    // turned into a call with no arguments, so reading the name really moves the record.
    if (Is(name, u"First") || Is(name, u"Next") || Is(name, u"Prior"))
      return CallMethod(context, name, {}, out);
    if (Is(name, u"FieldNames")) {
      std::vector<Value> names;
      for (const QString& n : dataSet->FieldNames()) names.emplace_back(n);
      out = Value::FromArray(std::move(names));
      return true;
    }
  }
  if (auto* report = dynamic_cast<TfrxReport*>(object); report && Is(name, u"Variables")) {
    out = Value(new VariablesObject(report, TfrxComponentRef(report)));
    return true;
  }
  if (const TfrxPropInfo* prop = FindProp(*object, name)) {
    // A text list property comes out directly as a lines adapter that shares this object's owner.
    // Changes made through it, such as Add, reach the stored list because the adapter writes back
    // to it.
    if (prop->Kind == TfrxPropKind::SubObject && prop->GetObj) {
      if (auto* strings = dynamic_cast<TfrxStrings*>(prop->GetObj(*object))) {
        out = Value(new StringsObject(strings, FOwner, FHasOwner));
        return true;
      }
    }
    out = ReadProp(*prop, *object, FOwner);
    return true;
  }
  if (component) {
    if (Is(name, u"Name")) {
      out = Value(component->Name());
      return true;
    }
    if (Is(name, u"Parent")) {
      out = component->Parent() ? Wrap(component->Parent()) : Value::Null();
      return true;
    }
  }
  if (Is(name, u"ClassName")) {
    out = Value(object->ClassName());
    return true;
  }
  return false;
}

// Follows the same order as GetMember, so that a name is written to the place it is read from.
bool PersistentObject::SetMember(CallContext& context, QStringView name, const Value& value) {
  TfrxPersistent* object = Target();
  if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object); memo && Is(name, u"Text")) {
    memo->SetText(value.ToText());
    return true;
  }
  if (auto* strings = dynamic_cast<TfrxStrings*>(object)) {
    Value self(new StringsObject(strings, FOwner, FHasOwner));
    return self.RawObject()->SetMember(context, name, value);
  }
  if (const TfrxPropInfo* prop = FindProp(*object, name)) {
    if (prop->Kind == TfrxPropKind::SubObject && prop->GetObj) {
      // Memo1.Lines := list, Font := other font: copy what can be copied
      TfrxPersistent* sub = prop->GetObj(*object);
      // Lists are tested first because they take their content from any value that converts to
      // text. The cast also copes with a null sub-object, which then ends in the error below.
      if (auto* strings = dynamic_cast<TfrxStrings*>(sub)) {
        strings->SetText(value.ToText());
        return true;
      }
      TfrxPersistent* source = Runtime::PersistentOf(value);
      // The class tables are compared by address, so both objects must be of exactly the same
      // class; a derived class is refused. That makes each property of the target valid for the
      // source as well.
      if (!sub || !source || &source->ClassInfo() != &sub->ClassInfo())
        Error(QStringLiteral("Property '%1' cannot take this value").arg(name));
      // Copies values and leaves the sub-object itself in place, so pointers to it stay valid.
      // Nested sub-objects and properties without a setter are skipped, and this is why ReadProp
      // can do with an empty owner.
      for (const TfrxPropInfo& p : sub->ClassInfo().Props())
        if (p.HasSetter() && p.Kind != TfrxPropKind::SubObject)
          WriteProp(p, *sub, ReadProp(p, *source, {}));
      return true;
    }
    WriteProp(*prop, *object, value);
    return true;
  }
  // Reached only when the property table has no Name of its own, matching the fallback in
  // GetMember.
  if (auto* component = dynamic_cast<TfrxComponent*>(object); component && Is(name, u"Name")) {
    component->SetName(value.ToText());
    return true;
  }
  return false;
}

bool PersistentObject::CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                                  Value& out) {
  TfrxPersistent* object = Target();
  if (auto* component = dynamic_cast<TfrxComponent*>(object);
      component && Is(name, u"FindObject")) {
    CheckArgs(args, 1, name);
    TfrxComponent* found = component->FindObject(args[0].ToText());
    // An unknown name is not an error: the script gets null and can test for it.
    out = found ? Wrap(found) : Value::Null();
    return true;
  }
  if (auto* strings = dynamic_cast<TfrxStrings*>(object)) {
    Value self(new StringsObject(strings, FOwner, FHasOwner));
    return self.RawObject()->CallMethod(context, name, args, out);
  }
  if (auto* dataSet = dynamic_cast<TfrxDataSet*>(object)) {
    ReportContext* report = context.state.context;
    const QString dsName = DataSetName(dataSet);
    if (Is(name, u"First")) {
      CheckArgs(args, 0, name);
      report ? report->DataSetFirst(dsName) : dataSet->First();
      // Navigation gives no result, so `out` is cleared and a value left from earlier cannot leak
      // into an expression.
      out = Value();
      return true;
    }
    if (Is(name, u"Next")) {
      CheckArgs(args, 0, name);
      report ? report->DataSetNext(dsName) : dataSet->Next();
      out = Value();
      return true;
    }
    // Prior exists only outside a report run. While one runs, the name falls through and the call
    // returns false, as for an unknown method.
    if (Is(name, u"Prior") && !report) {
      CheckArgs(args, 0, name);
      dataSet->Prior();
      out = Value();
      return true;
    }
    // DataSet.Value('Name') in call syntax reads the same field as DataSet.Value['Name'], where
    // GetMember first returns a FieldsObject that is then indexed.
    if (Is(name, u"Value") || Is(name, u"Fields") || Is(name, u"FieldValue")) {
      CheckArgs(args, 1, name);
      out = FieldsObject::ReadField(context, dataSet, args[0].ToText());
      return true;
    }
  }
  return false;
}

bool PersistentObject::GetIndex(CallContext& context, std::span<const Value> index, Value& out) {
  TfrxPersistent* object = Target();
  if (auto* strings = dynamic_cast<TfrxStrings*>(object)) {
    Value self(new StringsObject(strings, FOwner, FHasOwner));
    return self.RawObject()->GetIndex(context, index, out);
  }
  // Lets a script index the data set itself, as in DataSet['Name'], with the same result as going
  // through Value or Fields.
  if (auto* dataSet = dynamic_cast<TfrxDataSet*>(object); dataSet && index.size() == 1) {
    out = FieldsObject::ReadField(context, dataSet, index[0].ToText());
    return true;
  }
  return false;
}

// Only text lists accept assignment by index; for a data set this returns false, so field values
// cannot be changed this way.
bool PersistentObject::SetIndex(CallContext& context, std::span<const Value> index,
                                const Value& value) {
  if (auto* strings = dynamic_cast<TfrxStrings*>(Target())) {
    Value self(new StringsObject(strings, FOwner, FHasOwner));
    return self.RawObject()->SetIndex(context, index, value);
  }
  return false;
}

// --- LinesObject

namespace {

// Indexes start at 0. With three lines, 0 to 2 are valid for reading and deleting, while inserting
// also allows 3, which appends. The test is done in 64 bits before narrowing, so a huge value
// cannot wrap into a valid index.
int LineIndex(const QStringList& lines, const Value& index, bool forInsert) {
  const std::int64_t i = index.ToInt64();
  if (i < 0 || i > lines.size() || (!forInsert && i == lines.size()))
    Error(QStringLiteral("List index out of bounds (%1)").arg(i));
  return static_cast<int>(i);
}

}  // namespace

bool LinesObject::HasMember(QStringView name) const {
  static const char16_t* const members[] = {u"Add",    u"Clear",   u"Count",
                                            u"Delete", u"Insert",  u"IndexOf",
                                            u"Text",   u"Strings", u"CommaText"};
  for (const char16_t* m : members)
    if (Is(name, m)) return true;
  return false;
}

bool LinesObject::GetMember(CallContext& context, QStringView name, Value& out) {
  if (Is(name, u"Count")) {
    out = Value(static_cast<std::int64_t>(Read().size()));
    return true;
  }
  if (Is(name, u"Text")) {
    QString text;
    // Each line gets an ending, the last one too, so a and b give a\r\nb\r\n. SetMember drops one
    // final line break, so this text assigned back gives the same two lines.
    for (const QString& line : Read()) text += line + QStringLiteral("\r\n");
    out = Value(text);
    return true;
  }
  if (Is(name, u"CommaText")) {
    out = Value(Read().join(u','));
    return true;
  }
  // Supports Lines.Clear without parentheses; as with data set navigation, reading the name
  // carries out the call.
  if (Is(name, u"Clear")) return CallMethod(context, name, {}, out);
  return false;
}

bool LinesObject::SetMember(CallContext& context, QStringView name, const Value& value) {
  if (Is(name, u"Text")) {
    const QString text = value.ToText();
    // Checked before any splitting and before Write. The last argument is true for a text length
    // here and false for a number of lines in Add.
    context.state.CheckLength(Node(context.pos), text.size(), true);
    QStringList lines;
    if (!text.isEmpty()) {
      QString normalized = text;
      // The pair must be replaced before the single \r, or each \r\n would turn into two breaks
      // and add an empty line. For example, a\r\nb\r becomes a\nb\n.
      normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
      // Removes just one final break, which ends the last line rather than starting another. So
      // a\n gives one line, while a\n\n gives a and an empty line.
      if (normalized.endsWith(u'\n')) normalized.chop(1);
      lines = normalized.split(u'\n');
    }
    Write(lines);
    return true;
  }
  if (Is(name, u"CommaText")) {
    Write(value.ToText().split(u','));
    return true;
  }
  return false;
}

// Works on a copy: Read, change, then Write once at the end. A wrong argument count or index
// throws before Write, so the stored list stays as it was. A new branch that only reads must
// return early, as IndexOf and Strings do, to avoid a needless write.
bool LinesObject::CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                             Value& out) {
  QStringList lines = Read();
  out = Value();
  if (Is(name, u"Add")) {
    CheckArgs(args, 1, name);
    context.state.CheckLength(Node(context.pos), lines.size() + 1, false);
    lines.append(args[0].ToText());
    // Add returns the index of the new line, so the first Add on an empty list gives 0.
    out = Value(static_cast<std::int64_t>(lines.size() - 1));
  } else if (Is(name, u"Clear")) {
    CheckArgs(args, 0, name);
    lines.clear();
  } else if (Is(name, u"Delete")) {
    CheckArgs(args, 1, name);
    lines.removeAt(LineIndex(lines, args[0], false));
  } else if (Is(name, u"Insert")) {
    CheckArgs(args, 2, name);
    lines.insert(LineIndex(lines, args[0], true), args[1].ToText());
  } else if (Is(name, u"IndexOf")) {
    CheckArgs(args, 1, name);
    // QStringList compares whole lines with case, unlike the member names here, and gives -1 when
    // there is no match.
    out = Value(static_cast<std::int64_t>(lines.indexOf(args[0].ToText())));
    return true;
  } else if (Is(name, u"Strings")) {
    CheckArgs(args, 1, name);
    out = Value(lines[LineIndex(lines, args[0], false)]);
    return true;
  } else if (Is(name, u"Free")) {
    // Accepted so that scripts written in the Pascal habit of freeing their lists run on. It does
    // nothing, and the list can still be used afterwards.
    return true;
  } else {
    return false;
  }
  Write(lines);
  return true;
}

bool LinesObject::GetIndex(CallContext&, std::span<const Value> index, Value& out) {
  if (index.size() != 1) return false;
  const QStringList lines = Read();
  out = Value(lines[LineIndex(lines, index[0], false)]);
  return true;
}

bool LinesObject::SetIndex(CallContext&, std::span<const Value> index, const Value& value) {
  if (index.size() != 1) return false;
  QStringList lines = Read();
  // Replaces an existing line only; an index equal to the count is refused, so a list grows
  // through Add or Insert and not by assignment.
  lines[LineIndex(lines, index[0], false)] = value.ToText();
  Write(lines);
  return true;
}

// --- ExceptionObject

bool ExceptionObject::HasMember(QStringView name) const {
  return Is(name, u"Message") || Is(name, u"ClassName");
}

bool ExceptionObject::GetMember(CallContext&, QStringView name, Value& out) {
  if (Is(name, u"Message")) {
    out = Value(FMessage);
    return true;
  }
  if (Is(name, u"ClassName")) {
    out = Value(ClassName());
    return true;
  }
  return false;
}

bool ExceptionObject::SetMember(CallContext&, QStringView name, const Value& value) {
  // Message is the one writable member; changing it alters what RaisedMessage returns for this
  // object afterwards.
  if (!Is(name, u"Message")) return false;
  FMessage = value.ToText();
  return true;
}

// --- static objects

namespace {

// Resolves the context on each use and throws when there is none. Callers can therefore use the
// reference directly, but should not keep it beyond the call.
ReportContext& Report(CallContext& context) {
  if (!context.state.context)
    Error(QStringLiteral("The engine is only available while a report runs"));
  return *context.state.context;
}

// Has no state of its own and passes everything to the running report. The object can thus be
// created and asked for its members outside a run; only using one of them then raises the error.
class EngineObject final : public Object {
public:
  QString ClassName() const override { return QStringLiteral("TfrxEngine"); }
  bool HasMember(QStringView name) const override {
    static const char16_t* const members[] = {u"CurY",    u"FreeSpace", u"PageNo",   u"TotalPages",
                                              u"NewPage", u"ShowBand",  u"AddAnchor"};
    for (const char16_t* m : members)
      if (Is(name, m)) return true;
    return false;
  }
  bool GetMember(CallContext& context, QStringView name, Value& out) override {
    if (Is(name, u"CurY"))
      out = Value(Report(context).CurY());
    else if (Is(name, u"FreeSpace"))
      out = Value(Report(context).FreeSpace());
    else if (Is(name, u"PageNo"))
      out = Value(static_cast<std::int64_t>(Report(context).PageNo()));
    else if (Is(name, u"TotalPages"))
      out = Value(static_cast<std::int64_t>(Report(context).TotalPages()));
    else if (Is(name, u"NewPage"))
      return CallMethod(context, name, {}, out);
    else
      return false;
    return true;
  }
  bool SetMember(CallContext& context, QStringView name, const Value& value) override {
    // CurY is the only engine value a script can set; the others return false here although they
    // can be read.
    if (!Is(name, u"CurY")) return false;
    Report(context).SetCurY(value.ToDouble());
    return true;
  }
  bool CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                  Value& out) override {
    out = Value();
    if (Is(name, u"NewPage")) {
      CheckArgs(args, 0, name);
      Report(context).NewPage();
    } else if (Is(name, u"ShowBand")) {
      CheckArgs(args, 1, name);
      // PersistentOf gives null for a value that is no report object, and a cast of null is null
      // again, so wrong values of either sort end in the one message below.
      auto* band = dynamic_cast<TfrxComponent*>(Runtime::PersistentOf(args[0]));
      if (!band) Error(QStringLiteral("ShowBand needs a band"));
      Report(context).ShowBand(*band);
    } else if (Is(name, u"AddAnchor")) {
      CheckArgs(args, 1, name);
      Report(context).AddAnchor(args[0].ToText());
    } else {
      return false;
    }
    return true;
  }
};

// Names are compared exactly, because JScript distinguishes case: Math.PI is found and Math.pi is
// not.
class MathObject final : public Object {
public:
  QString ClassName() const override { return QStringLiteral("Math"); }
  bool HasMember(QStringView) const override { return false; }
  bool GetMember(CallContext&, QStringView name, Value& out) override {
    if (name == u"PI")
      out = Value(M_PI);
    else if (name == u"E")
      out = Value(M_E);
    else if (name == u"LN2")
      out = Value(M_LN2);
    else if (name == u"LN10")
      out = Value(M_LN10);
    else if (name == u"SQRT2")
      out = Value(M_SQRT2);
    else
      return false;
    return true;
  }
  bool CallMethod(CallContext&, QStringView name, std::span<Value> args, Value& out) override {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].ToDouble() : std::nan(""); };
    if (name == u"random") {
      // Seeded once per thread on first use and then kept, so later calls continue one sequence.
      // Results are at least 0 and below 1.
      static thread_local std::mt19937_64 generator{std::random_device{}()};
      out = Value(std::uniform_real_distribution<double>(0, 1)(generator));
      return true;
    }
    if (name == u"max" || name == u"min") {
      // Starting from the opposite infinity lets the first argument win, and gives -Infinity for
      // max() and Infinity for min() without arguments, as in JScript. fmax and fmin pass over a
      // NaN when the other operand is a number.
      double r = name == u"max" ? -INFINITY : INFINITY;
      for (const Value& v : args)
        r = name == u"max" ? std::fmax(r, v.ToDouble()) : std::fmin(r, v.ToDouble());
      out = Value(r);
      return true;
    }
    // Functions of exactly one argument share this table. The pointer type double(double) also
    // selects the right overload of each std function, so a new entry must have a double version.
    static const struct {
      const char16_t* name;
      double (*fn)(double);
    } unary[] = {{u"abs", std::fabs},  {u"sqrt", std::sqrt}, {u"floor", std::floor},
                 {u"ceil", std::ceil}, {u"sin", std::sin},   {u"cos", std::cos},
                 {u"tan", std::tan},   {u"asin", std::asin}, {u"acos", std::acos},
                 {u"atan", std::atan}, {u"exp", std::exp},   {u"log", std::log}};
    for (const auto& u : unary) {
      if (name == QStringView(u.name)) {
        if (args.size() != 1) Error(QStringLiteral("Wrong number of arguments for '%1'").arg(name));
        // integers stay integers where the result is whole (Math.abs(-3) is 3)
        const double r = u.fn(arg(0));
        // Depends on the argument's type and not on the result: Math.floor(5) stays an integer,
        // while Math.floor(2.5) is 2 as a floating value.
        out = (args[0].IsInteger() && (name == u"abs" || name == u"floor" || name == u"ceil"))
                  ? Value(static_cast<std::int64_t>(r))
                  : Value(r);
        return true;
      }
    }
    if (name == u"round") {
      CheckArgs(args, 1, name);
      // Halves go up, towards positive infinity, as JScript does: 2.5 gives 3 and -2.5 gives -2.
      // std::round would give -3 for the latter.
      out = Value(std::floor(arg(0) + 0.5));
      return true;
    }
    if (name == u"pow" || name == u"atan2") {
      CheckArgs(args, 2, name);
      out = Value(name == u"pow" ? std::pow(arg(0), arg(1)) : std::atan2(arg(0), arg(1)));
      return true;
    }
    return false;
  }
};

// Stands for the class name in a script, so that Exception.Create('text') makes an
// ExceptionObject. The message is optional, and arguments after the first are ignored.
class ExceptionClassObject final : public Object {
public:
  QString ClassName() const override { return QStringLiteral("Exception"); }
  bool CallMethod(CallContext&, QStringView name, std::span<Value> args, Value& out) override {
    if (!Is(name, u"Create")) return false;
    out = Value(new ExceptionObject(args.empty() ? QString() : args[0].ToText()));
    return true;
  }
};

// Makes TStringList.Create return a new, empty list that belongs to the script; no report object
// stands behind it, so it needs no check for a destroyed owner.
class StringListClassObject final : public Object {
public:
  QString ClassName() const override { return QStringLiteral("TStringList"); }
  bool CallMethod(CallContext&, QStringView name, std::span<Value>, Value& out) override {
    if (!Is(name, u"Create")) return false;
    out = Value(new OwnLinesObject);
    return true;
  }
};

}  // namespace

// Each call makes a new object. As none of these classes has fields, two results for the same kind
// behave alike, but they are not the same object if compared by address.
Value StaticObject(StaticObjectKind kind) {
  switch (kind) {
    case StaticObjectKind::Engine: return Value(new EngineObject);
    case StaticObjectKind::Math: return Value(new MathObject);
    case StaticObjectKind::ExceptionClass: return Value(new ExceptionClassObject);
    case StaticObjectKind::StringListClass: return Value(new StringListClassObject);
  }
  return {};
}

}  // namespace zarvel::script
