/*
 * Builds the property table of a stored class and answers lookups in it. The builder base starts
 * from a copy of the parent's tables, and each declaring, publishing or hiding call edits that
 * copy and remembers which entry it touched, so that modifiers such as SetDefault act on that
 * entry. Finish derives the base name and builds the hash index last, because the index stores
 * positions in the property table. FindProp relies on that index, while Create and InitSlots use
 * the factory and slot initializers gathered along the way.
 */
#include "fr3/model/class_info.h"
#include "base/ascii_text.h"
#include "fr3/model/class_builder.h"

#include <algorithm>
#include <cassert>

namespace zarvel {

namespace {

// FNV-1a over the ASCII-lower-cased name: property lookups compare hashes first.
std::uint32_t FoldedNameHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // Folding must agree with the case-insensitive comparison in FindProp: "Left" and "LEFT" have
    // to give the same hash, or the lookup would stop at a free slot.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return h;
}

}  // namespace

bool TfrxPropInfo::HasSetter() const {
  switch (Kind) {
    case TfrxPropKind::Float: return static_cast<bool>(SetFloat);
    case TfrxPropKind::String: return static_cast<bool>(SetStr);
    case TfrxPropKind::Variant: return static_cast<bool>(SetVar);
    case TfrxPropKind::Reference: return static_cast<bool>(SetRef);
    // A sub-object is changed in place through GetObj and is never replaced, so it has no setter.
    case TfrxPropKind::SubObject: return false;
    default: return static_cast<bool>(SetOrd);
  }
}

bool TfrxClassInfo::InheritsFrom(const TfrxClassInfo& other) const {
  // Classes are compared by address, starting with this one, so a class inherits from itself.
  for (const TfrxClassInfo* c = this; c; c = c->FParent)
    if (c == &other) return true;
  return false;
}

const TfrxPropInfo* TfrxClassInfo::FindProp(std::string_view name) const {
  // Without an index the mask below would wrap around to a huge value.
  if (FIndex.empty()) return nullptr;
  const std::uint32_t hash = FoldedNameHash(name);
  const std::size_t mask = FIndex.size() - 1;
  // The loop has no bound of its own; it ends because Finish leaves at least one slot free.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const IndexSlot& slot = FIndex[i];
    if (slot.Position < 0) return nullptr;
    if (slot.Hash != hash) continue;
    const TfrxPropInfo& prop = FProps[static_cast<std::size_t>(slot.Position)];
    if (EqualsAsciiIgnoringCase(prop.Name, name)) return &prop;
  }
}

const TfrxPropInfo* TfrxClassInfo::FindHidden(std::string_view name) const {
  for (const TfrxPropInfo& p : FHidden)
    if (p.Name == name) return &p;
  return nullptr;
}

std::unique_ptr<TfrxPersistent> TfrxClassInfo::Create() const {
  return FFactory ? FFactory(*this) : nullptr;
}

// The storage must hold at least SlotCount() slots; position i here is the SlotIndex of the
// properties.
void TfrxClassInfo::InitSlots(TfrxSlot* storage) const {
  for (std::size_t i = 0; i < FSlotInits.size(); ++i) FSlotInits[i](storage[i]);
}

TfrxClassInfoBuilderBase::TfrxClassInfoBuilderBase(const char* className,
                                                   const TfrxClassInfo* parent) {
  FInfo.FClassName = QString::fromLatin1(className);
  FInfo.FClassNameUtf8 = className;
  FInfo.FParent = parent;
  // Copying the slot initializers keeps inherited slot indexes valid: after a parent with 3 slots,
  // the first new slot gets index 3. The factory and base name are not inherited.
  if (parent) {
    FInfo.FFlags = parent->FFlags;
    FInfo.FProps = parent->FProps;
    FInfo.FHidden = parent->FHidden;
    FInfo.FSlotInits = parent->FSlotInits;
  }
}

TfrxPropInfo& TfrxClassInfoBuilderBase::Declare(TfrxPropInfo prop) {
  FLastHidden = false;
  FHasLast = true;
  // A redeclared property keeps the position it was first published at.
  for (std::size_t i = 0; i < FInfo.FProps.size(); ++i)
    if (FInfo.FProps[i].Name == prop.Name) {
      FInfo.FProps[i] = std::move(prop);
      FLast = i;
      return FInfo.FProps[i];
    }
  // Declaring a name that was hidden drops the hidden entry, so the name is not in both tables.
  std::erase_if(FInfo.FHidden, [&](const TfrxPropInfo& p) { return p.Name == prop.Name; });
  FInfo.FProps.push_back(std::move(prop));
  FLast = FInfo.FProps.size() - 1;
  return FInfo.FProps.back();
}

TfrxPropInfo& TfrxClassInfoBuilderBase::DeclareSlot(TfrxPropInfo prop,
                                                    std::function<void(TfrxSlot&)> init) {
  // The index was taken from NextSlotIndex before this call, so the initializer must be appended
  // at exactly that position. Redeclaring an inherited slot property also adds a slot; the old one
  // stays, and no other index shifts.
  assert(prop.SlotIndex == FInfo.SlotCount());
  FInfo.FSlotInits.push_back(std::move(init));
  return Declare(std::move(prop));
}

void TfrxClassInfoBuilderBase::ReplaceSlotInit(int index, std::function<void(TfrxSlot&)> init) {
  FInfo.FSlotInits[static_cast<std::size_t>(index)] = std::move(init);
}

TfrxClassInfoBuilderBase& TfrxClassInfoBuilderBase::PublishBase(const char* name) {
  for (std::size_t i = 0; i < FInfo.FProps.size(); ++i)
    if (FInfo.FProps[i].Name == name) {
      // Already published: the entry is only selected, so that following modifiers change it.
      FLast = i;
      FLastHidden = false;
      FHasLast = true;
      return *this;
    }
  const auto it = std::find_if(FInfo.FHidden.begin(), FInfo.FHidden.end(),
                               [&](const TfrxPropInfo& p) { return p.Name == name; });
  assert(it != FInfo.FHidden.end() && "published property is not declared by a base class");
  if (it == FInfo.FHidden.end()) return *this;
  TfrxPropInfo prop = std::move(*it);
  FInfo.FHidden.erase(it);
  FInfo.FProps.push_back(std::move(prop));
  FLast = FInfo.FProps.size() - 1;
  FLastHidden = false;
  FHasLast = true;
  return *this;
}

TfrxPropInfo& TfrxClassInfoBuilderBase::Last() {
  assert(FHasLast);
  // The reference is good only until the next call that adds, hides or publishes a property, as
  // these may move the entries.
  return FLastHidden ? FInfo.FHidden[FLast] : FInfo.FProps[FLast];
}

void TfrxClassInfoBuilderBase::HideLast() {
  assert(FHasLast && !FLastHidden);
  FInfo.FHidden.push_back(std::move(FInfo.FProps[FLast]));
  FInfo.FProps.erase(FInfo.FProps.begin() + static_cast<std::ptrdiff_t>(FLast));
  // The entry now sits at the end of the hidden table, and modifiers called after hiding must
  // still reach it.
  FLast = FInfo.FHidden.size() - 1;
  FLastHidden = true;
}

void TfrxClassInfoBuilderBase::SetDefault(std::int32_t value) {
  TfrxPropInfo& prop = Last();
  prop.HasDefault = true;
  prop.Default = value;
}

void TfrxClassInfoBuilderBase::SetStored(StoredRule rule,
                                         std::function<bool(const TfrxPersistent&)> predicate) {
  TfrxPropInfo& prop = Last();
  prop.Stored = rule;
  prop.StoredFn = std::move(predicate);
}

TfrxClassInfo TfrxClassInfoBuilderBase::Finish() {
  if (FInfo.FBaseName.isEmpty()) {
    // The class name without "Tfrx" (or "T") and without "View", or "Control" for dialog controls.
    QString base = FInfo.FClassName;
    if (base.startsWith(QLatin1StringView("Tfrx")))
      base.remove(0, 4);
    else if (base.startsWith(u'T'))
      base.remove(0, 1);
    const bool control = FInfo.FParent && base.endsWith(QLatin1StringView("Control"));
    const QLatin1StringView cut =
        control ? QLatin1StringView("Control") : QLatin1StringView("View");
    const qsizetype at = base.indexOf(cut);
    // "TfrxMemoView" becomes "MemoView", then "Memo". The size check keeps a name that is nothing
    // but the suffix: "TfrxView" gives "View", not an empty base.
    if (at >= 0 && base.size() > cut.size()) base.remove(at, cut.size());
    FInfo.FBaseName = base;
  }
  // At most half full, so that a probe meets a free slot soon; a name missed ends there.
  std::size_t size = 2;
  while (size < 2 * FInfo.FProps.size()) size *= 2;
  // The size is a power of two, so masking replaces a modulo: 5 properties give 16 slots, and none
  // still gives 2 free ones.
  FInfo.FIndex.assign(size, {});
  for (std::size_t p = 0; p < FInfo.FProps.size(); ++p) {
    const std::uint32_t hash = FoldedNameHash(FInfo.FProps[p].Name);
    std::size_t i = hash & (size - 1);
    while (FInfo.FIndex[i].Position >= 0) i = (i + 1) & (size - 1);
    FInfo.FIndex[i] = {hash, static_cast<int>(p)};
  }
  // This empties the builder, so it can finish only once. Index entries hold positions, not
  // pointers, and survive the move.
  return std::move(FInfo);
}

}  // namespace zarvel
