#pragma once

#include "fr3/classes/sub_objects.h"
#include "fr3/model/persistent.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel {

class TfrxReport;
class ComponentNameIndex;

// Base of every stored object of a report: name, parent and ordered children, font, position and
// size, and the loading state flags.
//
// Ownership: a component owns its children (`Objects`); destroying a component destroys its
// subtree and takes it out of its parent's list. A component without a parent belongs to whoever
// created it. The report at the root of a tree is the owner of every object in it: names are
// unique among the report's objects (ignoring case) and looked up through the report's index.
class TfrxComponent : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxComponent(const TfrxClassInfo& info = StaticClass());
  ~TfrxComponent() override;

  // Empty, or an identifier (a letter or "_", then letters, digits and "_"). Raises Exception
  // "'%s' is not a valid component name" or "A component named %s already exists" (another object
  // of the same report, ignoring case).
  const QString& Name() const { return FName; }
  void SetName(const QString& name);

  TfrxComponent* Parent() const { return FParent; }
  // Moves the component (with its subtree) to the end of `parent`'s Objects, or detaches it (the
  // caller then owns it) for none. Raises "A component named %s already exists" when a name of the
  // subtree is taken in the new report; nothing moves then.
  void SetParent(TfrxComponent* parent);
  const std::vector<TfrxComponent*>& Objects() const { return FObjects; }
  // Destroys every child.
  void ClearObjects();
  // Makes room in Objects for `count` children in all, so that adding as many does not regrow it.
  void ReserveObjects(std::size_t count) { FObjects.reserve(count); }
  // The report at the root of this component's tree (the report itself for a report), or none.
  TfrxReport* Report() const;
  // The root of this component's tree.
  TfrxComponent* Root();

  // Takes ownership of a new child and appends it to Objects; returns it.
  template <class T>
  T* Add(std::unique_ptr<T> child) {
    T* raw = child.get();
    AdoptChild(std::move(child));
    return raw;
  }

  // Makes room in the report's name index for `count` names beside those it holds, so that adding
  // as many objects does not regrow it; no effect for a tree without a report.
  void ReserveNames(std::size_t count);
  // A hint for a reader about to look names up one after another: fetches ahead where the
  // report's name index keeps `name` (raw UTF-8, as a file spells it). No effect on anything else.
  void PrefetchNameLookup(std::string_view name) const;
  // The first object of the subtree below this one whose name equals `name` ignoring case.
  TfrxComponent* FindObject(const QString& name) const;
  // Calls `f` for every object of the subtree below this one, parents before children.
  // Walks with an explicit stack, so the call stack does not grow with nesting; `f` must not
  // change the tree.
  template <class F>
  void ForEachDescendant(F&& f) const {
    std::vector<std::pair<const TfrxComponent*, std::size_t>> path{{this, 0}};
    while (!path.empty()) {
      auto& [parent, next] = path.back();
      if (next == parent->FObjects.size()) {
        path.pop_back();
        continue;
      }
      TfrxComponent* c = parent->FObjects[next++];
      f(c);
      if (!c->FObjects.empty()) path.emplace_back(c, 0);
    }
  }
  // The class's base name followed by the smallest number from 1 that no object of the report (or
  // of this tree when there is no report) uses.
  QString UniqueName() const;
  void CreateUniqueName() { SetName(UniqueName()); }

  bool IsLoading() const { return FIsLoading; }
  void SetIsLoading(bool value) { FIsLoading = value; }
  bool IsWriting() const { return FIsWriting; }
  void SetIsWriting(bool value) { FIsWriting = value; }
  // The object was inherited from a parent template.
  bool IsAncestor() const { return FIsAncestor; }
  void SetIsAncestor(bool value) { FIsAncestor = value; }
  // Called once after the object and its whole tree were read and references resolved.
  virtual void Loaded() {}

  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  virtual void SetLeft(double value) { FLeft = value; }
  virtual void SetTop(double value) { FTop = value; }
  virtual void SetWidth(double value) { FWidth = value; }
  virtual void SetHeight(double value) { FHeight = value; }
  void SetBounds(double left, double top, double width, double height);

  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t value) { FTag = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }

  TfrxFont& Font() { return FFont; }
  const TfrxFont& Font() const { return FFont; }
  // True while the component takes its parent's font; any change of its own font clears it.
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);

  // The shared box that component references point to; cleared when the component dies.
  const std::shared_ptr<TfrxComponent*>& ReferenceBox();

protected:
  friend class TfrxFont;
  // Stops keeping the report's name index (the report is being destroyed with all its objects).
  void DropNameIndex();
  // The font changed: the component stops taking its parent's font, and children that take
  // their parent's font follow.
  virtual void FontChanged();

  double FLeft = 0;
  double FTop = 0;
  double FWidth = 0;
  double FHeight = 0;
  bool FVisible = true;
  bool FParentFont = true;
  std::int32_t FTag = 0;
  TfrxFont FFont;

private:
  void AdoptChild(std::unique_ptr<TfrxComponent> child);
  void DetachFromParent();
  void RemoveFromSiblings();
  ComponentNameIndex* NameIndex() const;

  QString FName;
  TfrxComponent* FParent = nullptr;
  std::vector<TfrxComponent*> FObjects;
  std::unique_ptr<ComponentNameIndex> FNameIndex;  // only at the root report
  std::shared_ptr<TfrxComponent*> FReferenceBox;
  bool FIsLoading = false;
  bool FIsWriting = false;
  bool FIsAncestor = false;
  bool FAssigningParentFont = false;
};

}  // namespace zarvel
