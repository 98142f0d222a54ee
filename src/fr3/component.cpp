/*
 * Maintains the tree of components: a parent owns its children, and a font change passes down to
 * the children that follow their parent's font. When the root is a report, it holds one name index
 * for the whole tree, which SetName, SetParent and DetachFromParent keep in step with the tree.
 * Under any other root there is no index, so duplicate names are not checked and lookups walk the
 * tree instead.
 */
#include "fr3/component.h"

#include "base/exception.h"
#include "fr3/class_builder.h"
#include "fr3/report.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zarvel {

// Names of a report's objects, case-folded, for unique-name checks and lookups in constant time.
class TfrxNameIndex {
public:
  TfrxComponent* Find(const QString& name) const { return FNames.value(name.toCaseFolded(), nullptr); }
  // Unnamed components are never entered, so any number of them can share a report.
  void Insert(TfrxComponent* c) {
    if (!c->Name().isEmpty()) FNames.insert(c->Name().toCaseFolded(), c);
  }
  void Remove(TfrxComponent* c) {
    if (c->Name().isEmpty()) return;
    const auto it = FNames.find(c->Name().toCaseFolded());
    // The pointer is compared as well, so that an entry held by another component under the same
    // name is left alone.
    if (it != FNames.end() && it.value() == c) FNames.erase(it);
  }
  void InsertTree(TfrxComponent* c) {
    Insert(c);
    c->ForEachDescendant([this](TfrxComponent* d) { Insert(d); });
  }
  void RemoveTree(TfrxComponent* c) {
    Remove(c);
    c->ForEachDescendant([this](TfrxComponent* d) { Remove(d); });
  }

private:
  QHash<QString, TfrxComponent*> FNames;
};

namespace {

// Letters and digits are judged by Unicode category, not just ASCII: "Memo1" and "_x" pass,
// "1Memo" and "my memo" fail.
bool IsIdentifier(const QString& name) {
  if (name.isEmpty()) return false;
  const QChar first = name.front();
  if (!first.isLetter() && first != u'_') return false;
  return std::all_of(name.begin() + 1, name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

[[noreturn]] void ThrowDuplicate(const QString& name) {
  throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
}

}  // namespace

const TfrxClassInfo& TfrxComponent::StaticClass() {
  using T = TfrxComponent;
  // Font is stored only while ParentFont is off, since otherwise it is copied from the parent when
  // the component is placed.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxComponent", nullptr)
      .Flags(frxComponentClass)
      .Prop<&T::Name, &T::SetName>("Name").Never()
      .Prop<&T::FTag>("Tag").Default(0)
      .Prop<&T::FLeft, &T::SetLeft>("Left").Hidden()
      .Prop<&T::FTop, &T::SetTop>("Top").Hidden()
      .Prop<&T::FWidth, &T::SetWidth>("Width").Hidden()
      .Prop<&T::FHeight, &T::SetHeight>("Height").Hidden()
      .Prop<&T::FFont>("Font").StoredIf([](const T& c) { return !c.FParentFont; }).Hidden()
      .Prop<&T::FParentFont, &T::SetParentFont>("ParentFont").Default(true).Hidden()
      .Prop<&T::FVisible>("Visible").Default(true).Hidden()
      .Build();
  return info;
}

TfrxComponent::TfrxComponent(const TfrxClassInfo& info) : TfrxPersistent(info) {
  FFont.SetOwnerComponent(this);
  if (info.HasFlag(frxReportClass)) FNameIndex = std::make_unique<TfrxNameIndex>();
}

TfrxComponent::~TfrxComponent() {
  // The box is shared and can outlive the component; its holders then read null instead of a
  // dangling pointer.
  if (FReferenceBox) *FReferenceBox = nullptr;
  // Detaching comes before the children are deleted, while the index can still walk the subtree
  // and drop all its names.
  DetachFromParent();
  for (TfrxComponent* child : FObjects) {
    // With no parent, the child's destructor skips its own detaching, which would erase from
    // FObjects during this loop.
    child->FParent = nullptr;
    delete child;
  }
}

const std::shared_ptr<TfrxComponent*>& TfrxComponent::ReferenceBox() {
  if (!FReferenceBox) FReferenceBox = std::make_shared<TfrxComponent*>(this);
  return FReferenceBox;
}

TfrxNameIndex* TfrxComponent::NameIndex() const {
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
  // The cast relies on frxReportClass being set only for TfrxReport and classes derived from it.
  return root->ClassInfo().HasFlag(frxReportClass) ? static_cast<TfrxReport*>(root) : nullptr;
}

void TfrxComponent::SetName(const QString& name) {
  if (name == FName) return;
  if (!name.isEmpty() && !IsIdentifier(name))
    throw Exception(QStringLiteral("'%1' is not a valid component name").arg(name));
  // A root has no parent, so its own name is neither checked nor indexed.
  TfrxNameIndex* index = FParent ? NameIndex() : nullptr;
  if (index) {
    // Finding the component itself is allowed, so a change of case only, such as memo1 to Memo1,
    // succeeds.
    if (!name.isEmpty())
      if (TfrxComponent* other = index->Find(name); other && other != this) ThrowDuplicate(name);
    // Must run before FName changes, because Remove looks the entry up by the current name.
    index->Remove(this);
  }
  FName = name;
  if (index) index->Insert(this);
}

void TfrxComponent::DetachFromParent() {
  if (!FParent) return;
  // Has to precede clearing FParent, as NameIndex reaches the root through it.
  if (TfrxNameIndex* index = NameIndex()) index->RemoveTree(this);
  auto& siblings = FParent->FObjects;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  FParent = nullptr;
}

void TfrxComponent::SetParent(TfrxComponent* parent) {
  if (parent == FParent) return;
  for (const TfrxComponent* p = parent; p; p = p->FParent)
    if (p == this) throw Exception(QStringLiteral("A component cannot be placed inside itself"));
  TfrxNameIndex* oldIndex = FParent ? NameIndex() : nullptr;
  TfrxNameIndex* newIndex = parent ? parent->NameIndex() : nullptr;
  // Names are checked before anything is altered, so a clash throws with both trees unchanged. A
  // move within one report skips this, because its names are already in the index.
  if (newIndex && newIndex != oldIndex) {
    const auto check = [newIndex](const TfrxComponent* c) {
      if (!c->FName.isEmpty() && newIndex->Find(c->FName)) ThrowDuplicate(c->FName);
    };
    check(this);
    ForEachDescendant(check);
  }
  if (FParent) {
    auto& siblings = FParent->FObjects;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    if (oldIndex && oldIndex != newIndex) oldIndex->RemoveTree(this);
  }
  FParent = parent;
  if (!parent) return;
  parent->FObjects.push_back(this);
  if (newIndex && newIndex != oldIndex) newIndex->InsertTree(this);
  // A component that follows its parent's font takes the new parent's font now.
  if (FParentFont) SetParentFont(true);
}

void TfrxComponent::AdoptChild(std::unique_ptr<TfrxComponent> child) {
  // Ownership is released only after SetParent succeeds; if it throws, the pointer still deletes
  // the child.
  child->SetParent(this);
  child.release();
}

// Each deleted child removes itself from FObjects in its destructor, which is what ends the loop.
void TfrxComponent::ClearObjects() {
  while (!FObjects.empty()) delete FObjects.back();
}

TfrxComponent* TfrxComponent::FindObject(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  if (TfrxNameIndex* index = NameIndex()) {
    TfrxComponent* found = index->Find(name);
    // The index covers the whole report, so the match counts only if this component is among its
    // ancestors; the component itself is not returned.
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

// Takes the lowest free number: with Memo1 and Memo3 in use, the result is Memo2. Nothing is
// reserved, so a second call returns the same name until it is assigned.
QString TfrxComponent::UniqueName() const {
  const QString& base = ClassInfo().BaseName();
  TfrxNameIndex* index = NameIndex();
  QSet<QString> used;
  if (!index) {
    const TfrxComponent* root = const_cast<TfrxComponent*>(this)->Root();
    used.insert(root->FName.toCaseFolded());
    root->ForEachDescendant([&](TfrxComponent* c) { used.insert(c->FName.toCaseFolded()); });
  }
  for (int i = 1;; ++i) {
    const QString candidate = base + QString::number(i);
    if (index ? !index->Find(candidate) : !used.contains(candidate.toCaseFolded())) return candidate;
  }
}

void TfrxComponent::SetBounds(double left, double top, double width, double height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

void TfrxComponent::SetParentFont(bool value) {
  if (value && FParent) {
    // The flag tells FontChanged that the change comes from the parent; without it, the copy would
    // switch ParentFont off. With no parent, only the wish is recorded, and SetParent applies it
    // later.
    FAssigningParentFont = true;
    FFont.Assign(FParent->FFont);
    FAssigningParentFont = false;
  }
  FParentFont = value;
}

// A direct change of the font ends following the parent. Children that still follow copy the new
// font, and their own notifications carry it further down.
void TfrxComponent::FontChanged() {
  if (!FAssigningParentFont) FParentFont = false;
  for (TfrxComponent* c : FObjects)
    if (c->FParentFont) c->SetParentFont(true);
}

}  // namespace zarvel
