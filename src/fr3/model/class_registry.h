#pragma once

#include "fr3/model/class_info.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvel {

// The process-wide class registry: exact class names to class infos (and so to factories).
// Reading a template creates objects only through it. Filled once, on first use, with every
// stored class; read-only afterwards, so concurrent readers need no lock.
class TfrxClassRegistry {
public:
  static const TfrxClassRegistry& Instance();

  // A class by its exact registered name, or none.
  const TfrxClassInfo* Find(std::string_view name) const;
  const TfrxClassInfo* Find(const QString& name) const;
  const TfrxClassInfo* Find(const char* name) const { return Find(std::string_view(name)); }
  // Every registered class in registration order.
  const std::vector<const TfrxClassInfo*>& Classes() const { return FOrder; }

  // Registers a class whose info lives elsewhere for the whole process (a StaticClass()).
  void Register(const TfrxClassInfo& info);
  // Registers a class whose info the registry keeps; returns it (for use as a parent).
  const TfrxClassInfo& Add(TfrxClassInfo info);

private:
  TfrxClassRegistry() = default;

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, const TfrxClassInfo*, NameHash, std::equal_to<>> FByName;
  std::vector<const TfrxClassInfo*> FOrder;
  std::vector<std::unique_ptr<TfrxClassInfo>> FOwned;
};

// Registration lists, called once by TfrxClassRegistry::Instance(), in this order.
void RegisterCentralClasses(TfrxClassRegistry& registry);
void RegisterOtherClasses(TfrxClassRegistry& registry);

}  // namespace zarvel
