#pragma once

#include "fr3/model/enum_type.h"
#include "fr3/model/persistent.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// Kinds of published properties; they decide how a value is written and read.
enum class TfrxPropKind : std::uint8_t {
  Integer,
  Char,
  WChar,
  Enumeration,
  Set,
  Int64,
  Float,
  String,
  Variant,
  Reference,  // a reference to another component, written as its name
  SubObject,  // an owned persistent object, written as prefixed attributes
};

// When a property is stored at all (before the default and ancestor comparisons).
enum class StoredRule : std::uint8_t { Always, Never, Predicate };

// One entry of a class's published-property table. Accessors are set for the kind only
// (ordinal kinds use GetOrd/SetOrd, and so on); a missing setter makes the property read-only.
struct TfrxPropInfo {
  std::string Name;
  TfrxPropKind Kind = TfrxPropKind::Integer;
  const TfrxEnumType* EnumType = nullptr;  // enumerations and sets
  // The referenced or owned class, resolved on first use so that classes may refer to each
  // other (a band's Child references a band class).
  const TfrxClassInfo& (*PropClass)() = nullptr;
  bool HasDefault = false;  // ordinal kinds only; no default never equals a value
  std::int32_t Default = 0;
  StoredRule Stored = StoredRule::Always;
  std::function<bool(const TfrxPersistent&)> StoredFn;
  int SlotIndex = -1;  // >= 0 when the value lives in the object's slots

  std::function<std::int64_t(const TfrxPersistent&)> GetOrd;
  std::function<void(TfrxPersistent&, std::int64_t)> SetOrd;
  std::function<double(const TfrxPersistent&)> GetFloat;
  std::function<void(TfrxPersistent&, double)> SetFloat;
  std::function<QString(const TfrxPersistent&)> GetStr;
  std::function<void(TfrxPersistent&, const QString&)> SetStr;
  std::function<QVariant(const TfrxPersistent&)> GetVar;
  std::function<void(TfrxPersistent&, const QVariant&)> SetVar;
  std::function<TfrxComponent*(const TfrxPersistent&)> GetRef;
  std::function<void(TfrxPersistent&, TfrxComponent*)> SetRef;
  // The owned sub-object for reading and changing; a sub-object made on first use is made here.
  std::function<TfrxPersistent*(const TfrxPersistent&)> GetObj;
  // The sub-object for reading only: for one made on first use that is not made yet, a shared
  // object with the initial values, which must not be changed. Unset where GetObj makes nothing.
  std::function<const TfrxPersistent*(const TfrxPersistent&)> PeekObj;

  bool IsOrdinal() const { return Kind <= TfrxPropKind::Int64; }
  bool IsStored(const TfrxPersistent& obj) const {
    return Stored == StoredRule::Always || (Stored == StoredRule::Predicate && StoredFn(obj));
  }
  bool HasSetter() const;
  // The sub-object as it reads (PeekObj where set, else GetObj), without making it.
  const TfrxPersistent* ReadObj(const TfrxPersistent& obj) const {
    return PeekObj ? PeekObj(obj) : GetObj(obj);
  }
};

// Class flags the serializer's special cases look at; inherited by derived classes.
enum TfrxClassFlag : std::uint32_t {
  frxComponentClass = 1u << 0,    // derives from TfrxComponent: created by name, referenced by name
  frxTextObjectClass = 1u << 1,   // TfrxCustomMemoView and descendants: the Text attribute
  frxReportClass = 1u << 2,       // TfrxReport: its Name attribute is ignored on reading
  frxStringListClass = 1u << 3,   // TfrxStrings: written as one ".Text" attribute
  frxWideStringsClass = 1u << 4,  // TfrxWideStrings: read through ".Text", never written
  // Attributes that name no property are kept verbatim and written back (sub-objects whose
  // properties this program does not model, so that files lose nothing).
  frxKeepsUnknownAttributes = 1u << 5,
};

// A stored class: its name, parent, published-property table (base classes' properties first in
// declaration order), the inherited properties it keeps unpublished for subclasses to publish,
// its factory and the base of its unique names. Built once by TfrxClassBuilder; immutable after.
class TfrxClassInfo {
public:
  using Factory = std::function<std::unique_ptr<TfrxPersistent>(const TfrxClassInfo&)>;

  const QString& ClassName() const { return FClassName; }
  std::string_view ClassNameUtf8() const { return FClassNameUtf8; }
  const TfrxClassInfo* Parent() const { return FParent; }
  bool InheritsFrom(const TfrxClassInfo& other) const;
  bool HasFlag(TfrxClassFlag flag) const { return (FFlags & flag) != 0; }
  bool IsComponent() const { return HasFlag(frxComponentClass); }

  std::span<const TfrxPropInfo> Props() const { return FProps; }
  // A published property by name, ignoring ASCII case; none when absent.
  const TfrxPropInfo* FindProp(std::string_view name) const;
  // A declared but unpublished property (for subclasses to publish), by exact name.
  const TfrxPropInfo* FindHidden(std::string_view name) const;

  // The base of unique names: the class name without "Tfrx" and "View" ("Memo"), without
  // "Control" for dialog controls, or a name the class sets ("Page" for report pages).
  const QString& BaseName() const { return FBaseName; }

  bool CanCreate() const { return static_cast<bool>(FFactory); }
  // A new object of this class with the values of a new object; null when the class is abstract.
  std::unique_ptr<TfrxPersistent> Create() const;

  int SlotCount() const { return static_cast<int>(FSlotInits.size()); }
  void InitSlots(TfrxSlot* storage) const;

private:
  template <class T>
  friend class TfrxClassBuilder;
  friend class TfrxClassInfoBuilderBase;

  QString FClassName;
  std::string FClassNameUtf8;
  QString FBaseName;
  const TfrxClassInfo* FParent = nullptr;
  std::uint32_t FFlags = 0;
  std::vector<TfrxPropInfo> FProps;
  std::vector<TfrxPropInfo> FHidden;
  // Published properties by the hash of their folded name: open addressing with linear probing.
  struct IndexSlot {
    std::uint32_t Hash = 0;
    int Position = -1;  // in FProps; -1 for a free slot
  };
  std::vector<IndexSlot> FIndex;
  std::vector<std::function<void(TfrxSlot&)>> FSlotInits;
  Factory FFactory;
};

}  // namespace zarvel
