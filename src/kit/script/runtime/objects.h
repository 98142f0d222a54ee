#pragma once

// The objects scripts reach: report objects with their stored properties (through the property
// tables, no code per class), text lists, report variables, data sets, the engine object, errors,
// and the few built-in objects of the languages (JScript Math, TStringList).

#include "kit/script/runtime/interpreter.h"
#include "kit/script/runtime/value.h"

#include "fr3/model/persistent.h"

#include <QString>
#include <QStringList>

namespace zarvel::script {

// Whether `object` is of the class named (or a class derived from it); names ignore case.
bool ObjectInheritsFrom(const Object& object, QStringView className);
bool ObjectHasMember(CallContext& context, const Object& object, QStringView name);

// A report object or one of its sub-objects (Font, Frame): stored properties by name, plus the
// members report scripts use (Lines and Text of text objects, data set navigation and fields,
// Report.Variables, FindObject). Holds the owning component weakly: touching an object that was
// destroyed is an error, never a crash.
class PersistentObject final : public Object {
public:
  // `owner` is the component that owns `object` (the object itself when it is a component).
  PersistentObject(TfrxPersistent* object, TfrxComponentRef owner);
  // For a component: itself as owner. For any other persistent, the given owner (may be empty).
  static Value Wrap(TfrxPersistent* object, const TfrxComponentRef& owner = {});

  QString ClassName() const override;
  bool GetMember(CallContext& context, QStringView name, Value& out) override;
  bool SetMember(CallContext& context, QStringView name, const Value& value) override;
  bool CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                  Value& out) override;
  bool HasMember(QStringView name) const override;
  bool GetIndex(CallContext& context, std::span<const Value> index, Value& out) override;
  bool SetIndex(CallContext& context, std::span<const Value> index, const Value& value) override;

  // The object, or an error when its owner was destroyed.
  TfrxPersistent* Target() const;
  TfrxPersistent* RawTarget() const { return FObject; }

private:
  TfrxPersistent* FObject;
  TfrxComponentRef FOwner;
  bool FHasOwner;
};

// A list of text lines: Add, Clear, Count, Delete, Insert, IndexOf, Text, Strings[i] and [i].
class LinesObject : public Object {
public:
  QString ClassName() const override { return QStringLiteral("TStrings"); }
  bool GetMember(CallContext& context, QStringView name, Value& out) override;
  bool SetMember(CallContext& context, QStringView name, const Value& value) override;
  bool CallMethod(CallContext& context, QStringView name, std::span<Value> args,
                  Value& out) override;
  bool HasMember(QStringView name) const override;
  bool GetIndex(CallContext& context, std::span<const Value> index, Value& out) override;
  bool SetIndex(CallContext& context, std::span<const Value> index, const Value& value) override;

protected:
  virtual QStringList Read() const = 0;
  virtual void Write(const QStringList& lines) = 0;
};

// A list a script made itself (TStringList.Create).
class OwnLinesObject final : public LinesObject {
public:
  QString ClassName() const override { return QStringLiteral("TStringList"); }

protected:
  QStringList Read() const override { return FLines; }
  void Write(const QStringList& lines) override { FLines = lines; }

private:
  QStringList FLines;
};

// A caught or raised error: Message and ClassName.
class ExceptionObject final : public Object {
public:
  explicit ExceptionObject(QString message) : FMessage(std::move(message)) {}
  QString ClassName() const override { return QStringLiteral("Exception"); }
  bool GetMember(CallContext& context, QStringView name, Value& out) override;
  bool SetMember(CallContext& context, QStringView name, const Value& value) override;
  bool HasMember(QStringView name) const override;
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

// Objects that stand for a class or a namespace: Engine, Math, Exception (for Create), TStringList.
enum class StaticObjectKind { Engine, Math, ExceptionClass, StringListClass };
Value StaticObject(StaticObjectKind kind);

// The message of a raised value (an ExceptionObject's message, or the value as text).
QString RaisedMessage(const Value& value);

}  // namespace zarvel::script
