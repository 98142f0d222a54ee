// Writing: ObjToXML, WriteRootComponent, WriteComponentStr, WriteComponent.
#include "fr3/io/xml_serializer.h"

#include "base/utf8_append.h"
#include "fr3/classes/opaque_component.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/views.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/text_convert.h"
#include "fr3/model/component.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"
#include "xml/xml_writer.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarvel {

namespace {

void AppendName(std::string& out, std::string_view add, std::string_view name) {
  out += ' ';
  out += add;
  out += name;
}

void AppendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits,
             static_cast<std::size_t>(std::to_chars(digits, digits + 24, value).ptr - digits));
}

// One trailing line break (CR LF, or a lone LF) dropped, as text objects and lists are written.
QStringView WithoutTrailingBreak(QStringView text) {
  if (text.endsWith(QLatin1StringView("\r\n"))) return text.chopped(2);
  if (text.endsWith(u'\n')) return text.chopped(1);
  return text;
}

// Sets IsWriting on the object and its ancestor while they are written, also on failure.
class WritingFlags {
public:
  WritingFlags(TfrxPersistent& obj, TfrxPersistent* ancestor) {
    // The ancestor may be null, and either object may be a sub-object that is no component; both
    // are skipped before the downcast.
    for (TfrxPersistent* p : {&obj, ancestor})
      if (p && p->ClassInfo().IsComponent()) {
        auto* c = static_cast<TfrxComponent*>(p);
        c->SetIsWriting(true);
        FSet[FCount++] = c;
      }
  }
  ~WritingFlags() {
    // Clears the flag instead of restoring an earlier value, so a nested guard on the same
    // component would end the writing state for the outer one too.
    for (int i = 0; i < FCount; ++i) FSet[i]->SetIsWriting(false);
  }
  // A copy would clear the flags when it is destroyed, while the original is still in use.
  WritingFlags(const WritingFlags&) = delete;
  WritingFlags& operator=(const WritingFlags&) = delete;

private:
  TfrxComponent* FSet[2] = {};
  int FCount = 0;
};

// The ancestor's entry for a property: the same entry when the ancestor shares the declaring
// table, else its own entry of the same name and kind; none when it has no such property.
const TfrxPropInfo* AncestorProp(const TfrxPersistent& obj, const TfrxPropInfo& prop,
                                 const TfrxPersistent* ancestor) {
  if (!ancestor) return nullptr;
  if (&ancestor->ClassInfo() == &obj.ClassInfo()) return &prop;
  const TfrxPropInfo* other = ancestor->ClassInfo().FindProp(prop.Name);
  // The caller picks the getter by the kind of the object's own entry and calls it on this one, so
  // a property of the same name but another kind must not be returned. Ordinals of different
  // enumerations can't be compared either.
  if (!other || other->Kind != prop.Kind || other->EnumType != prop.EnumType) return nullptr;
  return other;
}

// One property being written: the object, its ancestor, and the ancestor's entry for the property
// when it has one (see AncestorProp).
struct PropWrite {
  std::string& out;
  const TfrxPersistent& obj;
  const TfrxPropInfo& prop;
  std::string_view add;
  const TfrxPersistent* ancestor;
  const TfrxPropInfo* ap;

  // The attribute written up to its value: ` <add><name>="`.
  void Begin() const {
    AppendName(out, add, prop.Name);
    out += "=\"";
  }
};

void AppendOrdinal(const PropWrite& w, bool serializeDefaults) {
  const TfrxPropInfo& prop = w.prop;
  const std::int64_t value = prop.GetOrd(w.obj);
  if (!serializeDefaults) {
    if (w.ap) {
      if (w.ap->GetOrd(*w.ancestor) == value) return;
    } else if (prop.HasDefault && prop.Default == value) {
      return;
    }
  }
  w.Begin();
  if (prop.Kind == TfrxPropKind::Enumeration && prop.EnumType->IsValid(value))
    w.out += prop.EnumType->Identifier(static_cast<int>(value));
  else if (prop.Kind == TfrxPropKind::Set)
    AppendInteger(w.out, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
  else
    AppendInteger(w.out, value);
  w.out += '"';
}

void AppendFloat(const PropWrite& w, bool serializeDefaults) {
  const double value = w.prop.GetFloat(w.obj);
  if (w.ap && !serializeDefaults && std::fabs(w.ap->GetFloat(*w.ancestor) - value) < 1e-6) return;
  w.Begin();
  AppendFloatText(w.out, value, LocaleDecimalSeparator());
  w.out += '"';
}

void AppendString(const PropWrite& w) {
  const QString value = w.prop.GetStr(w.obj);
  if (value.isEmpty() || (w.ap && w.ap->GetStr(*w.ancestor) == value)) return;
  w.Begin();
  AppendEscapedXmlValue(w.out, value);
  w.out += '"';
}

void AppendVariant(const PropWrite& w) {
  const QVariant value = w.prop.GetVar(w.obj);
  if (w.ap && w.ap->GetVar(*w.ancestor) == value) return;
  QString text;
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
    text = FloatToText(value.toDouble());
  else if (value.typeId() == QMetaType::Bool)
    text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  else
    text = value.toString();
  if (text.isEmpty()) return;
  w.Begin();
  AppendEscapedXmlValue(w.out, text);
  w.out += '"';
}

// A reference the ancestor also has is left out; one the object dropped is written as "nil".
void AppendReference(const PropWrite& w, TfrxComponent* owner) {
  TfrxComponent* value = w.prop.GetRef(w.obj);
  QString text;
  if (w.ap) {
    TfrxComponent* old = w.ap->GetRef(*w.ancestor);
    if (!value && !old) return;
    if (value && old && value->Name().compare(old->Name(), Qt::CaseInsensitive) == 0) return;
    text = value ? ComponentReferenceName(owner, value) : QStringLiteral("nil");
  } else {
    if (!value) return;
    text = ComponentReferenceName(owner, value);
  }
  if (text.isEmpty()) return;
  w.Begin();
  AppendUtf8(w.out, text);
  w.out += '"';
}

// A string list sub-object as one ".Text" attribute (wide lists are read only, never written).
void AppendStringList(const PropWrite& w, const TfrxPersistent& list,
                      const TfrxPersistent* ancestorList) {
  if (list.ClassInfo().HasFlag(frxWideStringsClass)) return;
  const QString text = static_cast<const TfrxStrings&>(list).Text();
  if (ancestorList && ancestorList->ClassInfo().HasFlag(frxStringListClass) &&
      static_cast<const TfrxStrings*>(ancestorList)->Text() == text)
    return;
  AppendName(w.out, w.add, w.prop.Name);
  w.out += ".Text=\"";
  AppendEscapedXmlValue(w.out, WithoutTrailingBreak(text));
  w.out += '"';
}

bool IsOpaque(const TfrxComponent& c) {
  return &c.ClassInfo() == &TfrxOpaqueComponent::StaticClass();
}

// Objects inherited from a parent template are written as "inherited" elements unless streaming.
std::string_view ElementTag(const TfrxComponent& c, bool streaming) {
  return c.IsAncestor() && !streaming ? std::string_view("inherited")
                                      : c.ClassInfo().ClassNameUtf8();
}

// Visits `root` and, with `saveChildren`, its subtree depth first in list order: enter(component,
// depth) before a component's children, leave(component, depth) after them. An opaque component's
// children are not visited: its element copy holds what is written for them. The stack is
// explicit, so the call stack does not grow with nesting.
template <typename Enter, typename Leave>
void WalkTree(TfrxComponent& root, bool saveChildren, Enter&& enter, Leave&& leave) {
  enter(root, 0);
  if (!saveChildren) {
    leave(root, 0);
    return;
  }
  struct Frame {
    TfrxComponent* component;
    std::size_t next;
  };
  std::vector<Frame> frames{{&root, 0}};
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (IsOpaque(*top.component) || top.next == top.component->Objects().size()) {
      TfrxComponent* done = top.component;
      frames.pop_back();
      leave(*done, static_cast<int>(frames.size()));
      continue;
    }
    TfrxComponent* child = top.component->Objects()[top.next++];
    enter(*child, static_cast<int>(frames.size()));
    frames.push_back({child, 0});
  }
}

}  // namespace

// A sub-object made on first use reads, until then, as one shared object of its class that never
// changes and refers to no owner (see OnDemand). Written without an ancestor, its text is the same
// wherever it stands under the same prefix, so a document makes it once. A made sub-object belongs
// to one owner and is met once; the shared one is told by being met a second time.
struct TfrxXMLSerializer::SharedSubObjectTexts {
  struct Entry {
    std::optional<std::string>& text;  // once known
    bool metBefore;
  };
  // The entry of a sub-object under a prefix (whose reference stays valid while more are added).
  Entry Find(const TfrxPersistent& object, const std::string& prefix) {
    const auto [it, added] = texts.try_emplace(Key{&object, prefix});
    return {it->second, !added};
  }

private:
  struct Key {
    const TfrxPersistent* object;
    std::string prefix;
    bool operator==(const Key&) const = default;
  };
  // By the object alone: one object is rarely met under two prefixes, and hashing the prefix
  // would cost every lookup.
  struct KeyHash {
    std::size_t operator()(const Key& key) const { return std::hash<const void*>()(key.object); }
  };
  std::unordered_map<Key, std::optional<std::string>, KeyHash> texts;
};

QString TfrxXMLSerializer::ObjToXML(TfrxPersistent* Obj, const QString& Add,
                                    TfrxPersistent* Ancestor) {
  std::string out;
  if (Obj) AppendObj(out, *Obj, Add.toStdString(), Ancestor);
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

void TfrxXMLSerializer::AppendObj(std::string& out, TfrxPersistent& obj, std::string_view add,
                                  TfrxPersistent* ancestor) {
  const TfrxClassInfo& cls = obj.ClassInfo();
  if (!ancestor && FOnGetAncestor && cls.IsComponent())
    ancestor = FOnGetAncestor(static_cast<TfrxComponent&>(obj).Name());
  WritingFlags writing(obj, ancestor);

  for (const TfrxPropInfo& prop : cls.Props())
    if (prop.IsStored(obj)) AppendProp(out, obj, prop, add, ancestor);
  for (const auto& [name, value] : obj.KeptAttributes()) {
    AppendName(out, add, name);
    out += "=\"";
    AppendUtf8RoundTrip(out, value);
    out += '"';
  }

  if (cls.HasFlag(frxTextObjectClass)) {
    const QString& text = static_cast<TfrxCustomMemoView&>(obj).Text();
    const bool same = ancestor && ancestor->ClassInfo().HasFlag(frxTextObjectClass) &&
                      static_cast<TfrxCustomMemoView*>(ancestor)->Text() == text;
    if (!same) {
      out += " Text=\"";
      AppendEscapedXmlValue(out, WithoutTrailingBreak(text));
      out += '"';
    }
  }

  const QString propData = FPropData->WritePropData(*this, obj, ancestor);
  if (!propData.isEmpty()) {
    AppendName(out, add, "PropData");
    out += "=\"";
    AppendUtf8(out, propData);
    out += '"';
  }
}

void TfrxXMLSerializer::AppendProp(std::string& out, TfrxPersistent& obj, const TfrxPropInfo& prop,
                                   std::string_view add, TfrxPersistent* ancestor) {
  const PropWrite w{out, obj, prop, add, ancestor, AncestorProp(obj, prop, ancestor)};
  switch (prop.Kind) {
    case TfrxPropKind::Integer:
    case TfrxPropKind::Char:
    case TfrxPropKind::WChar:
    case TfrxPropKind::Enumeration:
    case TfrxPropKind::Set:
    case TfrxPropKind::Int64: return AppendOrdinal(w, FSerializeDefaultValues);
    case TfrxPropKind::Float: return AppendFloat(w, FSerializeDefaultValues);
    case TfrxPropKind::String: return AppendString(w);
    case TfrxPropKind::Variant: return AppendVariant(w);
    case TfrxPropKind::Reference: return AppendReference(w, FOwner);
    case TfrxPropKind::SubObject: {
      // Sub-objects made on first use are not made for writing: one not made yet reads as the
      // shared initial object, which writing leaves unchanged.
      auto* sub = const_cast<TfrxPersistent*>(prop.ReadObj(obj));
      if (!sub) return;
      auto* ancestorSub = w.ap ? const_cast<TfrxPersistent*>(w.ap->ReadObj(*ancestor)) : nullptr;
      if (sub->ClassInfo().HasFlag(frxStringListClass))
        return AppendStringList(w, *sub, ancestorSub);
      std::string prefix;
      prefix.reserve(add.size() + prop.Name.size() + 1);
      prefix += add;
      prefix += prop.Name;
      prefix += '.';
      if (prop.PeekObj && !ancestorSub && FSharedSubObjectTexts) {
        const auto [known, metBefore] = FSharedSubObjectTexts->Find(*sub, prefix);
        if (known) {
          out += *known;
        } else if (metBefore) {
          std::string text;
          AppendObj(text, *sub, prefix, nullptr);
          out += text;
          known = std::move(text);
        } else {
          AppendObj(out, *sub, prefix, nullptr);
        }
        return;
      }
      AppendObj(out, *sub, prefix, ancestorSub);
      return;
    }
  }
}

void TfrxXMLSerializer::WriteRootComponent(TfrxComponent* Root, bool SaveChildren,
                                           TfrxXMLItem* XMLItem, bool Streaming) {
  if (!FOwner) FOwner = Root;
  // A write nested in this one (property data writing a tree of its own) keeps its own texts
  // and gives the outer write its table back.
  SharedSubObjectTexts sharedTexts;
  const struct Restore {
    SharedSubObjectTexts*& texts;
    SharedSubObjectTexts* previous;
    ~Restore() { texts = previous; }
  } restore{FSharedSubObjectTexts, FSharedSubObjectTexts};
  FSharedSubObjectTexts = &sharedTexts;
  if (XMLItem) {
    WriteTree(*Root, *XMLItem, SaveChildren, Streaming);
    return;
  }
  // A whole document goes straight to the stream, element by element, without a tree.
  TfrxXMLWriter writer(*FStream);
  writer.SetAutoIndent(true);
  writer.WriteHeader();
  StreamTree(*Root, writer, SaveChildren, Streaming);
  writer.Flush();
}

void TfrxXMLSerializer::ElementText(TfrxComponent& c, bool isRoot, std::string& text) {
  text.clear();
  if (!isRoot) {
    text += "Name=\"";
    AppendUtf8(text, c.Name());
    text += '"';
  }
  AppendObj(text, c, {}, nullptr);
}

void TfrxXMLSerializer::WriteItem(TfrxComponent& c, TfrxXMLItem& item, bool isRoot, bool streaming,
                                  std::string& text) {
  if (IsOpaque(c)) {
    static_cast<TfrxOpaqueComponent&>(c).WriteTo(item);
    return;
  }
  item.SetNameUtf8(ElementTag(c, streaming));
  ElementText(c, isRoot, text);
  item.SetTextUtf8(text);
}

void TfrxXMLSerializer::WriteTree(TfrxComponent& root, TfrxXMLItem& rootItem, bool saveChildren,
                                  bool streaming) {
  std::string text;
  std::vector<TfrxXMLItem*> items;  // the element of each component on the path from the root
  WalkTree(
      root, saveChildren,
      [&](TfrxComponent& c, int depth) {
        TfrxXMLItem* item = depth == 0 ? &rootItem : items[depth - 1]->Add();
        items.resize(static_cast<std::size_t>(depth));
        items.push_back(item);
        WriteItem(c, *item, depth == 0, streaming, text);
      },
      [](TfrxComponent&, int) {});
}

void TfrxXMLSerializer::StreamTree(TfrxComponent& root, TfrxXMLWriter& writer, bool saveChildren,
                                   bool streaming) {
  std::string text;
  auto hasChildren = [saveChildren](const TfrxComponent& c) {
    return saveChildren && !IsOpaque(c) && !c.Objects().empty();
  };
  WalkTree(
      root, saveChildren,
      [&](TfrxComponent& c, int depth) {
        if (IsOpaque(c)) {
          TfrxXMLItem element;
          static_cast<TfrxOpaqueComponent&>(c).WriteTo(element);
          writer.WriteSubtree(&element, depth);
          return;
        }
        ElementText(c, depth == 0, text);
        writer.WriteElementStart(ElementTag(c, streaming), text, hasChildren(c), depth);
      },
      [&](TfrxComponent& c, int depth) {
        if (hasChildren(c)) writer.WriteElementEnd(ElementTag(c, streaming), depth);
      });
}

// Gives the inside of one tag, without angle brackets or children. The component must not be null.
QString TfrxXMLSerializer::WriteComponentStr(TfrxComponent* c) {
  if (&c->ClassInfo() == &TfrxOpaqueComponent::StaticClass()) {
    const TfrxXMLItem& element = static_cast<TfrxOpaqueComponent*>(c)->Element();
    return element.Name() + u' ' + element.Text();
  }
  return c->ClassName() + ObjToXML(c);
}

// Writes a single self-closing element as UTF-8. FOwner is not set here, so while it is null only
// references to components that are their own root get a name.
void TfrxXMLSerializer::WriteComponent(TfrxComponent* c) {
  const QByteArray utf8 = WriteComponentStr(c).toUtf8();
  FStream->write("<");
  FStream->write(utf8);
  FStream->write("/>");
}

QString ComponentReferenceName(TfrxComponent* Owner, TfrxComponent* component) {
  if (!component) return {};
  TfrxComponent* root = component->Root();
  // No owner: a component nobody's tree holds (such as a data set the host made).
  if (root == component) return component->Name();
  // A bare name is enough only within one tree, so both sides must share the same root. The empty
  // result otherwise makes AppendProp leave the reference out.
  if (Owner && root == Owner->Root()) return component->Name();
  return {};
}

}  // namespace zarvel
