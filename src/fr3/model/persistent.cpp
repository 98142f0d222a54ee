/*
 * Gives each object the property slots its class info asks for, and makes the store for kept raw
 * data on the first write, with shared empty values read until then.
 */
#include "fr3/model/persistent.h"

#include "fr3/model/class_info.h"
#include "fr3/model/component.h"

namespace zarvel {

TfrxComponentRef::TfrxComponentRef(TfrxComponent* component) {
  if (component) FBox = component->ReferenceBox();
}

TfrxPersistent::TfrxPersistent(const TfrxClassInfo& classInfo) : FClassInfo(&classInfo) {
  // Without slots FSlots stays null, so Slot() must not be called on such an object.
  if (const int count = classInfo.SlotCount(); count > 0) {
    FSlots = std::make_unique<TfrxSlot[]>(static_cast<std::size_t>(count));
    classInfo.InitSlots(FSlots.get());
  }
}

TfrxPersistent::~TfrxPersistent() = default;

const QString& TfrxPersistent::ClassName() const { return FClassInfo->ClassName(); }

bool TfrxPersistent::InheritsFrom(const TfrxClassInfo& classInfo) const {
  return FClassInfo->InheritsFrom(classInfo);
}

TfrxPersistent::Kept& TfrxPersistent::EnsureKept() {
  if (!FKept) FKept = std::make_unique<Kept>();
  return *FKept;
}

const std::string& TfrxPersistent::KeptPropData() const {
  static const std::string empty;
  return FKept ? FKept->PropData : empty;
}

void TfrxPersistent::SetKeptPropData(std::string value) {
  // Clearing what was never set must not allocate; an existing store is overwritten and its
  // attributes stay.
  if (value.empty() && !FKept) return;
  EnsureKept().PropData = std::move(value);
}

const TfrxPersistent::KeptAttributeList& TfrxPersistent::KeptAttributes() const {
  static const KeptAttributeList empty;
  return FKept ? FKept->Attributes : empty;
}

void TfrxPersistent::KeepAttribute(std::string_view name, std::string_view value) {
  KeptAttributeList& list = EnsureKept().Attributes;
  // Replacing in place keeps the reading order: a=1, b=2, a=3 ends as a=3, b=2.
  for (auto& [n, v] : list)
    if (n == name) {
      v = value;
      return;
    }
  list.emplace_back(name, value);
}

}  // namespace zarvel
