/*
 * Lets the class info fill an object's generic slots, and holds raw property data in a separate
 * string that exists only while it is not empty.
 */
#include "fr3/persistent.h"

#include "fr3/class_info.h"
#include "fr3/component.h"

namespace zarvel {

TfrxComponentRef::TfrxComponentRef(TfrxComponent* component) {
  if (component) FBox = component->ReferenceBox();
}

TfrxPersistent::TfrxPersistent(const TfrxClassInfo& classInfo) : FClassInfo(&classInfo) {
  if (const int count = classInfo.SlotCount(); count > 0) {
    FSlots = std::make_unique<TfrxSlot[]>(static_cast<std::size_t>(count));
    classInfo.InitSlots(FSlots.get());
  }
}

TfrxPersistent::~TfrxPersistent() = default;

const QString& TfrxPersistent::ClassName() const { return FClassInfo->ClassName(); }

bool TfrxPersistent::InheritsFrom(const TfrxClassInfo& classInfo) const { return FClassInfo->InheritsFrom(classInfo); }

// The returned reference may point into the own string, so it must not be used after the next
// SetKeptPropData.
const std::string& TfrxPersistent::KeptPropData() const {
  static const std::string empty;
  return FKeptPropData ? *FKeptPropData : empty;
}

void TfrxPersistent::SetKeptPropData(std::string value) {
  // An empty value frees the string, so null is the one form of "none".
  if (value.empty())
    FKeptPropData.reset();
  else
    FKeptPropData = std::make_unique<std::string>(std::move(value));
}

}  // namespace zarvel
