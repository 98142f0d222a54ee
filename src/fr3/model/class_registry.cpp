/*
 * Fills the name table inside the initializer of a function-local static, so concurrent first
 * callers wait for the complete table and later lookups just read it.
 */
#include "fr3/model/class_registry.h"

#include <cassert>

namespace zarvel {

const TfrxClassRegistry& TfrxClassRegistry::Instance() {
  static const TfrxClassRegistry* registry = [] {
    auto* r = new TfrxClassRegistry;  // lives for the process; never destroyed
    RegisterCentralClasses(*r);
    RegisterOtherClasses(*r);
    return r;
  }();
  return *registry;
}

const TfrxClassInfo* TfrxClassRegistry::Find(std::string_view name) const {
  const auto it = FByName.find(name);
  return it == FByName.end() ? nullptr : it->second;
}

const TfrxClassInfo* TfrxClassRegistry::Find(const QString& name) const {
  // Keys are UTF-8; the array must outlive the view passed on.
  const QByteArray utf8 = name.toUtf8();
  return Find(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void TfrxClassRegistry::Register(const TfrxClassInfo& info) {
  const bool inserted = FByName.emplace(std::string(info.ClassNameUtf8()), &info).second;
  assert(inserted && "class registered twice");
  if (inserted) FOrder.push_back(&info);
}

const TfrxClassInfo& TfrxClassRegistry::Add(TfrxClassInfo info) {
  // Held by pointer so that the address stays valid as FOwned grows: the name table and derived
  // classes keep it.
  FOwned.push_back(std::make_unique<TfrxClassInfo>(std::move(info)));
  Register(*FOwned.back());
  return *FOwned.back();
}

}  // namespace zarvel
