#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarvel {

class TfrxClassInfo;
class TfrxComponent;
class TfrxPersistent;

// A reference to a component that reads as none once the component is destroyed, so a report
// never holds a dangling reference (a data set deleted while a memo still names it).
class TfrxComponentRef {
public:
  TfrxComponentRef() = default;
  TfrxComponentRef(TfrxComponent* component);  // NOLINT: a reference is set from a pointer
  TfrxComponent* Get() const { return FBox ? *FBox : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }

private:
  std::shared_ptr<TfrxComponent*> FBox;
};

// The typed form used by fields of the stored classes.
template <class T>
class TfrxRef : public TfrxComponentRef {
public:
  using Target = T;
  TfrxRef() = default;
  TfrxRef(T* component) : TfrxComponentRef(component) {}  // NOLINT
  T* Get() const { return static_cast<T*>(TfrxComponentRef::Get()); }
  T* operator->() const { return Get(); }
};

// Storage of a property that a class keeps in its generic slots instead of a C++ field (the
// stored classes whose behaviour lies outside this library declare all their own properties so).
using TfrxSlot = std::variant<std::monostate, std::int64_t, double, QString, QVariant,
                              TfrxComponentRef, std::unique_ptr<TfrxPersistent>>;

class TfrxPersistent;

// The object as a T when its class is T's stored class or derives from it, else null. An object
// is always of the C++ class its class was built for or of one derived from it (the property
// tables rely on that too), so this answers what dynamic_cast would, by following class records
// instead of comparing type names through the C++ hierarchy.
template <class T>
const T* ObjectAs(const TfrxPersistent& obj);
template <class T>
T* ObjectAs(TfrxPersistent& obj);

// Base of everything the serializer stores: components and their owned sub-objects (fonts,
// frames, option groups, string lists). An object's class info is fixed at construction; it
// names the class the object is stored as, which may be a registered class without a C++ class
// of its own (its properties then live in slots).
class TfrxPersistent {
public:
  explicit TfrxPersistent(const TfrxClassInfo& classInfo);
  virtual ~TfrxPersistent();
  TfrxPersistent(const TfrxPersistent&) = delete;
  TfrxPersistent& operator=(const TfrxPersistent&) = delete;

  const TfrxClassInfo& ClassInfo() const { return *FClassInfo; }
  const QString& ClassName() const;
  bool InheritsFrom(const TfrxClassInfo& classInfo) const;

  TfrxSlot& Slot(int index) { return FSlots[static_cast<std::size_t>(index)]; }
  const TfrxSlot& Slot(int index) const { return FSlots[static_cast<std::size_t>(index)]; }

  // The raw value of a PropData attribute kept by the default property-data handler until a
  // layer that understands it is installed; empty when none.
  const std::string& KeptPropData() const;
  void SetKeptPropData(std::string value);

  // Attributes of classes that keep what they do not know (frxKeepsUnknownAttributes): raw names
  // and values (still escaped), in reading order, written back after the known properties.
  using KeptAttributeList = std::vector<std::pair<std::string, std::string>>;
  const KeptAttributeList& KeptAttributes() const;
  // Keeps an attribute; a later value of the same name replaces the earlier one in its place.
  void KeepAttribute(std::string_view name, std::string_view value);

private:
  struct Kept {
    std::string PropData;
    KeptAttributeList Attributes;
  };
  Kept& EnsureKept();

  const TfrxClassInfo* FClassInfo;
  std::unique_ptr<TfrxSlot[]> FSlots;
  std::unique_ptr<Kept> FKept;
};

template <class T>
const T* ObjectAs(const TfrxPersistent& obj) {
  return obj.InheritsFrom(T::StaticClass()) ? static_cast<const T*>(&obj) : nullptr;
}

template <class T>
T* ObjectAs(TfrxPersistent& obj) {
  return obj.InheritsFrom(T::StaticClass()) ? static_cast<T*>(&obj) : nullptr;
}

}  // namespace zarvel
