// Reading: XMLToObj, ReadRootComponent, ReadComponentStr, ReadComponent, ReadPersistentStr,
// fix-ups.
#include "fr3/io/xml_serializer.h"

#include "base/ansi_codepage.h"
#include "base/ascii_text.h"
#include "fr3/classes/opaque_component.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/views.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/prop_lookup_cache.h"
#include "fr3/io/shared_texts.h"
#include "fr3/io/text_convert.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"
#include "xml/xml_document.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

#include <QStringDecoder>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace zarvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One attribute of a scanned attribute text; neither part is unescaped.
struct RawAttribute {
  std::string_view Name;
  std::string_view Value;
};

// Scans "name=\"value\"" pairs left to right: blanks are skipped, the name runs up to the next
// "=" (blanks before it dropped), the value from the first double quote behind it to the next
// one. The scan ends at a missing "=", an empty name or a missing opening quote; a value without
// its closing quote runs to the end. `f` returns whether to go on with the next pair.
template <class F>
void ScanAttributes(std::string_view s, F&& f) {
  const char* p = s.data();
  const char* const end = p + s.size();
  // The next `c` at or behind `from`, or `end`. Names and most values are short: a plain loop
  // finds them sooner than a call; long texts are searched in bulk.
  const auto next = [end](const char* from, char c) {
    for (const char* stop = from + std::min<std::ptrdiff_t>(end - from, 16); from < stop; ++from)
      if (*from == c) return from;
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
  };
  while (p < end) {
    while (p < end && IsBlank(*p)) ++p;
    const char* nameBegin = p;
    p = next(p, '=');
    if (p == end) return;
    const char* nameEnd = p;
    while (nameEnd > nameBegin && IsBlank(nameEnd[-1])) --nameEnd;
    if (nameEnd == nameBegin) return;
    p = next(p, '"');
    if (p == end) return;
    const char* valueBegin = ++p;
    p = next(p, '"');
    if (!f(RawAttribute{std::string_view(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin)),
                        std::string_view(valueBegin, static_cast<std::size_t>(p - valueBegin))}))
      return;
    if (p < end) ++p;
  }
}

// The position of the first "." in a property name, or npos. Names are short: a plain loop beats
// a call to a bulk search.
std::size_t FindDot(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == '.') return i;
  return std::string_view::npos;
}

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString Unescape(std::string_view raw) {
  QString text = FromUtf8(raw);
  return raw.find('&') == std::string_view::npos ? text : UnescapeXmlValue(text);
}

// Old-format files hold some texts as UTF-8 bytes that were read as ANSI characters: turn the
// characters back into bytes of the system ANSI code page and decode those as UTF-8. Bytes that
// are no valid UTF-8 were real ANSI text (typed into the file by hand, say): that reading stays,
// as decoding them would turn every such letter into a replacement character.
QString AnsiCharactersAsUtf8(const QString& text) {
  const QByteArray bytes = UnicodeToAnsi(text);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(bytes);  // decoding runs when the result becomes a QString
  return utf8.hasError() ? text : QString::fromUtf8(bytes);
}

// Refuses an element tree deeper than kMaxComponentNesting (opaque subtrees included), so that
// nothing built from it later nests deeper either. Returns the number of elements.
std::size_t CheckNesting(const TfrxXMLItem& root) {
  std::vector<std::pair<const TfrxXMLItem*, int>> pending{{&root, 1}};
  std::size_t elements = 0;
  while (!pending.empty()) {
    const auto [item, depth] = pending.back();
    pending.pop_back();
    ++elements;
    if (item->Count() == 0) continue;
    if (depth >= kMaxComponentNesting) throw Exception(QStringLiteral("Nesting too deep"));
    for (int i = 0; i < item->Count(); ++i) pending.emplace_back(item->GetItems(i), depth + 1);
  }
  return elements;
}

// The raw value of the first attribute named "Name" in any case, or none.
std::optional<std::string_view> NameAttribute(std::string_view text) {
  std::optional<std::string_view> value;
  ScanAttributes(text, [&](const RawAttribute& a) {
    if (EqualsAsciiIgnoringCase(a.Name, "Name")) value = a.Value;
    return !value;
  });
  return value;
}

// Asks the processor to fetch the start of an element's attribute text. The texts of a large
// document lie far beyond the caches by the time objects are made from them; fetched while the
// elements before are read, they are at hand when their turn comes.
void PrefetchText(const TfrxXMLItem& item) {
  constexpr std::size_t kLine = 64;
  constexpr std::size_t kAhead = 1024;  // the attribute text of a typical text object
  const std::string_view text = item.TextUtf8();
  for (std::size_t at = 0; at < text.size() && at < kAhead; at += kLine)
    __builtin_prefetch(text.data() + at);
}

// The children of an element being read, in order. Consuming ones are taken out of the element
// first, so that each can be freed with its subtree as soon as its objects are made: the
// elements then shrink while the objects grow, instead of all staying until their parent is done.
class ElementChildren {
public:
  ElementChildren(TfrxXMLItem& item, bool consume)
      : FItem(&item),
        FTaken(consume ? item.TakeItems() : decltype(FTaken){}),
        FCount(consume ? static_cast<int>(FTaken.size()) : item.Count()) {}

  int Count() const { return FCount; }
  // The child at `index`; none past the end or once freed.
  TfrxXMLItem* At(int index) const {
    if (index >= FCount) return nullptr;
    return FTaken.empty() ? FItem->GetItems(index) : FTaken[static_cast<std::size_t>(index)].get();
  }
  // Frees a taken child with its subtree; children that were not taken stay in their element.
  void Free(int index) {
    if (!FTaken.empty()) FTaken[static_cast<std::size_t>(index)].reset();
  }

private:
  TfrxXMLItem* FItem;
  std::vector<std::unique_ptr<TfrxXMLItem>> FTaken;
  int FCount;
};

}  // namespace

TfrxXMLSerializer::TfrxXMLSerializer(QIODevice* stream)
    : FStream(stream), FPropData(&frxDefaultPropDataHandler()) {}

TfrxXMLSerializer::~TfrxXMLSerializer() = default;

void TfrxXMLSerializer::AddError(const QString& text) {
  const auto it = std::lower_bound(FErrors.begin(), FErrors.end(), text);
  if (it == FErrors.end() || *it != text) FErrors.insert(it, text);
}

QString TfrxXMLSerializer::ToText(std::string_view raw) const {
  return FOldFormat ? AnsiCharactersAsUtf8(Unescape(raw)) : Unescape(raw);
}

QString TfrxXMLSerializer::SharedText(std::string_view raw, bool textObjectText) {
  const auto convert = [this, textObjectText](std::string_view r) {
    return textObjectText ? ToText(r) : Unescape(r);
  };
  if (!FSharedTexts) return convert(raw);
  // ToText differs from Unescape only for old-format files.
  const std::uint8_t conversion = textObjectText && FOldFormat ? 1 : 0;
  return FSharedTexts->Text(raw, conversion, convert);
}

void TfrxXMLSerializer::XMLToObj(const QString& s, TfrxPersistent* Obj) {
  const QByteArray utf8 = s.toUtf8();
  XMLToObj(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), Obj);
}

void TfrxXMLSerializer::XMLToObj(std::string_view utf8, TfrxPersistent* Obj) {
  if (!Obj) return;
  ScanAttributes(utf8, [&](const RawAttribute& a) {
    try {
      ApplyAttribute(*Obj, a.Name, a.Value);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
    return true;
  });
}

void TfrxXMLSerializer::ApplyAttribute(TfrxPersistent& target, std::string_view name,
                                       std::string_view value, PreparedStep* step) {
  using Action = TfrxPreparedAttributes::Action;
  // Dotted names walk owned sub-objects; a part that names none ends the walk and the rest,
  // dots included, is taken as the property name, which then matches nothing.
  TfrxPersistent* obj = &target;
  for (std::size_t dot = FindDot(name); dot != std::string_view::npos; dot = FindDot(name)) {
    const TfrxPropInfo* prop = FindProp(obj->ClassInfo(), name.substr(0, dot));
    if (!prop || prop->Kind != TfrxPropKind::SubObject) break;
    TfrxPersistent* sub = prop->GetObj(*obj);
    if (!sub) return;
    obj = sub;
    if (step) step->Path.emplace_back(prop, &sub->ClassInfo());
    name.remove_prefix(dot + 1);
  }
  const TfrxClassInfo& cls = obj->ClassInfo();
  const auto setText = [&](TfrxPersistent& textObject, QString text) {
    auto& memo = static_cast<TfrxCustomMemoView&>(textObject);
    if (!step) return memo.SetText(std::move(text));
    memo.SetText(text);
    step->Done = Action::Text;
    step->Text = std::move(text);
  };

  if (name.size() == 1 && cls.IsComponent()) {
    auto& c = static_cast<TfrxComponent&>(*obj);
    const auto geometry = [&](Action action, void (TfrxComponent::*set)(double)) {
      const double number = StrToFloatAnySeparator(value);
      (c.*set)(number);
      if (step) {
        step->Done = action;
        step->Float = number;
      }
    };
    switch (name[0]) {
      case 'l': return geometry(Action::Left, &TfrxComponent::SetLeft);
      case 't': return geometry(Action::Top, &TfrxComponent::SetTop);
      case 'w': return geometry(Action::Width, &TfrxComponent::SetWidth);
      case 'h': return geometry(Action::Height, &TfrxComponent::SetHeight);
      case 'x':
      case 'u':
        if (cls.HasFlag(frxTextObjectClass)) {
          setText(c, SharedText(value, name[0] == 'u'));
          return;
        }
        break;
      default: break;
    }
  }
  if (EqualBytes(name, "Text")) {
    if (cls.HasFlag(frxStringListClass)) {
      static_cast<TfrxStrings&>(*obj).SetText(Unescape(value));
      return;
    }
    if (cls.HasFlag(frxTextObjectClass)) {
      setText(*obj, SharedText(value, true));
      return;
    }
  }
  if (EqualBytes(name, "PropData")) {
    FPropData->ReadPropData(*this, *obj, value);
    return;
  }
  if (cls.HasFlag(frxReportClass) && EqualsAsciiIgnoringCase(name, "Name")) {
    if (step) step->Done = Action::Nothing;
    return;
  }
  ApplyGeneral(*obj, name, value, step);
}

void TfrxXMLSerializer::ApplyGeneral(TfrxPersistent& obj, std::string_view name,
                                     std::string_view value, PreparedStep* step) {
  using Action = TfrxPreparedAttributes::Action;
  const TfrxPropInfo* prop = FindProp(obj.ClassInfo(), name);
  if (!prop && obj.ClassInfo().HasFlag(frxKeepsUnknownAttributes)) {
    obj.KeepAttribute(name, value);
    return;
  }
  const auto note = [&](Action action) {
    if (!step) return;
    step->Done = action;
    step->Prop = prop;
  };
  if (!prop || !prop->HasSetter()) return note(Action::Nothing);
  const auto setOrd = [&](std::int64_t ordinal) {
    prop->SetOrd(obj, ordinal);
    note(Action::Ord);
    if (step) step->Ord = ordinal;
  };
  switch (prop->Kind) {
    case TfrxPropKind::Integer:
    case TfrxPropKind::Char:
    case TfrxPropKind::WChar: return setOrd(StrToInt(value));
    case TfrxPropKind::Set:
      return setOrd(static_cast<std::uint32_t>(StrToInt(value)) & prop->EnumType->FullMask());
    case TfrxPropKind::Int64: return setOrd(StrToInt64(value));
    case TfrxPropKind::Enumeration: {
      const std::optional<std::int32_t> number = TryStrToInt(value);
      const std::int64_t ordinal = number ? *number : prop->EnumType->Find(value);
      if (!prop->EnumType->IsValid(ordinal))
        throw EConvertError(QStringLiteral("Invalid property value \"%1\" for %2")
                                .arg(FromUtf8(value), QString::fromLatin1(prop->Name.c_str())));
      return setOrd(ordinal);
    }
    case TfrxPropKind::Float: {
      const double number = StrToFloatAnySeparator(value);
      prop->SetFloat(obj, number);
      note(Action::Float);
      if (step) step->Float = number;
      return;
    }
    case TfrxPropKind::String: {
      // Component names are unique: sharing them would only cost.
      QString text;
      if (!obj.ClassInfo().IsComponent() || !EqualBytes(name, "Name"))
        text = SharedText(value, false);
      else if (value.data() == FElementName.Raw.data() && value.size() == FElementName.Raw.size())
        text = FElementName.Text;
      else
        text = Unescape(value);
      prop->SetStr(obj, text);
      note(Action::String);
      if (step) step->Text = std::move(text);
      return;
    }
    case TfrxPropKind::Variant: prop->SetVar(obj, QVariant(Unescape(value))); return;
    case TfrxPropKind::Reference:
      FFixups.push_back(TfrxFixupItem{&obj, prop, FromUtf8(value)});
      return;
    case TfrxPropKind::SubObject: return note(Action::Nothing);
  }
}

const TfrxPropInfo* TfrxXMLSerializer::FindProp(const TfrxClassInfo& cls, std::string_view name) {
  if (!FPropLookup) FPropLookup = std::make_unique<PropLookupCache>();
  return FPropLookup->Find(cls, name);
}

TfrxPreparedAttributes::TfrxPreparedAttributes(QByteArray utf8) : FText(std::move(utf8)) {
  ScanAttributes(std::string_view(FText.constData(), static_cast<std::size_t>(FText.size())),
                 [this](const RawAttribute& a) {
                   FSteps.push_back(Step{a.Name, a.Value});
                   return true;
                 });
}

void TfrxXMLSerializer::ApplyPrepared(TfrxPreparedAttributes& attributes, TfrxPersistent& obj) {
  // Notes are made on the first object only: a failed attribute stays to be read anew.
  const bool first = !attributes.FClass;
  if (first) attributes.FClass = &obj.ClassInfo();
  const bool replay = !first && attributes.FClass == &obj.ClassInfo();
  // A replayed step that walks the sub-objects of the replayed step before it (a font's
  // attributes) takes the object that one found: setting a sub-object's properties leaves the
  // object's sub-objects as they are.
  TfrxPersistent* subject = nullptr;  // the step before's, when it was replayed
  for (PreparedStep& step : attributes.FSteps) {
    TfrxPersistent* const before = std::exchange(subject, nullptr);
    try {
      if (replay && step.Done != TfrxPreparedAttributes::Action::Unknown) {
        subject = step.SharesPath && before ? before : WalkNoted(step, obj);
        if (subject) {
          Replay(step, *subject);
          continue;
        }
      }
      ApplyAttribute(obj, step.Name, step.Value, first ? &step : nullptr);
    } catch (const Exception& e) {
      subject = nullptr;
      step.Done = TfrxPreparedAttributes::Action::Unknown;
      AddError(e.Message());
    }
  }
  if (first)
    for (std::size_t i = 1; i < attributes.FSteps.size(); ++i)
      attributes.FSteps[i].SharesPath = attributes.FSteps[i].Path == attributes.FSteps[i - 1].Path;
}

TfrxPersistent* TfrxXMLSerializer::WalkNoted(const PreparedStep& step, TfrxPersistent& target) {
  TfrxPersistent* obj = &target;
  for (const auto& [prop, cls] : step.Path) {
    obj = prop->GetObj(*obj);
    if (!obj || &obj->ClassInfo() != cls) return nullptr;
  }
  return obj;
}

void TfrxXMLSerializer::Replay(const PreparedStep& step, TfrxPersistent& subject) {
  using Action = TfrxPreparedAttributes::Action;
  switch (step.Done) {
    case Action::Unknown:
    case Action::Nothing: break;
    case Action::Left: static_cast<TfrxComponent&>(subject).SetLeft(step.Float); break;
    case Action::Top: static_cast<TfrxComponent&>(subject).SetTop(step.Float); break;
    case Action::Width: static_cast<TfrxComponent&>(subject).SetWidth(step.Float); break;
    case Action::Height: static_cast<TfrxComponent&>(subject).SetHeight(step.Float); break;
    case Action::Text: static_cast<TfrxCustomMemoView&>(subject).SetText(step.Text); break;
    case Action::Ord: step.Prop->SetOrd(subject, step.Ord); break;
    case Action::Float: step.Prop->SetFloat(subject, step.Float); break;
    case Action::String: step.Prop->SetStr(subject, step.Text); break;
  }
}

TfrxComponent* TfrxXMLSerializer::FindInOwner(const QString& name) const {
  return FOwner && !name.isEmpty() ? FOwner->FindObject(name) : nullptr;
}

void TfrxXMLSerializer::ResolveFixups() {
  // Items are taken out first: a setter may start another read on this serializer.
  std::vector<TfrxFixupItem> items;
  items.swap(FFixups);
  for (const TfrxFixupItem& item : items) {
    try {
      if (item.Value == QLatin1StringView("nil")) {
        item.PropInfo->SetRef(*item.Obj, nullptr);
        continue;
      }
      TfrxComponent* found = FindInOwner(item.Value);
      if (!found) found = FindReferencedComponent(FOwner, item.Value);
      if (found && found->InheritsFrom(item.PropInfo->PropClass()))
        item.PropInfo->SetRef(*item.Obj, found);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
  }
  FPropData->EndReferences(*this, true);
}

void TfrxXMLSerializer::CopyFixupList(std::vector<TfrxFixupItem>& FixList) const {
  FixList.insert(FixList.end(), FFixups.begin(), FFixups.end());
}

void TfrxXMLSerializer::ReadRootComponent(TfrxComponent* Root, TfrxXMLItem* XMLItem) {
  if (!FOwner) FOwner = Root;
  std::unique_ptr<TfrxXMLDocument> document;
  if (!XMLItem) {
    document = std::make_unique<TfrxXMLDocument>();
    document->LoadFromStream(*FStream);
    FOldFormat = document->OldVersion();
    XMLItem = document->Root();
  }
  // Every element may name an object: the name index grows once instead of many times. Up to a
  // bound far above real templates, so that a file of millions of bare elements, which name
  // nothing, does not reserve for them all up front.
  constexpr std::size_t kMaxReservedNames = std::size_t(1) << 18;
  Root->ReserveNames(std::min(CheckNesting(*XMLItem), kMaxReservedNames));
  const bool consume = FConsumesItems || document;
  FSharedTexts = std::make_unique<SharedTexts>();
  struct DropSharedTexts {
    std::unique_ptr<SharedTexts>& texts;
    ~DropSharedTexts() { texts.reset(); }
  } dropSharedTexts{FSharedTexts};
  FPropData->BeginReferences(*this, FOwner);
  std::vector<TfrxComponent*> loaded;
  // Depth first with an explicit stack, children in order: the call stack does not grow with
  // nesting, and objects are remembered in reading order. When consuming, an element's children
  // are taken out of it before they are read, and each goes with its subtree as soon as its
  // objects are made: the elements shrink as the objects grow, so that only the elements still to
  // read stand beside the objects made so far, never the whole file's tree beside all its objects.
  struct Frame {
    ElementChildren children;
    TfrxComponent* obj;
    int next;
  };
  std::vector<Frame> frames;
  if (TfrxComponent* obj = ReadItem(*XMLItem, nullptr, *Root, loaded))
    frames.push_back({ElementChildren(*XMLItem, consume), obj, 0});
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next == top.children.Count()) {
      frames.pop_back();
      // Every object below this element is made: the element is no longer needed.
      if (!frames.empty()) frames.back().children.Free(frames.back().next - 1);
      continue;
    }
    const int index = top.next++;
    TfrxXMLItem* child = top.children.At(index);
    LookAhead(top.children.At(top.next), top.children.At(top.next + 1));
    if (TfrxComponent* obj = ReadItem(*child, top.obj, *Root, loaded))
      frames.push_back({ElementChildren(*child, consume), obj, 0});
    else
      top.children.Free(index);
  }
  ResolveFixups();
  for (TfrxComponent* c : loaded) {
    c->SetIsLoading(false);
    if (!c->ClassInfo().HasFlag(frxReportClass)) c->Loaded();
  }
}

void TfrxXMLSerializer::LookAhead(const TfrxXMLItem* next, const TfrxXMLItem* afterNext) const {
  if (afterNext) PrefetchText(*afterNext);
  if (next && FOwner)
    if (const auto name = NameAttribute(next->TextUtf8())) FOwner->PrefetchNameLookup(*name);
}

TfrxComponent* TfrxXMLSerializer::ReadItem(TfrxXMLItem& item, TfrxComponent* parent,
                                           TfrxComponent& root,
                                           std::vector<TfrxComponent*>& loaded) {
  // The name read below stands for this element only: its view dies with the element's text.
  struct ForgetElementName {
    ElementName& name;
    ~ForgetElementName() { name = {}; }
  } forgetElementName{FElementName};
  const std::string_view elementName = item.NameUtf8();
  const bool inherited = EqualsAsciiIgnoringCase(elementName, "inherited");
  const TfrxClassInfo* cls = nullptr;
  if (!inherited) {
    // Siblings mostly are of one class: the registry is asked only when the class changes.
    if (!FLastElementClass || !EqualBytes(FLastElementClass->ClassNameUtf8(), elementName))
      FLastElementClass = TfrxClassRegistry::Instance().Find(elementName);
    cls = FLastElementClass;
    if (!cls || !cls->IsComponent() || !cls->CanCreate()) {
      AddError(QStringLiteral("Не удалось найти класс ") + FromUtf8(elementName));
      if (parent) {
        auto* opaque = parent->Add(std::make_unique<TfrxOpaqueComponent>(item));
        try {
          opaque->SetName(item.GetProp(QStringLiteral("Name")));
        } catch (const Exception&) {
          // The name is taken or no identifier: the element keeps it in its text all the same.
        }
      }
      return nullptr;
    }
  }

  const std::string_view text = item.TextUtf8();
  TfrxComponent* obj = nullptr;
  if (!parent) {
    obj = &root;
  } else {
    if (const std::optional<std::string_view> nameValue = NameAttribute(text)) {
      FElementName = {*nameValue, Unescape(*nameValue)};
      obj = FindInOwner(FElementName.Text);
    }
    if (!obj && !inherited)
      obj = parent->Add(
          std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(cls->Create().release())));
  }
  if (!obj) return nullptr;

  obj->SetIsLoading(true);
  loaded.push_back(obj);
  XMLToObj(text, obj);
  return obj;
}

TfrxComponent* TfrxXMLSerializer::ReadComponentStr(TfrxComponent* Root, const QString& s,
                                                   bool DontFixup) {
  assert(Root && "the new component needs an owner");
  FOwner = Root;
  const QString trimmed = s.trimmed();
  if (trimmed.isEmpty()) return nullptr;
  const qsizetype blank = trimmed.indexOf(u' ');
  const QString className = blank < 0 ? trimmed : trimmed.left(blank);
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  if (!cls || !cls->IsComponent() || !cls->CanCreate()) throw EClassNotFound(className);
  const QByteArray attributes = blank < 0 ? QByteArray() : trimmed.mid(blank + 1).toUtf8();
  return ReadComponentUtf8(
      Root, *cls, nullptr,
      std::string_view(attributes.constData(), static_cast<std::size_t>(attributes.size())),
      DontFixup);
}

TfrxComponent* TfrxXMLSerializer::ReadComponentUtf8(TfrxComponent* Root, const TfrxClassInfo& cls,
                                                    TfrxPreparedAttributes* base,
                                                    std::string_view text, bool DontFixup) {
  assert(Root && "the new component needs an owner");
  FOwner = Root;
  TfrxComponent* c = Root->Add(
      std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(cls.Create().release())));
  FPropData->BeginReferences(*this, Root);
  c->SetIsLoading(true);
  if (base) ApplyPrepared(*base, *c);
  XMLToObj(text, c);
  if (DontFixup) {
    FPropData->EndReferences(*this, false);
    ClearFixups();
  } else {
    ResolveFixups();
  }
  c->SetIsLoading(false);
  if (!cls.HasFlag(frxReportClass)) c->Loaded();
  return c;
}

TfrxComponent* TfrxXMLSerializer::ReadComponent(TfrxComponent* Root) {
  // One tag up to its ">"; when it is no empty element, the tags inside it up to its end tag are
  // read and dropped so the stream stands behind the element.
  const auto readTag = [this]() -> QByteArray {
    QByteArray tag;
    char ch = 0;
    while (FStream->getChar(&ch) && ch != '<') {}
    while (FStream->getChar(&ch) && ch != '>') tag.append(ch);
    return tag;
  };
  QByteArray tag = readTag();
  if (tag.isEmpty()) return nullptr;
  const bool empty = tag.endsWith('/');
  if (empty) tag.chop(1);
  if (!empty) {
    for (int depth = 1; depth > 0;) {
      const QByteArray inner = readTag();
      if (inner.isEmpty()) break;
      if (inner.startsWith('/'))
        --depth;
      else if (!inner.endsWith('/'))
        ++depth;
    }
  }
  const QString text =
      FOldFormat
          ? AnsiToUnicode(std::string_view(tag.constData(), static_cast<std::size_t>(tag.size())))
          : QString::fromUtf8(tag);
  return ReadComponentStr(Root, text);
}

void TfrxXMLSerializer::ReadPersistentStr(TfrxComponent* Root, TfrxPersistent* Obj,
                                          const QString& s) {
  FOwner = Root;
  FPropData->BeginReferences(*this, Root);
  XMLToObj(s, Obj);
  ResolveFixups();
}

TfrxComponent* FindReferencedComponent(TfrxComponent* Owner, const QString& name) {
  if (!Owner || name.isEmpty() || name.contains(u'.')) return nullptr;
  return Owner->FindObject(name);
}

}  // namespace zarvel
