/*
 * Stores the parts of an object that its published properties do not cover as a binary stream in
 * the hexadecimal PropData attribute, and reads them back. Writing walks the class's table of
 * defined properties, appends a name and a value for each one that has data, and drops the result
 * when it equals the ancestor's. Reading decodes the entries one by one and sends each to a
 * published property, to a report collection, to a dialog position or to the object's kept data.
 * Kept data uses the same entry form as the stream, so such values are written back byte for byte.
 */
#include "fr3/io/defined_properties.h"

#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/io/binary_coding.h"
#include "fr3/io/binary_collection.h"
#include "fr3/io/binary_value_stream.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/text_convert.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_info.h"
#include "fr3/model/component.h"

#include "xml/xml_document.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

#include <QBuffer>

#include <array>
#include <cmath>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace zarvel {

namespace {

// ---------------------------------------------------------------------------------------------
// Values kept as read: the object's kept property data holds entries in stream form.

struct KeptEntry {
  // The UTF-8 name without its length byte.
  QByteArray Name;
  // The whole value in stream form, type byte included, so it can be appended to a stream as it
  // stands.
  QByteArray Value;
};

// Splits the kept data into entries in their stored order. Values are skipped over, not decoded,
// so any type can be kept; malformed data raises EBinaryDataError.
std::vector<KeptEntry> KeptEntries(const TfrxPersistent& obj) {
  std::vector<KeptEntry> entries;
  const std::string& kept = obj.KeptPropData();
  TfrxBinaryReader reader(QByteArrayView(kept.data(), static_cast<qsizetype>(kept.size())));
  while (!reader.AtEnd()) {
    KeptEntry entry;
    entry.Name = reader.ReadName().toUtf8();
    entry.Value = reader.SkipValue();
    entries.push_back(std::move(entry));
  }
  return entries;
}

// ---------------------------------------------------------------------------------------------
// Collection items: their attribute texts through the serializer.

QString ItemText(TfrxXMLSerializer& serializer, const TfrxPersistent& item) {
  // The serializer takes a non-const pointer, while the collections being written are reached
  // through const references.
  return serializer.ObjToXML(const_cast<TfrxPersistent*>(&item));
}

// Applies an item's attribute text: with the serializer of the running template load when the
// owning report has one (its references are then resolved with the rest of the template), else
// with a serializer made for it that resolves the item's references at once.
void ApplyItemText(TfrxReport* report, TfrxPersistent& item, const QString& text) {
  if (report && report->XMLSerializer()) {
    report->XMLSerializer()->XMLToObj(text, &item);
    return;
  }
  TfrxXMLSerializer serializer(nullptr);
  // The owner is what OwningReport falls back on when an item that is not a component carries
  // property data of its own.
  serializer.SetOwner(report);
  serializer.ReadPersistentStr(report, &item, text);
}

// The property a possibly dotted name reaches from `obj` (sub-objects walked), or none.
const TfrxPropInfo* FindDottedProp(TfrxPersistent*& obj, const QString& dottedName) {
  // For "Font.Name" the loop takes one step, moves obj to the Font sub-object, and Name is then
  // looked up there. A name without a dot skips the loop and is looked up on obj itself. The
  // caller's pointer is changed, so it must set the value on the object it gets back.
  const QStringList parts = dottedName.split(QLatin1Char('.'));
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const TfrxPropInfo* prop = obj->ClassInfo().FindProp(parts[i].toStdString());
    if (!prop || prop->Kind != TfrxPropKind::SubObject || !prop->GetObj) return nullptr;
    obj = prop->GetObj(*obj);
    if (!obj) return nullptr;
  }
  return obj->ClassInfo().FindProp(parts.last().toStdString());
}

// Converts a stream value to the ordinal that SetOrd takes. A break out of the switch means the
// value does not fit the property's kind and ends in the exception below.
std::int64_t OrdinalOf(const TfrxPropInfo& prop, const TfrxStreamValue& value) {
  switch (value.Type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      // Enumeration ordinals are checked against the type; for the other kinds the integer is used
      // as read, and for a set it is taken as the ready bit mask.
      if (prop.Kind == TfrxPropKind::Enumeration && !prop.EnumType->IsValid(value.Integer)) break;
      return value.Integer;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
      if (prop.Kind != TfrxPropKind::Enumeration) break;
      return value.Type == TValueType::vaTrue ? 1 : 0;
    case TValueType::vaIdent:
      if (prop.Kind == TfrxPropKind::Enumeration) {
        const int ordinal = prop.EnumType->Find(value.Text.toStdString());
        if (ordinal >= 0) return ordinal;
      }
      break;
    case TValueType::vaSet:
      if (prop.Kind == TfrxPropKind::Set) {
        // Each element sets the bit of its ordinal: elements with ordinals 0 and 2 give 1 + 4 = 5,
        // and an empty set gives 0. One unknown element rejects the whole set.
        std::int64_t mask = 0;
        for (const QString& element : value.Set) {
          const int bit = prop.EnumType->Find(element.toStdString());
          if (bit < 0) throw EBinaryDataError();
          mask |= std::int64_t{1} << bit;
        }
        return mask;
      }
      break;
    default: break;
  }
  throw EBinaryDataError();
}

// Identifiers count as text, so a string or reference stored as vaIdent is accepted too.
QString TextOf(const TfrxStreamValue& value) {
  switch (value.Type) {
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
    case TValueType::vaIdent: return value.Text;
    default: throw EBinaryDataError();
  }
}

// Integer forms are accepted as well, so a whole number stored as vaInt8 can still fill a
// floating-point property.
double NumberOf(const TfrxStreamValue& value) {
  switch (value.Type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64: return static_cast<double>(value.Integer);
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaDouble: return value.Number;
    default: throw EBinaryDataError();
  }
}

// Integers of any stored width become a 64-bit variant, and both vaNull and vaNil give an invalid
// one. Binary data, sets and lists reach TextOf and raise EBinaryDataError.
QVariant VariantOf(const TfrxStreamValue& value) {
  switch (value.Type) {
    case TValueType::vaFalse: return false;
    case TValueType::vaTrue: return true;
    case TValueType::vaNull:
    case TValueType::vaNil: return QVariant();
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64: return QVariant::fromValue(value.Integer);
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaDouble: return value.Number;
    default: return TextOf(value);
  }
}

// Sets the property `name` (dotted names reach sub-objects) of `obj` from a value of the stream.
// A name the object does not publish, a read-only property or a value that does not fit raises
// EBinaryDataError. References are resolved like those of the rest of the template.
void ApplyStreamValue(TfrxReport* report, TfrxPersistent& obj, const QString& name,
                      const TfrxStreamValue& value) {
  // FindDottedProp moves target to the sub-object that owns the property, so the setters below
  // must be called on target and not on obj.
  TfrxPersistent* target = &obj;
  const TfrxPropInfo* prop = FindDottedProp(target, name);
  if (!prop || !prop->HasSetter()) throw EBinaryDataError();
  switch (prop->Kind) {
    case TfrxPropKind::Integer:
    case TfrxPropKind::Char:
    case TfrxPropKind::WChar:
    case TfrxPropKind::Enumeration:
    case TfrxPropKind::Set:
    case TfrxPropKind::Int64: prop->SetOrd(*target, OrdinalOf(*prop, value)); break;
    case TfrxPropKind::Float: prop->SetFloat(*target, NumberOf(value)); break;
    case TfrxPropKind::String: prop->SetStr(*target, TextOf(value)); break;
    case TfrxPropKind::Variant: prop->SetVar(*target, VariantOf(value)); break;
    case TfrxPropKind::Reference: {
      const QString reference =
          value.Type == TValueType::vaNil ? QStringLiteral("nil") : TextOf(value);
      // References go through the attribute text form, for example FlowTo="Memo2", so that the
      // serializer resolves them. The text carries the property's own name without the dotted
      // path, because target is already the sub-object.
      ApplyItemText(report, *target,
                    QString::fromStdString(prop->Name) + QStringLiteral("=\"") + reference +
                        QLatin1Char('"'));
      break;
    }
    default: throw EBinaryDataError();
  }
}

// Fills a collection from either stored form; `add` appends a new item and returns it.
template <class AddItem>
void ApplyCollection(TfrxReport* report, const TfrxCollectionData& data, AddItem add) {
  // In the current form each text describes one whole item, so a new item is added per text, in
  // stream order.
  if (!data.Legacy) {
    for (const QString& text : data.Texts) ApplyItemText(report, add(), text);
    return;
  }
  // Items are added in stream order, and the optional Order is not consulted. The item joins the
  // collection before its values are applied, so a value that does not fit leaves it there with
  // the properties set so far.
  for (const TfrxLegacyCollectionItem& legacy : data.LegacyItems) {
    TfrxPersistent& item = add();
    for (const auto& [name, value] : legacy.Properties) ApplyStreamValue(report, item, name, value);
  }
}

// A template because data sets, variables and styles are separate collection types that share only
// Count and Items.
template <class Collection>
QStringList ItemTexts(TfrxXMLSerializer& serializer, const Collection& collection) {
  QStringList texts;
  texts.reserve(collection.Count());
  for (int i = 0; i < collection.Count(); ++i)
    texts.append(ItemText(serializer, collection.Items(i)));
  return texts;
}

// ---------------------------------------------------------------------------------------------
// The table of defined properties.

// How a defined property is stored.
enum class Storage {
  Kept,        // kept as read, written back unchanged
  DataSets,    // the report's data set list
  Variables,   // the report's variables
  Styles,      // the report's styles
  DialogLeft,  // Left of a dialog component, rounded
  DialogTop,   // Top of a dialog component, rounded
  Graphic,     // a picture's graphic, kept as read after it was decoded once
};

// When a defined property is written.
enum class Rule { Always, WhenKept, InReport };

// The value form a kept property must have.
enum class Form { Integer, Binary, Collection };

struct DefinedProperty {
  // Written with this spelling and matched without regard to case when read. Kept data is searched
  // by the exact spelling, which works because ReadValue files a value under this name and not
  // under the one in the stream.
  const char* Name;
  Storage Store;
  Rule When;
  // Used for kept values, to check what is read and to choose the value of a new object; the
  // report collections and dialog positions have their forms fixed in ReadValue and WriteValue.
  Form ValueForm;
};

// Used when the class has no property named Left or Top that FindProp returns; otherwise
// ReadPropData sets that property and nothing is kept.
constexpr DefinedProperty kComponentProps[] = {
    {"Left", Storage::Kept, Rule::WhenKept, Form::Integer},
    {"Top", Storage::Kept, Rule::WhenKept, Form::Integer},
};
// Written even when the collections are empty, each then as the two bytes vaList and vaNull.
constexpr DefinedProperty kReportProps[] = {
    {"Datasets", Storage::DataSets, Rule::Always, Form::Collection},
    {"Variables", Storage::Variables, Rule::Always, Form::Collection},
    {"Style", Storage::Styles, Rule::Always, Form::Collection},
};
constexpr DefinedProperty kDialogComponentProps[] = {
    {"pLeft", Storage::DialogLeft, Rule::InReport, Form::Integer},
    {"pTop", Storage::DialogTop, Rule::InReport, Form::Integer},
};
constexpr DefinedProperty kQueryProps[] = {
    {"Parameters", Storage::Kept, Rule::Always, Form::Collection},
};
constexpr DefinedProperty kCrossProps[] = {
    {"Memos", Storage::Kept, Rule::Always, Form::Binary},
};
constexpr DefinedProperty kRichProps[] = {
    {"RichEdit", Storage::Kept, Rule::Always, Form::Binary},
};
constexpr DefinedProperty kOleProps[] = {
    {"OLE", Storage::Kept, Rule::WhenKept, Form::Binary},
};
constexpr DefinedProperty kChartProps[] = {
    {"Chart", Storage::Kept, Rule::Always, Form::Binary},
    {"ChartElevation", Storage::Kept, Rule::Always, Form::Integer},
    {"SeriesData", Storage::Kept, Rule::Always, Form::Collection},
};
// PictureGraphic and SetPictureGraphic look this entry up by the literal name "Data", so the three
// must change together.
constexpr DefinedProperty kPictureProps[] = {
    {"Data", Storage::Graphic, Rule::WhenKept, Form::Binary},
};

struct ClassProps {
  const char* ClassName;
  std::span<const DefinedProperty> Props;
};

// Base classes before the classes derived from them, so inherited entries come first.
constexpr ClassProps kClassProps[] = {
    {"TfrxReport", kReportProps},     {"TfrxDialogComponent", kDialogComponentProps},
    {"TfrxCustomQuery", kQueryProps}, {"TfrxCustomCrossView", kCrossProps},
    {"TfrxRichView", kRichProps},     {"TfrxOLEView", kOleProps},
    {"TfrxChartView", kChartProps},   {"TPicture", kPictureProps},
};

// Walks from the class itself up through its parents, so a class also counts as derived from
// itself. Comparing names means the table above needs no access to the class tables it refers to.
bool DerivesFrom(const TfrxClassInfo& info, const char* className) {
  for (const TfrxClassInfo* c = &info; c; c = c->Parent())
    if (c->ClassNameUtf8() == className) return true;
  return false;
}

using PropList = std::vector<const DefinedProperty*>;

// The array order is the writing order: a component derived from TfrxDialogComponent gets Left,
// Top, pLeft, pTop. The pointers lead into the constant tables above and stay valid for the whole
// run.
PropList BuildPropList(const TfrxClassInfo& info) {
  PropList list;
  if (info.IsComponent())
    for (const DefinedProperty& p : kComponentProps) list.push_back(&p);
  for (const ClassProps& cp : kClassProps)
    if (DerivesFrom(info, cp.ClassName))
      for (const DefinedProperty& p : cp.Props) list.push_back(&p);
  return list;
}

// The defined properties of a class, in writing order; computed once per class. Each thread keeps
// its last few answers, as a writer asks for the same few classes (an object's and those of its
// sub-objects) over and over: entries of the shared cache are never changed or moved once made.
const PropList& DefinedPropertiesOf(const TfrxClassInfo& info) {
  struct Answer {
    const TfrxClassInfo* info = nullptr;
    const PropList* list = nullptr;
  };
  // Found without taking the lock. Unused slots hold a null class, which never equals the address
  // of a real one.
  thread_local std::array<Answer, 8> recent;
  thread_local std::size_t next = 0;
  for (const Answer& answer : recent)
    if (answer.info == &info) return *answer.list;
  static std::mutex lock;
  static std::unordered_map<const TfrxClassInfo*, PropList> cache;
  // Held while a missing list is built, so two threads cannot insert the same class at once.
  // References to the map's elements survive later insertions, which lets the per-thread answers
  // be used after the lock is released.
  const std::lock_guard guard(lock);
  auto it = cache.find(&info);
  if (it == cache.end()) it = cache.emplace(&info, BuildPropList(info)).first;
  // The slots are reused in turn: the ninth answer a thread fetches goes to 8 % 8 = 0 and replaces
  // the first.
  recent[next++ % recent.size()] = {&info, &it->second};
  return it->second;
}

const DefinedProperty* FindDefined(const TfrxClassInfo& info, const QString& name) {
  for (const DefinedProperty* p : DefinedPropertiesOf(info))
    if (name.compare(QLatin1String(p->Name), Qt::CaseInsensitive) == 0) return p;
  return nullptr;
}

// ---- writing

bool HasData(const DefinedProperty& p, const TfrxPersistent& obj, const TfrxPersistent* ancestor) {
  switch (p.When) {
    case Rule::Always: return true;
    // The cast relies on the tables giving InReport only to dialog components.
    case Rule::InReport: return static_cast<const TfrxComponent&>(obj).Report() != nullptr;
    case Rule::WhenKept: {
      // A kept value equal to the ancestor's is left out. Without an ancestor, having any value is
      // enough.
      const QByteArray value = KeptDefinedValue(obj, p.Name);
      return !value.isEmpty() && (!ancestor || KeptDefinedValue(*ancestor, p.Name) != value);
    }
  }
  return false;
}

// The cross table's "Memos" document for a table whose memos were never read: the root "cross"
// with its ten groups, empty.
QByteArray EmptyCrossMemos() {
  TfrxXMLDocument document;
  TfrxXMLItem* root = document.Root();
  root->SetName(QStringLiteral("cross"));
  for (const char* group :
       {"cellmemos", "cellheadermemos", "columnmemos", "columntotalmemos", "cornermemos",
        "rowmemos", "rowtotalmemos", "cellfunctions", "columnsort", "rowsort"})
    root->Add(QString::fromLatin1(group));
  QByteArray bytes;
  // The buffer writes directly into bytes and has to be open before the document is saved to it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  document.SaveToStream(buffer);
  return bytes;
}

// A kept property that is written always but was never read gets the value of a new object.
void WriteNewValue(const DefinedProperty& p, TfrxBinaryWriter& writer) {
  // Collections become an empty list, and RichEdit and Chart an empty vaBinary. The number 345
  // does not fit a signed byte, so the writer stores it as vaInt16 with the bytes 0x59, 0x01.
  const QLatin1String name(p.Name);
  if (p.ValueForm == Form::Collection)
    WriteCollectionTexts(writer, {});
  else if (name == QLatin1String("Memos"))
    writer.WriteBinary(EmptyCrossMemos());
  else if (name == QLatin1String("ChartElevation"))
    writer.WriteInteger(345);  // the chart component's own default
  else
    writer.WriteBinary(QByteArrayView());
}

void WriteValue(const DefinedProperty& p, TfrxXMLSerializer* serializer, const TfrxPersistent& obj,
                TfrxBinaryWriter& writer) {
  switch (p.Store) {
    case Storage::Kept:
    case Storage::Graphic: {
      // The kept bytes already begin with their type byte, so they are appended raw. An empty
      // result means nothing was kept, since a real value has at least that byte.
      const QByteArray value = KeptDefinedValue(obj, p.Name);
      if (value.isEmpty())
        WriteNewValue(p, writer);
      else
        writer.WriteRaw(value);
      break;
    }
    case Storage::DataSets:
      WriteCollectionTexts(
          writer,
          ItemTexts(
              *serializer,
              const_cast<TfrxReport&>(static_cast<const TfrxReport&>(obj)).EnabledDataSets()));
      break;
    case Storage::Variables:
      WriteCollectionTexts(writer,
                           ItemTexts(*serializer, static_cast<const TfrxReport&>(obj).Variables()));
      break;
    case Storage::Styles:
      WriteCollectionTexts(writer,
                           ItemTexts(*serializer, static_cast<const TfrxReport&>(obj).Styles()));
      break;
    case Storage::DialogLeft:
      // Positions are stored as whole numbers with halves rounded away from zero: 12.5 is written
      // as 13 and -12.5 as -13.
      writer.WriteInteger(std::llround(static_cast<const TfrxComponent&>(obj).Left()));
      break;
    case Storage::DialogTop:
      writer.WriteInteger(std::llround(static_cast<const TfrxComponent&>(obj).Top()));
      break;
  }
}

// ---- reading

void ReadValue(const DefinedProperty& p, TfrxPersistent& obj, TfrxBinaryReader& reader) {
  // Taken before the type byte is consumed, so that BytesSince returns the complete value.
  const qsizetype start = reader.Position();
  switch (p.Store) {
    case Storage::Kept:
      // The decoded result is discarded; the read moves the position and checks the form. A
      // mismatch raises before anything is stored, so an earlier kept value remains.
      switch (p.ValueForm) {
        case Form::Integer: reader.ReadInteger(); break;
        case Form::Binary: reader.ReadBinary(); break;
        case Form::Collection: ReadCollectionData(reader); break;
      }
      SetKeptDefinedValue(obj, p.Name, reader.BytesSince(start));
      break;
    case Storage::Graphic:
      TfrxGraphic::FromPropertyData(reader.ReadBinary());  // a damaged picture ends the attribute
      SetKeptDefinedValue(obj, p.Name, reader.BytesSince(start));
      break;
    case Storage::DataSets: {
      auto& report = static_cast<TfrxReport&>(obj);
      // The whole collection is decoded before the list is cleared, so bytes that cannot be
      // decoded leave the existing entries alone.
      const TfrxCollectionData data = ReadCollectionData(reader);
      report.EnabledDataSets().Clear();
      // The return type is spelled out because a lambda without it would deduce a value type and
      // not return the new item by reference.
      ApplyCollection(&report, data,
                      [&report]() -> TfrxPersistent& { return report.EnabledDataSets().Add(); });
      break;
    }
    case Storage::Variables: {
      auto& report = static_cast<TfrxReport&>(obj);
      const TfrxCollectionData data = ReadCollectionData(reader);
      // Cleared first, so the variables read replace those already in the report and are not added
      // to them.
      report.Variables().Clear();
      ApplyCollection(&report, data,
                      [&report]() -> TfrxPersistent& { return report.Variables().Add(); });
      break;
    }
    case Storage::Styles: {
      auto& report = static_cast<TfrxReport&>(obj);
      const TfrxCollectionData data = ReadCollectionData(reader);
      report.Styles().Clear();
      ApplyCollection(&report, data,
                      [&report]() -> TfrxPersistent& { return report.Styles().Add(); });
      break;
    }
    case Storage::DialogLeft:
      static_cast<TfrxComponent&>(obj).SetLeft(static_cast<double>(reader.ReadInteger()));
      break;
    case Storage::DialogTop:
      static_cast<TfrxComponent&>(obj).SetTop(static_cast<double>(reader.ReadInteger()));
      break;
  }
}

// A component knows its report; other objects, such as pictures and collection items, are placed
// through the serializer's owner. The result is null when neither leads to a report.
TfrxReport* OwningReport(TfrxPersistent& obj, TfrxXMLSerializer& serializer) {
  if (obj.ClassInfo().IsComponent()) return static_cast<TfrxComponent&>(obj).Report();
  TfrxComponent* owner = serializer.Owner();
  return owner ? owner->Report() : nullptr;
}

}  // namespace

// Returns the value with its type byte, or an empty array when the name is absent. The early
// return spares objects without kept data the parsing.
QByteArray KeptDefinedValue(const TfrxPersistent& obj, std::string_view name) {
  if (obj.KeptPropData().empty()) return {};
  for (const KeptEntry& entry : KeptEntries(obj))
    if (entry.Name == QByteArrayView(name.data(), static_cast<qsizetype>(name.size())))
      return entry.Value;
  return {};
}

// Replaces, adds or, with empty bytes, removes one entry. A replaced entry moves to the end, which
// does not affect the written attribute because that follows the table order.
void SetKeptDefinedValue(TfrxPersistent& obj, std::string_view name, const QByteArray& valueBytes) {
  std::vector<KeptEntry> entries = KeptEntries(obj);
  const QByteArray key(name.data(), static_cast<qsizetype>(name.size()));
  std::erase_if(entries, [&key](const KeptEntry& e) { return e.Name == key; });
  if (!valueBytes.isEmpty()) entries.push_back({key, valueBytes});
  std::string kept;
  for (const KeptEntry& entry : entries) {
    // The same form as TfrxBinaryWriter::WriteName: "Data" becomes the byte 4 and its four
    // letters, followed directly by the value. One length byte limits a name to 255 bytes.
    kept.push_back(static_cast<char>(entry.Name.size()));
    kept.append(entry.Name.constData(), static_cast<std::size_t>(entry.Name.size()));
    kept.append(entry.Value.constData(), static_cast<std::size_t>(entry.Value.size()));
  }
  obj.SetKeptPropData(std::move(kept));
}

TfrxGraphic PictureGraphic(const TfrxPicture& picture) {
  const QByteArray value = KeptDefinedValue(picture, "Data");
  if (value.isEmpty()) return {};
  // The kept value still has its type and length in front, which ReadBinary checks and strips.
  // Malformed data gives an empty graphic instead of an exception.
  TfrxBinaryReader reader(value);
  try {
    return TfrxGraphic::FromPropertyData(reader.ReadBinary());
  } catch (const EBinaryDataError&) {
    return {};
  }
}

void SetPictureGraphic(TfrxPicture& picture, const TfrxGraphic& graphic) {
  QByteArray value;
  // An empty graphic leaves value empty, which removes the entry, so the picture then has no Data
  // to write.
  if (!graphic.IsEmpty()) TfrxBinaryWriter(value).WriteBinary(graphic.PropertyData());
  SetKeptDefinedValue(picture, "Data", value);
}

// The serializer is dereferenced only for the report's data sets, variables and styles; objects of
// other classes do not need one.
QByteArray DefinedPropertiesStream(TfrxXMLSerializer* serializer, const TfrxPersistent& obj,
                                   const TfrxPersistent* ancestor) {
  QByteArray stream;
  TfrxBinaryWriter writer(stream);
  for (const DefinedProperty* p : DefinedPropertiesOf(obj.ClassInfo())) {
    if (!HasData(*p, obj, ancestor)) continue;
    writer.WriteName(QLatin1String(p->Name));
    WriteValue(*p, serializer, obj, writer);
  }
  return stream;
}

QString WritePropData(TfrxXMLSerializer& serializer, const TfrxPersistent& obj,
                      const TfrxPersistent* ancestor) {
  // With the ancestor also passed as its own ancestor below, its WhenKept values drop out of its
  // stream. A value that differs therefore appears only in the object's stream, the checksums
  // differ and the attribute is written.
  const QByteArray stream = DefinedPropertiesStream(&serializer, obj, ancestor);
  if (stream.isEmpty()) return {};
  // The ancestor's stream is made by the same rules, so kept values equal to the ancestor's are
  // left out of both.
  if (ancestor &&
      StreamCrc32(stream) == StreamCrc32(DefinedPropertiesStream(&serializer, *ancestor, ancestor)))
    return {};
  return StreamToHex(stream);
}

void ReadPropData(TfrxXMLSerializer& serializer, TfrxPersistent& obj, std::string_view hexValue) {
  QByteArray stream;
  HexToStream(hexValue, stream);
  // The reader only views stream, so the array must stay unchanged while entries are read.
  TfrxBinaryReader reader(stream);
  try {
    while (!reader.AtEnd()) {
      const QString name = reader.ReadName();
      // A property of the class takes precedence over a defined property of the same name.
      // ReadValue takes any stored type, and ApplyStreamValue decides whether it fits.
      if (obj.ClassInfo().FindProp(name.toStdString())) {
        ApplyStreamValue(OwningReport(obj, serializer), obj, name, reader.ReadValue());
        continue;
      }
      const DefinedProperty* defined = FindDefined(obj.ClassInfo(), name);
      // An unknown name ends the attribute quietly; entries already applied stay in place.
      if (!defined) return;
      ReadValue(*defined, obj, reader);
    }
  } catch (const Exception&) {
    // Damaged data ends this attribute only; what was read before stays.
  }
}

namespace {

// Adapter without state that lets the serializer reach the two functions above through the
// TfrxPropDataHandler interface.
class TfrxBinaryPropDataHandler final : public TfrxPropDataHandler {
public:
  QString WritePropData(TfrxXMLSerializer& serializer, TfrxPersistent& obj,
                        TfrxPersistent* ancestor) override {
    // The namespace must be spelled out, because inside the class the bare name finds this member
    // function and hides the free one.
    return zarvel::WritePropData(serializer, obj, ancestor);
  }
  void ReadPropData(TfrxXMLSerializer& serializer, TfrxPersistent& obj,
                    std::string_view value) override {
    zarvel::ReadPropData(serializer, obj, value);
  }
};

}  // namespace

TfrxPropDataHandler& frxBinaryPropDataHandler() {
  // Created on the first call and shared by all callers, who receive a reference and do not own
  // it.
  static TfrxBinaryPropDataHandler handler;
  return handler;
}

}  // namespace zarvel
