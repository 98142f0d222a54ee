#include "fr3/model/component.h"

#include "base/exception.h"
#include "fr3/classes/report.h"
#include "fr3/model/class_builder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cassert>

namespace zarvel {

// Names of a report's objects for unique-name checks and lookups in constant time. Keys are the
// names as set; hashing and comparing fold case (as QString::compare with Qt::CaseInsensitive
// does, code point by code point) without making folded copies. A key carries its hash, so that
// probing the index compares names only where the hashes agree.
struct FoldedName {
  explicit FoldedName(const QString& name) : Name(name), Hash(FoldedHash(name)) {}
  QString Name;
  std::size_t Hash;

  friend bool operator==(const FoldedName& a, const FoldedName& b) noexcept {
    return a.Hash == b.Hash && a.Name.compare(b.Name, Qt::CaseInsensitive) == 0;
  }
  friend std::size_t qHash(const FoldedName& key, std::size_t seed = 0) noexcept {
    return key.Hash ^ seed;
  }

private:
  static std::size_t FoldedHash(const QString& s) noexcept {
    std::size_t h = 1469598103934665603ull;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
      char32_t u = s[i].unicode();
      if (u < 128) {
        if (u >= 'A' && u <= 'Z') u += 32;
      } else {
        if (QChar::isHighSurrogate(u) && i + 1 < n && s[i + 1].isLowSurrogate())
          u = QChar::surrogateToUcs4(static_cast<char16_t>(u), s[++i].unicode());
        u = QChar::toCaseFolded(u);
      }
      h = (h ^ u) * 1099511628211ull;
    }
    return h;
  }
};

class ComponentNameIndex {
public:
  TfrxComponent* Find(const QString& name) const { return FNames.value(FoldedName{name}, nullptr); }
  // Enters `c` under `name` unless another object holds that name; returns that other object.
  TfrxComponent* TryInsert(const QString& name, TfrxComponent* c) {
    TfrxComponent*& holder = FNames[FoldedName{name}];
    if (!holder) holder = c;
    return holder == c ? nullptr : holder;
  }
  void Reserve(std::size_t more) { FNames.reserve(FNames.size() + static_cast<qsizetype>(more)); }
  void Insert(TfrxComponent* c) {
    if (!c->Name().isEmpty()) FNames.insert(FoldedName{c->Name()}, c);
  }
  void Remove(TfrxComponent* c) {
    if (c->Name().isEmpty()) return;
    const auto it = FNames.find(FoldedName{c->Name()});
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
  QHash<FoldedName, TfrxComponent*> FNames;
};

namespace {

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
  if (FReferenceBox) *FReferenceBox = nullptr;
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
  ComponentNameIndex* index = FParent ? NameIndex() : nullptr;
  if (index && !name.isEmpty() && index->TryInsert(name, this)) ThrowDuplicate(name);
  // Entered under the new name (when it differs in more than case); the old entry goes.
  if (index && name.compare(FName, Qt::CaseInsensitive) != 0) index->Remove(this);
  FName = name;
}

void TfrxComponent::DetachFromParent() {
  if (!FParent) return;
  if (ComponentNameIndex* index = NameIndex()) index->RemoveTree(this);
  RemoveFromSiblings();
  FParent = nullptr;
}

void TfrxComponent::RemoveFromSiblings() {
  // Searched from the end: children are mostly removed last first (ClearObjects).
  auto& siblings = FParent->FObjects;
  siblings.erase(std::find(siblings.rbegin(), siblings.rend(), this).base() - 1);
}

void TfrxComponent::SetParent(TfrxComponent* parent) {
  if (parent == FParent) return;
  for (const TfrxComponent* p = parent; p; p = p->FParent)
    if (p == this) throw Exception(QStringLiteral("A component cannot be placed inside itself"));
  ComponentNameIndex* oldIndex = FParent ? NameIndex() : nullptr;
  ComponentNameIndex* newIndex = parent ? parent->NameIndex() : nullptr;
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
  if (FParentFont) SetParentFont(true);
}

void TfrxComponent::AdoptChild(std::unique_ptr<TfrxComponent> child) {
  assert(!child->FParent && "a component with a parent is owned by it already");
  child->SetParent(this);
  child.release();
}

void TfrxComponent::ClearObjects() {
  while (!FObjects.empty()) delete FObjects.back();
}

void TfrxComponent::DropNameIndex() { FNameIndex.reset(); }

void TfrxComponent::ReserveNames(std::size_t count) {
  if (ComponentNameIndex* index = NameIndex()) index->Reserve(count);
}

TfrxComponent* TfrxComponent::FindObject(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  if (ComponentNameIndex* index = NameIndex()) {
    TfrxComponent* found = index->Find(name);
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
  if (value && FParent) {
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
