#pragma once

#include <memory>
#include <utility>

namespace zarvel {

// An owned sub-object or record that most objects leave at its initial values (a view's frame, a
// text object's highlight and display format, texts that are mostly empty): it is made on the
// first change, and until then reads as one shared object in the state a new one has. A large
// template of plain objects so pays one pointer per sub-object instead of the sub-object itself,
// and nothing about what is read or written changes.
//
// T must be default-constructible to its initial state and must not refer to its owner.
// Reading the shared object from several threads is safe; it is never changed.
template <class T>
class OnDemand {
public:
  using Object = T;

  OnDemand() = default;
  OnDemand(const OnDemand&) = delete;
  OnDemand& operator=(const OnDemand&) = delete;

  // The object as it reads: the own one, or the shared one with initial values.
  const T& Get() const { return FObject ? *FObject : Initial(); }
  // The own object, made now if there is none yet; for changes.
  T& Edit() {
    if (!FObject) FObject = std::make_unique<T>();
    return *FObject;
  }
  // Sets one field; the own object is made only for a value other than the initial one, so that
  // reading a file that states the initial value costs nothing.
  template <class F, class V>
  void Set(F T::*field, V&& value) {
    if (FObject || !(Initial().*field == value)) Edit().*field = std::forward<V>(value);
  }
  // Whether an own object was made.
  bool IsMade() const { return FObject != nullptr; }

  // The shared object in the state a new one has.
  static const T& Initial() {
    static const T initial;
    return initial;
  }

private:
  std::unique_ptr<T> FObject;
};

}  // namespace zarvel
