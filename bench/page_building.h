// What the benchmarks of prepared pages share: a page count chosen by an environment variable, an
// engine that only answers the store's questions, and objects created by class name.
#pragma once

#include "fp3/engine.h"
#include "fr3/model/class_registry.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <string_view>

namespace zarvel::bench {

// The page count in `variable`, or `fallback` when it is unset or not a positive number.
inline int PageCountFromEnvironment(const char* variable, int fallback) {
  bool ok = false;
  const int pages = qEnvironmentVariableIntValue(variable, &ok);
  return ok && pages > 0 ? pages : fallback;
}

// An engine in its single, final pass, whose current position the benchmark sets.
class StillEngine : public TfrxCustomEngine {
public:
  bool Running() const override { return true; }
  bool DoublePass() const override { return false; }
  bool FinalPass() const override { return true; }
  double CurY() const override { return Y; }
  int TotalPages() const override { return 0; }
  double Y = 0;
};

// A new object of the registered class `className`, named `name`, owned by `parent`.
inline TfrxComponent* Create(const char* className, TfrxComponent& parent, const QString& name) {
  auto made = TfrxClassRegistry::Instance().Find(std::string_view(className))->Create();
  auto* component =
      parent.Add(std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(made.release())));
  component->SetName(name);
  return component;
}

}  // namespace zarvel::bench
