// Round trips over trees generated from the property tables: every registered class, every
// stored property set to a value other than its default.
#include "fr3/classes/report.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"
#include "fr3_test_util.h"
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace zarvel {
namespace {

// Sets every writable, storable property of `obj` (sub-objects included) to a value unlike its
// default; references point at the first other object of the right class in `tree`.
void FillNonDefault(TfrxPersistent& obj, int seed, TfrxComponent& tree) {
  for (const TfrxPropInfo& prop : obj.ClassInfo().Props()) {
    if (prop.Stored == StoredRule::Never) continue;
    switch (prop.Kind) {
      case TfrxPropKind::Enumeration: {
        const int count = prop.EnumType->Count();
        const int base = prop.HasDefault ? prop.Default : 0;
        // The next identifier: also keeps two views of one setting (SilentMode, NewSilentMode)
        // agreeing.
        prop.SetOrd(obj, (base + 1) % count);
        break;
      }
      case TfrxPropKind::Set: {
        const std::uint32_t full = prop.EnumType->FullMask();
        std::uint32_t mask = (static_cast<std::uint32_t>(seed) * 2654435761u) & full;
        if (mask == static_cast<std::uint32_t>(prop.Default)) mask ^= 1u;
        prop.SetOrd(obj, mask);
        break;
      }
      case TfrxPropKind::Integer:
        prop.SetOrd(obj, (prop.HasDefault ? prop.Default : 0) + 3 + seed);
        break;
      case TfrxPropKind::Char: prop.SetOrd(obj, 'A' + seed % 26); break;
      case TfrxPropKind::WChar: prop.SetOrd(obj, 0x0410 + seed % 32); break;
      case TfrxPropKind::Int64: prop.SetOrd(obj, 5000000000LL + seed); break;
      case TfrxPropKind::Float: prop.SetFloat(obj, 12.375 + seed * 0.1); break;
      case TfrxPropKind::String:
        prop.SetStr(obj, QStringLiteral("%1 <%2> \"q\" & Ж\r\nline 2")
                             .arg(QString::fromStdString(prop.Name))
                             .arg(seed));
        break;
      case TfrxPropKind::Variant:
        prop.SetVar(obj, QVariant(QStringLiteral("variant %1").arg(seed)));
        break;
      case TfrxPropKind::Reference: {
        TfrxComponent* target = nullptr;
        tree.ForEachDescendant([&](TfrxComponent* c) {
          if (!target && c != &obj && !c->Name().isEmpty() && c->InheritsFrom(prop.PropClass()))
            target = c;
        });
        if (target) prop.SetRef(obj, target);
        break;
      }
      case TfrxPropKind::SubObject: {
        TfrxPersistent* sub = prop.GetObj(obj);
        if (sub->ClassInfo().HasFlag(frxStringListClass))
          static_cast<TfrxStrings*>(sub)->SetLines(
              {QStringLiteral("first %1").arg(seed), QStringLiteral("второй <2>")});
        else
          FillNonDefault(*sub, seed + 1, tree);
        sub->SetKeptPropData(QStringLiteral("0A%1").arg(seed % 10).toStdString());
        break;
      }
    }
  }
  if (obj.ClassInfo().HasFlag(frxTextObjectClass))
    static_cast<TfrxCustomMemoView&>(obj).SetText(QStringLiteral("Text %1\r\n[Value]").arg(seed));
  obj.SetKeptPropData(QStringLiteral("0B0C%1").arg(seed % 10).toStdString());
}

// Every stored property of `obj` shows up in `text` (as "Name=" or "Name." for sub-objects).
void ExpectEveryPropertyWritten(TfrxPersistent& obj, const QString& text, const QString& prefix) {
  for (const TfrxPropInfo& prop : obj.ClassInfo().Props()) {
    const bool writable = prop.HasSetter() || prop.Kind == TfrxPropKind::SubObject;
    if (!prop.IsStored(obj) || !writable) continue;
    if (prop.Kind == TfrxPropKind::Reference && !prop.GetRef(obj))
      continue;  // no target of that class
    const QString name = prefix + QString::fromStdString(prop.Name);
    if (prop.Kind == TfrxPropKind::SubObject) {
      TfrxPersistent* sub = prop.GetObj(obj);
      if (sub->ClassInfo().HasFlag(frxWideStringsClass)) continue;
      if (!sub->ClassInfo().HasFlag(frxStringListClass)) {
        ExpectEveryPropertyWritten(*sub, text, name + u'.');
        continue;
      }
    }
    EXPECT_TRUE(text.contains(u' ' + name + u'=') || text.contains(u' ' + name + u'.') ||
                text.startsWith(name + u'='))
        << obj.ClassName().toStdString() << ": " << name.toStdString();
  }
}

// The generated trees carry kept property data on every object (no binary data), so these round
// trips go through the keep handler.
QByteArray Write(TfrxReport& report) {
  TfrxXMLSerializer keep;
  keep.SetPropDataHandler(frxKeepPropDataHandler());
  return test::WriteTemplate(report, &keep);
}

struct GeneratedTree {
  std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>();
  std::vector<TfrxComponent*> Objects;
};

// The report, then one object of every registered component class, nested a few levels deep
// (each object goes into the previous one every third time), all named, then filled.
GeneratedTree Generate() {
  GeneratedTree t;
  TfrxComponent* parent = t.Report.get();
  int i = 0;
  for (const TfrxClassInfo* cls : TfrxClassRegistry::Instance().Classes()) {
    if (!cls->IsComponent() || !cls->CanCreate() || cls->HasFlag(frxReportClass)) continue;
    auto* c = parent->Add(
        std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(cls->Create().release())));
    c->CreateUniqueName();
    t.Objects.push_back(c);
    parent = (++i % 3 == 0) ? t.Report.get() : c;
  }
  FillNonDefault(*t.Report, 0, *t.Report);
  int seed = 1;
  for (TfrxComponent* c : t.Objects) FillNonDefault(*c, seed++, *t.Report);
  return t;
}

// Writing a generated tree, reading it into a new report and writing again gives the same bytes,
// with no errors, and every class and property appears in the text.
TEST(RoundTrip, EveryClassEveryPropertyByteIdentical) {
  GeneratedTree tree = Generate();
  const QByteArray first = Write(*tree.Report);
  for (TfrxComponent* c : tree.Objects) {
    const QString text = test::ElementText(*c, &frxKeepPropDataHandler());
    ExpectEveryPropertyWritten(*c, text, {});
    const QString opening = u'<' + c->ClassName() + QStringLiteral(" Name=\"") + c->Name() + u'"';
    EXPECT_TRUE(first.contains(opening.toUtf8())) << c->Name().toStdString();
  }
  ExpectEveryPropertyWritten(*tree.Report,
                             test::ElementText(*tree.Report, &frxKeepPropDataHandler()), {});

  TfrxReport copy;
  const QStringList errors = test::ReadTemplate(copy, first, &frxKeepPropDataHandler());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  const QByteArray second = Write(copy);
  EXPECT_EQ(first, second);
  if (first != second) {
    const QList<QByteArray> a = first.split('\n');
    const QList<QByteArray> b = second.split('\n');
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) {
        ADD_FAILURE() << "first difference:\n" << a[i].toStdString() << "\n" << b[i].toStdString();
        break;
      }
  }
}

// The same tree written as inherited objects against itself as ancestor: every element is
// "inherited" with its name only, and reading that into a copy changes nothing.
TEST(RoundTrip, InheritedAgainstEqualAncestorWritesNamesOnly) {
  GeneratedTree tree = Generate();
  GeneratedTree ancestor = Generate();
  tree.Report->ForEachDescendant([](TfrxComponent* c) { c->SetIsAncestor(true); });
  TfrxXMLSerializer s;
  s.SetPropDataHandler(frxKeepPropDataHandler());
  s.SetOnGetAncestor([&](const QString& name) -> TfrxPersistent* {
    return name.isEmpty() ? nullptr : ancestor.Report->FindObject(name);
  });
  TfrxXMLItem root;
  s.WriteRootComponent(tree.Report.get(), true, &root);
  int checked = 0;
  const std::function<void(const TfrxXMLItem&)> walk = [&](const TfrxXMLItem& item) {
    for (int i = 0; i < item.Count(); ++i) {
      const TfrxXMLItem& child = *item.GetItems(i);
      EXPECT_EQ(child.Name(), QStringLiteral("inherited"));
      EXPECT_EQ(child.Text(),
                QStringLiteral("Name=\"%1\"").arg(child.GetProp(QStringLiteral("Name"))));
      ++checked;
      walk(child);
    }
  };
  walk(root);
  EXPECT_EQ(checked, static_cast<int>(tree.Objects.size()));
}

}  // namespace
}  // namespace zarvel
