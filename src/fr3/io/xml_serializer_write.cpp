// Writing: ObjToXML, WriteRootComponent, WriteComponentStr, WriteComponent.
#include "fr3/io/xml_serializer.h"

#include "fr3/classes/opaque_component.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/views.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/text_convert.h"
#include "fr3/model/component.h"
#include "xml/xml_document.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

#include <cmath>
#include <vector>

namespace zarvel {

namespace {

bool NeedsEscape(QStringView value) {
  for (QChar c : value) {
    const char16_t u = c.unicode();
    if (u == 0 || u == u'\n' || u == u'\r' || u == u'"' || u == u'&' || u == u'<' || u == u'>')
      return true;
  }
  return false;
}

void AppendEscaped(QString& out, const QString& value) {
  if (NeedsEscape(value))
    out += EscapeXmlValue(value);
  else
    out += value;
}

void AppendName(QString& out, QStringView add, const std::string& name) {
  out += u' ';
  out += add;
  out += QLatin1StringView(name.data(), static_cast<qsizetype>(name.size()));
}

// One trailing line break (CR LF, or a lone LF) dropped, as text objects and lists are written.
QString WithoutTrailingBreak(const QString& text) {
  if (text.endsWith(QLatin1StringView("\r\n"))) return text.left(text.size() - 2);
  if (text.endsWith(u'\n')) return text.left(text.size() - 1);
  return text;
}

// Sets IsWriting on the object and its ancestor while they are written, also on failure.
class WritingFlags {
public:
  WritingFlags(TfrxPersistent& obj, TfrxPersistent* ancestor) {
    for (TfrxPersistent* p : {&obj, ancestor})
      if (p && p->ClassInfo().IsComponent()) {
        auto* c = static_cast<TfrxComponent*>(p);
        c->SetIsWriting(true);
        FSet[FCount++] = c;
      }
  }
  ~WritingFlags() {
    for (int i = 0; i < FCount; ++i) FSet[i]->SetIsWriting(false);
  }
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
  if (!other || other->Kind != prop.Kind || other->EnumType != prop.EnumType) return nullptr;
  return other;
}

}  // namespace

QString TfrxXMLSerializer::ObjToXML(TfrxPersistent* Obj, const QString& Add,
                                    TfrxPersistent* Ancestor) {
  QString out;
  if (Obj) AppendObj(out, *Obj, Add, Ancestor);
  return out;
}

void TfrxXMLSerializer::AppendObj(QString& out, TfrxPersistent& obj, QStringView add,
                                  TfrxPersistent* ancestor) {
  const TfrxClassInfo& cls = obj.ClassInfo();
  if (!ancestor && FOnGetAncestor && cls.IsComponent())
    ancestor = FOnGetAncestor(static_cast<TfrxComponent&>(obj).Name());
  WritingFlags writing(obj, ancestor);

  for (const TfrxPropInfo& prop : cls.Props())
    if (prop.IsStored(obj)) AppendProp(out, obj, prop, add, ancestor);
  for (const auto& [name, value] : obj.KeptAttributes()) {
    AppendName(out, add, name);
    out += QLatin1StringView("=\"");
    out += QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    out += u'"';
  }

  if (cls.HasFlag(frxTextObjectClass)) {
    const QString& text = static_cast<TfrxCustomMemoView&>(obj).Text();
    const bool same = ancestor && ancestor->ClassInfo().HasFlag(frxTextObjectClass) &&
                      static_cast<TfrxCustomMemoView*>(ancestor)->Text() == text;
    if (!same) {
      out += QLatin1StringView(" Text=\"");
      AppendEscaped(out, WithoutTrailingBreak(text));
      out += u'"';
    }
  }

  const QString propData = FPropData->WritePropData(*this, obj, ancestor);
  if (!propData.isEmpty()) {
    out += u' ';
    out += add;
    out += QLatin1StringView("PropData=\"");
    out += propData;
    out += u'"';
  }
}

void TfrxXMLSerializer::AppendProp(QString& out, TfrxPersistent& obj, const TfrxPropInfo& prop,
                                   QStringView add, TfrxPersistent* ancestor) {
  const TfrxPropInfo* ap = AncestorProp(obj, prop, ancestor);
  switch (prop.Kind) {
    case TfrxPropKind::Integer:
    case TfrxPropKind::Char:
    case TfrxPropKind::WChar:
    case TfrxPropKind::Enumeration:
    case TfrxPropKind::Set:
    case TfrxPropKind::Int64: {
      const std::int64_t value = prop.GetOrd(obj);
      if (!FSerializeDefaultValues) {
        if (ap) {
          if (ap->GetOrd(*ancestor) == value) return;
        } else if (prop.HasDefault && prop.Default == value) {
          return;
        }
      }
      AppendName(out, add, prop.Name);
      out += QLatin1StringView("=\"");
      if (prop.Kind == TfrxPropKind::Enumeration && prop.EnumType->IsValid(value)) {
        const std::string_view ident = prop.EnumType->Identifier(static_cast<int>(value));
        out += QLatin1StringView(ident.data(), static_cast<qsizetype>(ident.size()));
      } else if (prop.Kind == TfrxPropKind::Set) {
        out += QString::number(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
      } else {
        out += QString::number(value);
      }
      out += u'"';
      return;
    }
    case TfrxPropKind::Float: {
      const double value = prop.GetFloat(obj);
      if (ap && !FSerializeDefaultValues && std::fabs(ap->GetFloat(*ancestor) - value) < 1e-6)
        return;
      AppendName(out, add, prop.Name);
      out += QLatin1StringView("=\"");
      out += FloatToText(value);
      out += u'"';
      return;
    }
    case TfrxPropKind::String: {
      const QString value = prop.GetStr(obj);
      if (value.isEmpty() || (ap && ap->GetStr(*ancestor) == value)) return;
      AppendName(out, add, prop.Name);
      out += QLatin1StringView("=\"");
      AppendEscaped(out, value);
      out += u'"';
      return;
    }
    case TfrxPropKind::Variant: {
      const QVariant value = prop.GetVar(obj);
      if (ap && ap->GetVar(*ancestor) == value) return;
      QString text;
      if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        text = FloatToText(value.toDouble());
      else if (value.typeId() == QMetaType::Bool)
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      else
        text = value.toString();
      if (text.isEmpty()) return;
      AppendName(out, add, prop.Name);
      out += QLatin1StringView("=\"");
      AppendEscaped(out, text);
      out += u'"';
      return;
    }
    case TfrxPropKind::Reference: {
      TfrxComponent* value = prop.GetRef(obj);
      QString text;
      if (ap) {
        TfrxComponent* old = ap->GetRef(*ancestor);
        if (!value && !old) return;
        if (value && old && value->Name().compare(old->Name(), Qt::CaseInsensitive) == 0) return;
        text = value ? ComponentReferenceName(FOwner, value) : QStringLiteral("nil");
      } else {
        if (!value) return;
        text = ComponentReferenceName(FOwner, value);
      }
      if (text.isEmpty()) return;
      AppendName(out, add, prop.Name);
      out += QLatin1StringView("=\"");
      out += text;
      out += u'"';
      return;
    }
    case TfrxPropKind::SubObject: {
      // Sub-objects made on first use are not made for writing: one not made yet reads as the
      // shared initial object, which writing leaves unchanged.
      auto* sub = const_cast<TfrxPersistent*>(prop.ReadObj(obj));
      if (!sub) return;
      auto* ancestorSub = ap ? const_cast<TfrxPersistent*>(ap->ReadObj(*ancestor)) : nullptr;
      if (sub->ClassInfo().HasFlag(frxStringListClass)) {
        if (sub->ClassInfo().HasFlag(frxWideStringsClass)) return;
        const QString text = static_cast<TfrxStrings*>(sub)->Text();
        if (ancestorSub && ancestorSub->ClassInfo().HasFlag(frxStringListClass) &&
            static_cast<TfrxStrings*>(ancestorSub)->Text() == text)
          return;
        AppendName(out, add, prop.Name);
        out += QLatin1StringView(".Text=\"");
        AppendEscaped(out, WithoutTrailingBreak(text));
        out += u'"';
        return;
      }
      QString prefix;
      prefix.reserve(add.size() + static_cast<qsizetype>(prop.Name.size()) + 1);
      prefix += add;
      prefix += QLatin1StringView(prop.Name.data(), static_cast<qsizetype>(prop.Name.size()));
      prefix += u'.';
      AppendObj(out, *sub, prefix, ancestorSub);
      return;
    }
  }
}

void TfrxXMLSerializer::WriteRootComponent(TfrxComponent* Root, bool SaveChildren,
                                           TfrxXMLItem* XMLItem, bool Streaming) {
  if (!FOwner) FOwner = Root;
  std::unique_ptr<TfrxXMLDocument> document;
  if (!XMLItem) {
    document = std::make_unique<TfrxXMLDocument>();
    document->SetAutoIndent(true);
    XMLItem = document->Root();
  }
  WriteTree(*Root, *XMLItem, SaveChildren, Streaming);
  if (document) document->SaveToStream(*FStream);
}

void TfrxXMLSerializer::WriteItem(TfrxComponent& c, TfrxXMLItem& item, bool isRoot,
                                  bool streaming) {
  if (&c.ClassInfo() == &TfrxOpaqueComponent::StaticClass()) {
    static_cast<TfrxOpaqueComponent&>(c).WriteTo(item);
    return;
  }
  item.SetNameUtf8(c.IsAncestor() && !streaming ? std::string_view("inherited")
                                                : c.ClassInfo().ClassNameUtf8());
  QString text;
  if (!isRoot) {
    text += QLatin1StringView("Name=\"");
    text += c.Name();
    text += u'"';
  }
  AppendObj(text, c, {}, nullptr);
  const QByteArray utf8 = text.toUtf8();
  item.SetTextUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void TfrxXMLSerializer::WriteTree(TfrxComponent& root, TfrxXMLItem& rootItem, bool saveChildren,
                                  bool streaming) {
  WriteItem(root, rootItem, true, streaming);
  if (!saveChildren) return;
  // Depth first with an explicit stack, in list order: the call stack does not grow with nesting.
  struct Frame {
    const TfrxComponent* component;
    TfrxXMLItem* item;
    std::size_t next;
  };
  std::vector<Frame> frames{{&root, &rootItem, 0}};
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next == top.component->Objects().size() ||
        &top.component->ClassInfo() == &TfrxOpaqueComponent::StaticClass()) {
      frames.pop_back();
      continue;
    }
    TfrxComponent* child = top.component->Objects()[top.next++];
    TfrxXMLItem* childItem = top.item->Add();
    WriteItem(*child, *childItem, false, streaming);
    frames.push_back({child, childItem, 0});
  }
}

QString TfrxXMLSerializer::WriteComponentStr(TfrxComponent* c) {
  if (&c->ClassInfo() == &TfrxOpaqueComponent::StaticClass()) {
    const TfrxXMLItem& element = static_cast<TfrxOpaqueComponent*>(c)->Element();
    return element.Name() + u' ' + element.Text();
  }
  return c->ClassName() + ObjToXML(c);
}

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
  if (Owner && root == Owner->Root()) return component->Name();
  return {};
}

}  // namespace zarvel
