#pragma once

#include "fr3/model/class_info.h"
#include "fr3/model/on_demand.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace zarvel {

class TfrxComponent;

namespace frx_detail {

// What a member pointer reads: a field, or a const getter method.
template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
  using Value = V;
  static constexpr bool IsField = true;
};
template <class C, class R>
struct MemberTraits<R (C::*)() const> {
  using Value = std::remove_cvref_t<R>;
  static constexpr bool IsField = false;
};

template <class V>
concept IsRef = requires {
  typename V::Target;
}
&&std::derived_from<V, TfrxComponentRef>;
template <class V>
struct SetOf : std::false_type {};
template <class E>
struct SetOf<TfrxSet<E>> : std::true_type {
  using Element = E;
};
template <class V>
concept IsSubObject = std::derived_from<V, TfrxPersistent>;
template <class V>
concept IsOnDemandSubObject = std::same_as<V, OnDemand<typename V::Object>>;
template <class V>
concept IsSubObjectPointer = std::is_pointer_v<V> && IsSubObject<std::remove_pointer_t<V>>;

template <class T, auto Get>
decltype(auto) Read(const TfrxPersistent& o) {
  const T& obj = static_cast<const T&>(o);
  if constexpr (MemberTraits<decltype(Get)>::IsField)
    return (obj.*Get);
  else
    return (obj.*Get)();
}

template <class T, auto Get, auto Set, class V>
void Write(TfrxPersistent& o, V&& value) {
  T& obj = static_cast<T&>(o);
  if constexpr (std::is_same_v<decltype(Set), std::nullptr_t>)
    obj.*Get = std::forward<V>(value);
  else
    (obj.*Set)(std::forward<V>(value));
}

}  // namespace frx_detail

// Non-template part of the builder: table bookkeeping shared by every class.
class TfrxClassInfoBuilderBase {
public:
  TfrxClassInfoBuilderBase(const char* className, const TfrxClassInfo* parent);

  // Publishes a property declared (unpublished) by a base class, at this position; a property
  // that is already published keeps its first position.
  TfrxClassInfoBuilderBase& PublishBase(const char* name);
  // Marks the last declared property as unpublished: kept for subclasses to publish.
  void HideLast();
  // Declared default of the last ordinal property; values equal to it are not written.
  void SetDefault(std::int32_t value);
  void SetStored(StoredRule rule, std::function<bool(const TfrxPersistent&)> predicate);
  void AddFlags(std::uint32_t flags) { FInfo.FFlags |= flags; }
  void SetBaseName(const QString& name) { FInfo.FBaseName = name; }
  void SetFactory(TfrxClassInfo::Factory factory) { FInfo.FFactory = std::move(factory); }
  TfrxPropInfo& Last();

  // Adds (or redeclares in place) a published property.
  TfrxPropInfo& Declare(TfrxPropInfo prop);
  // A property kept in a slot of the object; `init` sets its value in a new object.
  TfrxPropInfo& DeclareSlot(TfrxPropInfo prop, std::function<void(TfrxSlot&)> init);
  TfrxClassInfo Finish();
  int NextSlotIndex() const { return FInfo.SlotCount(); }
  void ReplaceSlotInit(int index, std::function<void(TfrxSlot&)> init);

private:
  TfrxClassInfo FInfo;
  bool FLastHidden = false;
  std::size_t FLast = 0;
  bool FHasLast = false;
};

// Declares a stored class's published-property table in one expression, in file order:
//
//   TfrxClassBuilder<TfrxShapeView>("TfrxShapeView", TfrxView::StaticClass())
//       .Publish({"BrushStyle", "Color", "Cursor"})        // declared unpublished by a base class
//       .Prop<&TfrxShapeView::FCurve>("Curve").Default(0)  // a field, written straight
//       .Prop<&TfrxComponent::FLeft, &TfrxComponent::SetLeft>("Left")  // field read, setter write
//       .Slot<bool>("Flat").Default(false)                 // no C++ field: kept in the object
//       .Build();
//
// The kind follows from the C++ type: bool is a flag (enumeration "False", "True"), std::int32_t
// an integer, std::int64_t a 64-bit integer, char a character, char16_t a wide character, an
// enumeration declared with ZARVEL_FRX_ENUM an enumeration, TfrxSet<E> a set, double a float,
// QString a string, QVariant a variant, TfrxRef<C> a reference to a C, and a TfrxPersistent
// descendant (field or pointer getter) or an OnDemand holding one an owned sub-object. T is the C++
// class the objects are; classes kept entirely in slots use their nearest C++ ancestor.
template <class T>
class TfrxClassBuilder : private TfrxClassInfoBuilderBase {
public:
  TfrxClassBuilder(const char* className, const TfrxClassInfo* parent)
      : TfrxClassInfoBuilderBase(className, parent) {
    if constexpr (std::is_constructible_v<T, const TfrxClassInfo&>)
      SetFactory(
          [](const TfrxClassInfo& info) { return std::unique_ptr<TfrxPersistent>(new T(info)); });
  }
  TfrxClassBuilder(const char* className, const TfrxClassInfo& parent)
      : TfrxClassBuilder(className, &parent) {}

  // A published property read through `Get` (a field or a const getter) and written through `Set`
  // (a setter method), or straight into the field when `Set` is omitted and `Get` is a field.
  template <auto Get, auto Set = nullptr>
  TfrxClassBuilder& Prop(const char* name) {
    using V = typename frx_detail::MemberTraits<decltype(Get)>::Value;
    constexpr bool writable = !std::is_same_v<decltype(Set), std::nullptr_t> ||
                              frx_detail::MemberTraits<decltype(Get)>::IsField;
    TfrxPropInfo prop;
    prop.Name = name;
    Bind<V, writable>(
        prop, [](const TfrxPersistent& o) -> decltype(auto) { return frx_detail::Read<T, Get>(o); },
        [](TfrxPersistent& o, auto&& v) {
          frx_detail::Write<T, Get, Set>(o, std::forward<decltype(v)>(v));
        });
    Declare(std::move(prop));
    return *this;
  }

  // A published property with no C++ field: its value lives in a slot of every object of the
  // class. Sub-object slots (`V` a TfrxPersistent descendant with StaticClass()) own a new object.
  template <class V>
  TfrxClassBuilder& Slot(const char* name) {
    TfrxPropInfo prop;
    prop.Name = name;
    const int index = NextSlotIndex();
    prop.SlotIndex = index;
    std::function<void(TfrxSlot&)> init;
    if constexpr (frx_detail::IsSubObject<V>) {
      prop.Kind = TfrxPropKind::SubObject;
      prop.PropClass = &V::StaticClass;
      prop.GetObj = [index](const TfrxPersistent& o) {
        return std::get<std::unique_ptr<TfrxPersistent>>(o.Slot(index)).get();
      };
      init = [](TfrxSlot& s) { s = V::StaticClass().Create(); };
    } else if constexpr (frx_detail::IsRef<V>) {
      prop.Kind = TfrxPropKind::Reference;
      prop.PropClass = &V::Target::StaticClass;
      prop.GetRef = [index](const TfrxPersistent& o) {
        return std::get<TfrxComponentRef>(o.Slot(index)).Get();
      };
      prop.SetRef = [index](TfrxPersistent& o, TfrxComponent* c) {
        o.Slot(index) = TfrxComponentRef(c);
      };
      init = [](TfrxSlot& s) { s = TfrxComponentRef(); };
    } else if constexpr (std::is_same_v<V, double>) {
      prop.Kind = TfrxPropKind::Float;
      prop.GetFloat = [index](const TfrxPersistent& o) { return std::get<double>(o.Slot(index)); };
      prop.SetFloat = [index](TfrxPersistent& o, double v) { o.Slot(index) = v; };
      init = [](TfrxSlot& s) { s = 0.0; };
    } else if constexpr (std::is_same_v<V, QString>) {
      prop.Kind = TfrxPropKind::String;
      prop.GetStr = [index](const TfrxPersistent& o) { return std::get<QString>(o.Slot(index)); };
      prop.SetStr = [index](TfrxPersistent& o, const QString& v) { o.Slot(index) = v; };
      init = [](TfrxSlot& s) { s = QString(); };
    } else if constexpr (std::is_same_v<V, QVariant>) {
      prop.Kind = TfrxPropKind::Variant;
      prop.GetVar = [index](const TfrxPersistent& o) { return std::get<QVariant>(o.Slot(index)); };
      prop.SetVar = [index](TfrxPersistent& o, const QVariant& v) { o.Slot(index) = v; };
      init = [](TfrxSlot& s) { s = QVariant(); };
    } else {
      SetOrdinalKind<V>(prop);
      prop.GetOrd = [index](const TfrxPersistent& o) {
        return std::get<std::int64_t>(o.Slot(index));
      };
      prop.SetOrd = [index](TfrxPersistent& o, std::int64_t v) { o.Slot(index) = v; };
      init = [](TfrxSlot& s) { s = std::int64_t{0}; };
    }
    DeclareSlot(std::move(prop), std::move(init));
    return *this;
  }

  // Publishes a property that a base class declared unpublished.
  TfrxClassBuilder& Publish(const char* name) {
    PublishBase(name);
    return *this;
  }
  // Publishes several base properties in the given order.
  TfrxClassBuilder& Publish(std::initializer_list<const char*> names) {
    for (const char* n : names) PublishBase(n);
    return *this;
  }

  // Modifiers of the last declared or published property.
  template <class V>
  TfrxClassBuilder& Default(V value) {
    SetDefault(static_cast<std::int32_t>(value));
    if (Last().SlotIndex >= 0) SetInitial(value);
    return *this;
  }
  // The value of the last slot property in a new object, without declaring a default.
  template <class V>
  TfrxClassBuilder& Initial(V value) {
    SetInitial(value);
    return *this;
  }
  TfrxClassBuilder& Never() {
    SetStored(StoredRule::Never, {});
    return *this;
  }
  // Stored only while `pred(object)` holds (a flag field or any condition of the object).
  template <class F>
  TfrxClassBuilder& StoredIf(F pred) {
    SetStored(StoredRule::Predicate,
              [pred](const TfrxPersistent& o) { return pred(static_cast<const T&>(o)); });
    return *this;
  }
  // Stored only while the float or string value differs from `value` ("GapX when not 2").
  TfrxClassBuilder& StoredUnless(double value) {
    auto get = Last().GetFloat;
    SetStored(StoredRule::Predicate,
              [get, value](const TfrxPersistent& o) { return get(o) != value; });
    return *this;
  }
  TfrxClassBuilder& StoredUnless(const QString& value) {
    auto get = Last().GetStr;
    SetStored(StoredRule::Predicate,
              [get, value](const TfrxPersistent& o) { return get(o) != value; });
    return *this;
  }
  // Keeps the last property for subclasses to publish.
  TfrxClassBuilder& Hidden() {
    HideLast();
    return *this;
  }

  TfrxClassBuilder& Flags(std::uint32_t flags) {
    AddFlags(flags);
    return *this;
  }
  TfrxClassBuilder& BaseName(const char* name) {
    SetBaseName(QString::fromLatin1(name));
    return *this;
  }
  // No factory: the class is only a base (never the case for classes named in templates).
  TfrxClassBuilder& Abstract() {
    SetFactory({});
    return *this;
  }

  TfrxClassInfo Build() { return Finish(); }

private:
  template <class V>
  static void SetOrdinalKind(TfrxPropInfo& prop) {
    if constexpr (std::is_same_v<V, bool>) {
      prop.Kind = TfrxPropKind::Enumeration;
      prop.EnumType = &frxBooleanType();
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
      prop.Kind = TfrxPropKind::Integer;
    } else if constexpr (std::is_same_v<V, std::int64_t>) {
      prop.Kind = TfrxPropKind::Int64;
    } else if constexpr (std::is_same_v<V, char>) {
      prop.Kind = TfrxPropKind::Char;
    } else if constexpr (std::is_same_v<V, char16_t>) {
      prop.Kind = TfrxPropKind::WChar;
    } else if constexpr (TfrxEnumeration<V>) {
      prop.Kind = TfrxPropKind::Enumeration;
      prop.EnumType = &TfrxEnumTraits<V>::Type();
    } else if constexpr (frx_detail::SetOf<V>::value) {
      prop.Kind = TfrxPropKind::Set;
      prop.EnumType = &TfrxEnumTraits<typename frx_detail::SetOf<V>::Element>::Type();
    } else {
      static_assert(sizeof(V) == 0, "no property kind for this C++ type");
    }
  }

  template <class V>
  static std::int64_t ToOrd(const V& v) {
    if constexpr (frx_detail::SetOf<V>::value)
      return static_cast<std::int64_t>(v.Mask());
    else
      return static_cast<std::int64_t>(v);
  }
  template <class V>
  static V FromOrd(std::int64_t n) {
    if constexpr (std::is_same_v<V, bool>)
      return n != 0;
    else if constexpr (frx_detail::SetOf<V>::value)
      return V::FromMask(static_cast<std::uint32_t>(n));
    else
      return static_cast<V>(n);
  }

  template <class V, bool Writable, class R, class W>
  void Bind(TfrxPropInfo& prop, R read, W write) {
    if constexpr (frx_detail::IsSubObject<V>) {
      prop.Kind = TfrxPropKind::SubObject;
      prop.PropClass = &V::StaticClass;
      prop.GetObj = [read](const TfrxPersistent& o) {
        return const_cast<TfrxPersistent*>(static_cast<const TfrxPersistent*>(&read(o)));
      };
    } else if constexpr (frx_detail::IsOnDemandSubObject<V>) {
      // Reading makes nothing; GetObj is for changes (as when a file sets the sub-object).
      prop.Kind = TfrxPropKind::SubObject;
      prop.PropClass = &V::Object::StaticClass;
      prop.GetObj = [read](const TfrxPersistent& o) -> TfrxPersistent* {
        return &const_cast<V&>(read(o)).Edit();
      };
      prop.PeekObj = [read](const TfrxPersistent& o) -> const TfrxPersistent* {
        return &read(o).Get();
      };
    } else if constexpr (frx_detail::IsSubObjectPointer<V>) {
      prop.Kind = TfrxPropKind::SubObject;
      prop.PropClass = &std::remove_pointer_t<V>::StaticClass;
      prop.GetObj = [read](const TfrxPersistent& o) {
        return static_cast<TfrxPersistent*>(read(o));
      };
    } else if constexpr (frx_detail::IsRef<V>) {
      using C = typename V::Target;
      prop.Kind = TfrxPropKind::Reference;
      prop.PropClass = &C::StaticClass;
      prop.GetRef = [read](const TfrxPersistent& o) -> TfrxComponent* { return read(o).Get(); };
      if constexpr (Writable)
        prop.SetRef = [write](TfrxPersistent& o, TfrxComponent* c) {
          write(o, static_cast<C*>(c));
        };
    } else if constexpr (std::is_same_v<V, double>) {
      prop.Kind = TfrxPropKind::Float;
      prop.GetFloat = [read](const TfrxPersistent& o) { return static_cast<double>(read(o)); };
      if constexpr (Writable) prop.SetFloat = [write](TfrxPersistent& o, double v) { write(o, v); };
    } else if constexpr (std::is_same_v<V, QString>) {
      prop.Kind = TfrxPropKind::String;
      prop.GetStr = [read](const TfrxPersistent& o) { return QString(read(o)); };
      if constexpr (Writable)
        prop.SetStr = [write](TfrxPersistent& o, const QString& v) { write(o, v); };
    } else if constexpr (std::is_same_v<V, QVariant>) {
      prop.Kind = TfrxPropKind::Variant;
      prop.GetVar = [read](const TfrxPersistent& o) { return QVariant(read(o)); };
      if constexpr (Writable)
        prop.SetVar = [write](TfrxPersistent& o, const QVariant& v) { write(o, v); };
    } else {
      SetOrdinalKind<V>(prop);
      prop.GetOrd = [read](const TfrxPersistent& o) { return ToOrd<V>(read(o)); };
      if constexpr (Writable)
        prop.SetOrd = [write](TfrxPersistent& o, std::int64_t n) { write(o, FromOrd<V>(n)); };
    }
  }

  template <class V>
  void SetInitial(V value) {
    TfrxPropInfo& prop = Last();
    if (prop.SlotIndex < 0) return;
    if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) {
      const double v = value;
      ReplaceSlotInit(prop.SlotIndex, [v](TfrxSlot& s) { s = v; });
    } else if constexpr (std::is_convertible_v<V, QString> && !std::is_arithmetic_v<V>) {
      const QString v(value);
      ReplaceSlotInit(prop.SlotIndex, [v](TfrxSlot& s) { s = v; });
    } else {
      const std::int64_t v = ToOrd<V>(value);
      ReplaceSlotInit(prop.SlotIndex, [v](TfrxSlot& s) { s = v; });
    }
  }
};

}  // namespace zarvel
