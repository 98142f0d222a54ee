#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarvel {

// An enumeration type of the property model: its identifiers in ordinal order (from 0). The same
// type serves as the element list of a set type, element n being bit n of the set's mask.
class TfrxEnumType {
public:
  // `identifiers` is a comma-separated list ("haLeft, haRight"); blanks around names are dropped.
  TfrxEnumType(const char* name, const char* identifiers);
  TfrxEnumType(const TfrxEnumType&) = delete;
  TfrxEnumType& operator=(const TfrxEnumType&) = delete;

  const char* Name() const { return FName; }
  int Count() const { return static_cast<int>(FIdentifiers.size()); }
  // The identifier of an ordinal in 0..Count()-1.
  std::string_view Identifier(int ordinal) const {
    return FIdentifiers[static_cast<std::size_t>(ordinal)];
  }
  // Ordinal of an identifier compared ignoring ASCII case, or -1.
  int Find(std::string_view identifier) const;
  bool IsValid(std::int64_t ordinal) const { return ordinal >= 0 && ordinal < Count(); }
  // Mask of all elements when used as a set's element list.
  std::uint32_t FullMask() const;

private:
  const char* FName;
  std::vector<std::string_view> FIdentifiers;
};

// The flags' enumeration: "False", "True".
const TfrxEnumType& frxBooleanType();

// Maps a C++ enumeration to its enumeration type; specialised by ZARVEL_FRX_ENUM.
template <class E>
struct TfrxEnumTraits;

template <class E>
concept TfrxEnumeration = requires {
  TfrxEnumTraits<E>::Type();
};

// A set of up to 32 elements of an enumeration, kept as its bit mask.
template <TfrxEnumeration E>
class TfrxSet {
public:
  constexpr TfrxSet() = default;
  constexpr TfrxSet(std::initializer_list<E> elements) {
    for (E e : elements) Include(e);
  }
  static constexpr TfrxSet FromMask(std::uint32_t mask) {
    TfrxSet s;
    s.FMask = mask;
    return s;
  }
  constexpr std::uint32_t Mask() const { return FMask; }
  constexpr bool Contains(E e) const { return (FMask >> static_cast<unsigned>(e)) & 1u; }
  constexpr bool Empty() const { return FMask == 0; }
  constexpr void Include(E e) { FMask |= 1u << static_cast<unsigned>(e); }
  constexpr void Exclude(E e) { FMask &= ~(1u << static_cast<unsigned>(e)); }
  friend constexpr bool operator==(TfrxSet, TfrxSet) = default;

private:
  std::uint32_t FMask = 0;
};

}  // namespace zarvel

// Declares a scoped enumeration of the property model and its identifier list in one step, so
// the identifiers written to files can never drift from the enumerators. Use inside namespace
// zarvel.
#define ZARVEL_FRX_ENUM(TypeName, ...)                         \
  enum class TypeName : int { __VA_ARGS__ };                   \
  template <>                                                  \
  struct TfrxEnumTraits<TypeName> {                            \
    static const TfrxEnumType& Type() {                        \
      static const TfrxEnumType type(#TypeName, #__VA_ARGS__); \
      return type;                                             \
    }                                                          \
  };
