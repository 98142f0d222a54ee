/*
 * Reads and writes an object's properties by name by finding the entry in its class table and
 * calling the getter or setter stored there. Every typed accessor starts with FindAnyProp, then
 * checks that the kind fits and that the function is set. If a check fails, a reader returns its
 * fallback, an empty string or nullptr, and a writer leaves the object as it was.
 */
#include "fp3/property_access.h"

#include "fr3/model/class_info.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/persistent.h"

namespace zarvel {

const TfrxPropInfo* FindAnyProp(const TfrxPersistent& obj, std::string_view name) {
  const TfrxClassInfo& cls = obj.ClassInfo();
  // The published entry is asked for first, so it wins when a hidden one has the same name.
  if (const TfrxPropInfo* prop = cls.FindProp(name)) return prop;
  return cls.FindHidden(name);
}

std::int64_t OrdProp(const TfrxPersistent& obj, std::string_view name, std::int64_t fallback) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  // The kind must match: a Float property read here gives the fallback, not a rounded number.
  return prop && prop->IsOrdinal() && prop->GetOrd ? prop->GetOrd(obj) : fallback;
}

double FloatProp(const TfrxPersistent& obj, std::string_view name, double fallback) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  return prop && prop->Kind == TfrxPropKind::Float && prop->GetFloat ? prop->GetFloat(obj)
                                                                     : fallback;
}

QString StrProp(const TfrxPersistent& obj, std::string_view name) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  return prop && prop->Kind == TfrxPropKind::String && prop->GetStr ? prop->GetStr(obj) : QString();
}

TfrxPersistent* SubObjectProp(const TfrxPersistent& obj, std::string_view name) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  return prop && prop->Kind == TfrxPropKind::SubObject && prop->GetObj ? prop->GetObj(obj)
                                                                       : nullptr;
}

void SetOrdProp(TfrxPersistent& obj, std::string_view name, std::int64_t value) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  // A skipped write is silent; a caller that must know has to check with FindAnyProp first.
  if (prop && prop->IsOrdinal() && prop->SetOrd) prop->SetOrd(obj, value);
}

void SetFloatProp(TfrxPersistent& obj, std::string_view name, double value) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  if (prop && prop->Kind == TfrxPropKind::Float && prop->SetFloat) prop->SetFloat(obj, value);
}

void SetStrProp(TfrxPersistent& obj, std::string_view name, const QString& value) {
  const TfrxPropInfo* prop = FindAnyProp(obj, name);
  if (prop && prop->Kind == TfrxPropKind::String && prop->SetStr) prop->SetStr(obj, value);
}

bool IsClass(const TfrxPersistent& obj, std::string_view className) {
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  return cls && obj.InheritsFrom(*cls);
}

}  // namespace zarvel
