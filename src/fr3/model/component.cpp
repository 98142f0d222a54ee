/*
 * Keeps trees of named components consistent while they are built, renamed, moved and destroyed.
 * Parents hold raw pointers to the children they own, and a root of a report class also holds a
 * name index, which the other members reach by climbing the parent links. Changes that touch names
 * consult that index before altering the tree, so a clash throws while the old state is intact.
 * Font changes travel the other way, from a parent down to the children that take its font.
 */
#include "fr3/model/component.h"

#include "base/exception.h"
#include "fr3/classes/report.h"
#include "fr3/model/class_builder.h"
#include "fr3/model/component_name_index.h"

#include <QSet>

#include <algorithm>
#include <cassert>

namespace zarvel {

namespace {

// Letters are judged by Unicode, not just ASCII. For example "_1" passes and "1a" does not.
bool IsIdentifier(const QString& name) {
  if (name.isEmpty()) return false;
  const QChar first = name.front();
  if (!first.isLetter() && first != u'_') return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

[[noreturn]] void ThrowDuplicate(const QString& name) {
  throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
}

}  // namespace

const TfrxClassInfo& TfrxComponent::StaticClass() {
  using T = TfrxComponent;
  // Font is stored only while FParentFont is false; otherwise it is a copy of the parent's font
  // and can be taken from there again.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxComponent", nullptr)
                                        .Flags(frxComponentClass)
                                        .Prop<&T::Name, &T::SetName>("Name")
                                        .Never()
                                        .Prop<&T::FTag>("Tag")
                                        .Default(0)
                                        .Prop<&T::FLeft, &T::SetLeft>("Left")
                                        .Hidden()
                                        .Prop<&T::FTop, &T::SetTop>("Top")
                                        .Hidden()
                                        .Prop<&T::FWidth, &T::SetWidth>("Width")
                                        .Hidden()
                                        .Prop<&T::FHeight, &T::SetHeight>("Height")
                                        .Hidden()
                                        .Prop<&T::FFont>("Font")
                                        .StoredIf([](const T& c) { return !c.FParentFont; })
                                        .Hidden()
                                        .Prop<&T::FParentFont, &T::SetParentFont>("ParentFont")
                                        .Default(true)
                                        .Hidden()
                                        .Prop<&T::FVisible>("Visible")
                                        .Default(true)
                                        .Hidden()
                                        .Build();
  return info;
}

TfrxComponent::TfrxComponent(const TfrxClassInfo& info) : TfrxPersistent(info) {
  FFont.SetOwnerComponent(this);
  if (info.HasFlag(frxReportClass)) FNameIndex = std::make_unique<ComponentNameIndex>();
}

TfrxComponent::~TfrxComponent() {
  // Holders of the box may outlive this object; they then read null through it instead of a
  // dangling pointer.
  if (FReferenceBox) *FReferenceBox = nullptr;
  // Must precede the loop below: taking the names out of the index walks the subtree, which has to
  // be whole still.
  DetachFromParent();
  // The subtree goes leaves first (the last child's deepest descendant each time), so no
  // destructor below this one has children left to destroy and the call stack does not grow with
  // nesting.
  TfrxComponent* c = this;
  for (;;) {
    while (!c->FObjects.empty()) c = c->FObjects.back();
    if (c == this) break;
    TfrxComponent* parent = c->FParent;
    parent->FObjects.pop_back();
    // With no parent set, the child's own destructor skips the index and the sibling list, from
    // which it was just popped.
    c->FParent = nullptr;
    delete c;
    c = parent;
  }
}

const std::shared_ptr<TfrxComponent*>& TfrxComponent::ReferenceBox() {
  if (!FReferenceBox) FReferenceBox = std::make_shared<TfrxComponent*>(this);
  return FReferenceBox;
}

ComponentNameIndex* TfrxComponent::NameIndex() const {
  const TfrxComponent* c = this;
  while (c->FParent) c = c->FParent;
  return c->FNameIndex.get();
}

TfrxComponent* TfrxComponent::Root() {
  TfrxComponent* c = this;
  while (c->FParent) c = c->FParent;
  return c;
}

TfrxReport* TfrxComponent::Report() const {
  TfrxComponent* root = const_cast<TfrxComponent*>(this)->Root();
  return root->ClassInfo().HasFlag(frxReportClass) ? static_cast<TfrxReport*>(root) : nullptr;
}

void TfrxComponent::SetName(const QString& name) {
  if (name == FName) return;
  if (!name.isEmpty() && !IsIdentifier(name))
    throw Exception(QStringLiteral("'%1' is not a valid component name").arg(name));
  // A root's own name is not entered in its index, so renaming a report makes no duplicate check.
  ComponentNameIndex* index = FParent ? NameIndex() : nullptr;
  if (index && !name.isEmpty() && index->TryInsert(name, this)) ThrowDuplicate(name);
  // Entered under the new name (when it differs in more than case); the old entry goes.
  if (index && name.compare(FName, Qt::CaseInsensitive) != 0) index->Remove(this);
  // Assigned last because Remove hashes the name still held here. Going from "Memo1" to "memo1",
  // TryInsert meets the object's own entry and Remove is skipped, so that single entry stays
  // valid.
  FName = name;
}

void TfrxComponent::DetachFromParent() {
  if (!FParent) return;
  // The index is found by climbing FParent, so this has to happen before the link is cut.
  if (ComponentNameIndex* index = NameIndex()) index->RemoveTree(this);
  RemoveFromSiblings();
  FParent = nullptr;
}

void TfrxComponent::RemoveFromSiblings() {
  // Searched from the end: children are mostly removed last first (ClearObjects).
  auto& siblings = FParent->FObjects;
  // The base of a reverse iterator lies one past the element found: for B in [A, B, C] it points
  // at C, and one less is B. The component must be in the list.
  siblings.erase(std::find(siblings.rbegin(), siblings.rend(), this).base() - 1);
}

void TfrxComponent::SetParent(TfrxComponent* parent) {
  if (parent == FParent) return;
  for (const TfrxComponent* p = parent; p; p = p->FParent)
    if (p == this) throw Exception(QStringLiteral("A component cannot be placed inside itself"));
  // Both indexes are looked up before any link changes, since afterwards the climb would end at a
  // different root.
  ComponentNameIndex* oldIndex = FParent ? NameIndex() : nullptr;
  ComponentNameIndex* newIndex = parent ? parent->NameIndex() : nullptr;
  // A move within one report skips the check, as each name would find its own entry there.
  if (newIndex && newIndex != oldIndex) {
    const auto check = [newIndex](const TfrxComponent* c) {
      if (!c->FName.isEmpty() && newIndex->Find(c->FName)) ThrowDuplicate(c->FName);
    };
    check(this);
    ForEachDescendant(check);
  }
  if (FParent) {
    RemoveFromSiblings();
    if (oldIndex && oldIndex != newIndex) oldIndex->RemoveTree(this);
  }
  FParent = parent;
  if (!parent) return;
  parent->FObjects.push_back(this);
  if (newIndex && newIndex != oldIndex) newIndex->InsertTree(this);
  // The new parent may have a different font, so a component that follows its parent copies it
  // again.
  if (FParentFont) SetParentFont(true);
}

void TfrxComponent::AdoptChild(std::unique_ptr<TfrxComponent> child) {
  assert(!child->FParent && "a component with a parent is owned by it already");
  child->SetParent(this);
  // Released only after SetParent has succeeded; if it throws, the unique_ptr still owns the child
  // and destroys it.
  child.release();
}

// Each child's destructor takes it out of FObjects, which is what ends the loop.
void TfrxComponent::ClearObjects() {
  while (!FObjects.empty()) delete FObjects.back();
}

void TfrxComponent::DropNameIndex() { FNameIndex.reset(); }

void TfrxComponent::ReserveNames(std::size_t count) {
  if (ComponentNameIndex* index = NameIndex()) index->Reserve(count);
}

void TfrxComponent::PrefetchNameLookup(std::string_view name) const {
  if (const ComponentNameIndex* index = NameIndex()) index->Prefetch(name);
}

TfrxComponent* TfrxComponent::FindObject(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  if (ComponentNameIndex* index = NameIndex()) {
    TfrxComponent* found = index->Find(name);
    // The index covers the whole report, so the match counts only if this component is among its
    // ancestors. Starting at the parent keeps a component from finding itself.
    for (const TfrxComponent* p = found ? found->FParent : nullptr; p; p = p->FParent)
      if (p == this) return found;
    return nullptr;
  }
  TfrxComponent* result = nullptr;
  ForEachDescendant([&](TfrxComponent* c) {
    if (!result && c->FName.compare(name, Qt::CaseInsensitive) == 0) result = c;
  });
  return result;
}

// Counting restarts from 1 on each call, so gaps are filled: with base "Memo" and Memo1 and memo3
// in use, the result is Memo2. Nothing is reserved; the name stays free until SetName takes it.
QString TfrxComponent::UniqueName() const {
  const QString& base = ClassInfo().BaseName();
  ComponentNameIndex* index = NameIndex();
  QSet<QString> used;
  if (!index) {
    const TfrxComponent* root = const_cast<TfrxComponent*>(this)->Root();
    used.insert(root->FName.toCaseFolded());
    root->ForEachDescendant([&](TfrxComponent* c) { used.insert(c->FName.toCaseFolded()); });
  }
  for (int i = 1;; ++i) {
    const QString candidate = base + QString::number(i);
    if (index ? !index->Find(candidate) : !used.contains(candidate.toCaseFolded()))
      return candidate;
  }
}

void TfrxComponent::SetBounds(double left, double top, double width, double height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

void TfrxComponent::SetParentFont(bool value) {
  // Without a parent only the flag is set, and the font is copied once SetParent supplies one.
  if (value && FParent) {
    // Tells FontChanged that the change comes from the parent, so that it does not clear
    // FParentFont.
    FAssigningParentFont = true;
    FFont.Assign(FParent->FFont);
    FAssigningParentFont = false;
  }
  FParentFont = value;
}

void TfrxComponent::FontChanged() {
  if (!FAssigningParentFont) FParentFont = false;
  for (TfrxComponent* c : FObjects)
    if (c->FParentFont) c->SetParentFont(true);
}

}  // namespace zarvel
