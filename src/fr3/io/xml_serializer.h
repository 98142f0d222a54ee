#pragma once

#include "base/exception.h"
#include "fr3/io/prepared_attributes.h"
#include "fr3/io/text_convert.h"  // StrToFloatAnySeparator
#include "fr3/model/class_info.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

class TfrxComponent;
class TfrxPersistent;
class TfrxPropDataHandler;
class SharedTexts;
class PropLookupCache;
class TfrxXMLItem;
class TfrxXMLWriter;

// How deep a component tree a template may nest (real ones nest a few dozen levels). Deeper trees
// are refused whole with "Nesting too deep", before any object is made.
inline constexpr int kMaxComponentNesting = 1000;

// ReadComponentStr and ReadComponent meet a class name that is not registered.
class EClassNotFound : public Exception {
public:
  explicit EClassNotFound(const QString& className)
      : Exception(QStringLiteral("Class %1 not found").arg(className)) {}
};

// A component reference read but not yet resolved: set `PropInfo` of `Obj` to the component
// named `Value` ("nil" unsets it).
struct TfrxFixupItem {
  TfrxPersistent* Obj = nullptr;
  const TfrxPropInfo* PropInfo = nullptr;
  QString Value;
};

// Turns component trees into XML elements and back, from the classes' published-property tables:
// one element per component, named after its class, one attribute per stored property.
//
// Reading collects per-attribute problems in Errors (sorted, each text once) and goes on; unknown
// element classes are reported there too and kept, with their subtrees, as opaque objects that
// are written back unchanged in their place. References are resolved after the whole tree.
// The serializer owns its errors and pending references; it never owns Stream, Owner or the
// objects it reads into. One serializer serves one operation.
class TfrxXMLSerializer {
public:
  using AncestorCallback = std::function<TfrxPersistent*(const QString& name)>;

  explicit TfrxXMLSerializer(QIODevice* stream = nullptr);
  ~TfrxXMLSerializer();
  TfrxXMLSerializer(const TfrxXMLSerializer&) = delete;
  TfrxXMLSerializer& operator=(const TfrxXMLSerializer&) = delete;

  // The attribute text of one object: " <Add><name>=\"<value>\"" per stored property, then a text
  // object's Text and the object's PropData. With an ancestor, values equal to the ancestor's
  // are left out ("nil" for a reference the object dropped).
  QString ObjToXML(TfrxPersistent* Obj, const QString& Add = {},
                   TfrxPersistent* Ancestor = nullptr);
  // Applies an attribute text to an object (see the class comment for errors).
  void XMLToObj(const QString& s, TfrxPersistent* Obj);
  void XMLToObj(std::string_view utf8, TfrxPersistent* Obj);
  // Applies a prepared attribute text (see TfrxPreparedAttributes), as XMLToObj of its text.
  void XMLToObj(TfrxPreparedAttributes& attributes, TfrxPersistent& Obj) {
    ApplyPrepared(attributes, Obj);
  }

  // Writes Root and (with SaveChildren) its subtree into XMLItem, or as a whole document with
  // indentation into Stream when no item is given. Objects inherited from a parent template are
  // written as "inherited" elements unless Streaming.
  void WriteRootComponent(TfrxComponent* Root, bool SaveChildren = true,
                          TfrxXMLItem* XMLItem = nullptr, bool Streaming = false);
  // Reads a tree into the existing Root from XMLItem, or from the document in Stream (whose load
  // errors pass to the caller). Elements naming an object of Owner update it; others create new
  // objects under their parent element's object. An element tree deeper than
  // kMaxComponentNesting raises Exception "Nesting too deep" before anything is read. Equal
  // texts read in one call share their storage. With ConsumesItems (and always for the
  // serializer's own document) each element is destroyed as soon as the objects of its subtree
  // are read, so that a large template is never held twice: XMLItem is left without children.
  void ReadRootComponent(TfrxComponent* Root, TfrxXMLItem* XMLItem = nullptr);

  // The class name followed by the object's attribute text (no name, no children).
  QString WriteComponentStr(TfrxComponent* c);
  // Creates one component owned by Root (which must be given) from such a text; none for a blank
  // text; raises EClassNotFound for an unregistered class.
  TfrxComponent* ReadComponentStr(TfrxComponent* Root, const QString& s, bool DontFixup = false);
  // As ReadComponentStr for a component of the creatable component class `cls` whose attribute
  // text is `base` (when given) followed by `text`, in the UTF-8 form the document keeps: for
  // readers that read many objects on one shared base and must not pay for joining, converting
  // and reading it again each time.
  TfrxComponent* ReadComponentUtf8(TfrxComponent* Root, const TfrxClassInfo& cls,
                                   TfrxPreparedAttributes* base, std::string_view text,
                                   bool DontFixup = false);
  // "<", WriteComponentStr in UTF-8, "/>" straight into Stream.
  void WriteComponent(TfrxComponent* c);
  // Reads one element from Stream (children skipped) and creates its component as ReadComponentStr.
  TfrxComponent* ReadComponent(TfrxComponent* Root);
  // Applies an attribute text to any object and resolves its references against Root.
  void ReadPersistentStr(TfrxComponent* Root, TfrxPersistent* Obj, const QString& s);
  // Appends copies of the pending references (to resolve them later, after several reads).
  void CopyFixupList(std::vector<TfrxFixupItem>& FixList) const;
  // Sets every pending reference (in order), then empties the list.
  void ResolveFixups();
  void ClearFixups() { FFixups.clear(); }

  const QStringList& Errors() const { return FErrors; }
  // Adds an error text unless it is already listed, keeping the list sorted.
  void AddError(const QString& text);
  void ClearErrors() { FErrors.clear(); }

  TfrxComponent* Owner() const { return FOwner; }
  void SetOwner(TfrxComponent* owner) { FOwner = owner; }
  QIODevice* Stream() const { return FStream; }
  void SetStream(QIODevice* stream) { FStream = stream; }
  bool SerializeDefaultValues() const { return FSerializeDefaultValues; }
  void SetSerializeDefaultValues(bool value) { FSerializeDefaultValues = value; }
  bool OldFormat() const { return FOldFormat; }
  void SetOldFormat(bool value) { FOldFormat = value; }
  bool ConsumesItems() const { return FConsumesItems; }
  void SetConsumesItems(bool value) { FConsumesItems = value; }
  const AncestorCallback& OnGetAncestor() const { return FOnGetAncestor; }
  void SetOnGetAncestor(AncestorCallback callback) { FOnGetAncestor = std::move(callback); }
  // The binary property data layer this serializer uses (the process default at creation).
  TfrxPropDataHandler& PropDataHandler() const { return *FPropData; }
  void SetPropDataHandler(TfrxPropDataHandler& handler) { FPropData = &handler; }

private:
  // ObjToXML's text appended to `out` in UTF-8 (`add` is ASCII: property names and dots).
  void AppendObj(std::string& out, TfrxPersistent& obj, std::string_view add,
                 TfrxPersistent* ancestor);
  void AppendProp(std::string& out, TfrxPersistent& obj, const TfrxPropInfo& prop,
                  std::string_view add, TfrxPersistent* ancestor);
  using PreparedStep = TfrxPreparedAttributes::Step;
  // Reads one attribute into the object; notes in `step`, when given, the plain assignment it
  // made (see TfrxPreparedAttributes).
  void ApplyAttribute(TfrxPersistent& target, std::string_view name, std::string_view value,
                      PreparedStep* step = nullptr);
  void ApplyGeneral(TfrxPersistent& obj, std::string_view name, std::string_view value,
                    PreparedStep* step);
  void ApplyPrepared(TfrxPreparedAttributes& attributes, TfrxPersistent& obj);
  // The sub-object of `target` a noted assignment is made on (the target itself for a name
  // without dots); none when the object's sub-objects are not those the note was made on.
  static TfrxPersistent* WalkNoted(const PreparedStep& step, TfrxPersistent& target);
  // Makes the noted assignment again on the object WalkNoted found.
  static void Replay(const PreparedStep& step, TfrxPersistent& subject);
  // The attribute text of a component's element into `text` (replacing what it held; the caller
  // keeps it so that its memory serves every element).
  void ElementText(TfrxComponent& c, bool isRoot, std::string& text);
  // One component into one element, without its children; `text` is scratch room.
  void WriteItem(TfrxComponent& c, TfrxXMLItem& item, bool isRoot, bool streaming,
                 std::string& text);
  void WriteTree(TfrxComponent& root, TfrxXMLItem& rootItem, bool saveChildren, bool streaming);
  // As WriteTree, but each element written to `writer` as soon as it is made.
  void StreamTree(TfrxComponent& root, TfrxXMLWriter& writer, bool saveChildren, bool streaming);
  // One element into its object (found, created, or kept opaque); returns the object whose
  // children the element's children are read into, or none when the subtree is done.
  TfrxComponent* ReadItem(TfrxXMLItem& item, TfrxComponent* parent, TfrxComponent& root,
                          std::vector<TfrxComponent*>& loaded);
  // Readies the caches for the next elements to read (either may be none): the attribute text of
  // the one after next and the owner's name index entry of the next. Hints only.
  void LookAhead(const TfrxXMLItem* next, const TfrxXMLItem* afterNext) const;
  TfrxComponent* FindInOwner(const QString& name) const;
  // cls.FindProp(name), answered from the serializer's cache of names read before.
  const TfrxPropInfo* FindProp(const TfrxClassInfo& cls, std::string_view name);
  QString ToText(std::string_view raw) const;
  // The text of an attribute value (ToText for a text object's text, else the value unescaped),
  // sharing the storage of an equal text read before while ReadRootComponent runs.
  QString SharedText(std::string_view raw, bool textObjectText);

  QIODevice* FStream;
  TfrxComponent* FOwner = nullptr;
  QStringList FErrors;
  std::vector<TfrxFixupItem> FFixups;
  bool FSerializeDefaultValues = false;
  bool FOldFormat = false;
  bool FConsumesItems = false;
  std::unique_ptr<SharedTexts> FSharedTexts;  // while ReadRootComponent runs
  // While ReadItem applies an element's attributes: its Name attribute's raw value (a view into
  // the element's text) and that value unescaped, so the name is converted only once.
  struct ElementName {
    std::string_view Raw;
    QString Text;
  };
  ElementName FElementName;
  std::unique_ptr<PropLookupCache> FPropLookup;      // made on the first attribute read
  const TfrxClassInfo* FLastElementClass = nullptr;  // the registry's answer for the last element
  AncestorCallback FOnGetAncestor;
  TfrxPropDataHandler* FPropData;
  // While WriteRootComponent runs: the texts of sub-objects shared by many objects (see
  // AppendProp).
  struct SharedSubObjectTexts;
  SharedSubObjectTexts* FSharedSubObjectTexts = nullptr;
};

// The text a reference to `component` is written as, seen from `Owner`: its Name when it has no
// owner report or belongs to `Owner`'s report, else empty (it cannot be named from there).
QString ComponentReferenceName(TfrxComponent* Owner, TfrxComponent* component);
// The component a reference text names, seen from `Owner`: a name without "." among Owner's
// objects (ignoring case). Dotted names would name global forms and data modules, which this
// program has none of, so they find nothing.
TfrxComponent* FindReferencedComponent(TfrxComponent* Owner, const QString& name);

}  // namespace zarvel
