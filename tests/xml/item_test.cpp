#include "xml/xml_document.h"
#include "xml/xml_item.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zarvel {
namespace {

std::unique_ptr<TfrxXMLItem> WithText(const char* text) {
  auto item = std::make_unique<TfrxXMLItem>();
  item->SetName(QStringLiteral("TfrxMemoView"));
  item->SetText(QString::fromUtf8(text));
  return item;
}

// Guards lookups by whole name in any case, the first match, escaped values and open values.
TEST(TfrxXMLItemProps, GetPropFindsWholeNamesInAnyCase) {
  const struct {
    const char* text;
    const char* name;
    const char* value;
    bool exists;
  } cases[] = {
      {R"(Name="Memo1" Left="10")", "Name", "Memo1", true},
      {R"(Name="Memo1" Left="10")", "NAME", "Memo1", true},
      {R"(Name="Memo1" Left="10")", "ame", "", false},
      {R"(Name="Memo1" Left="10")", "left", "10", true},
      {R"(Name="Memo1" Left="10")", "Top", "", false},
      {R"(DataSetName="x" DataSet="y")", "DataSet", "y", true},
      {R"(DataSetName="x" DataSet="y")", "SetName", "", false},
      {R"(a="1" a="2")", "a", "1", true},
      {R"(u="a&#60;b&amp;c&#34;")", "u", "a<b&c\"", true},
      {R"(a="open)", "a", "open", true},
      {R"(a="" b="2")", "a", "", true},
      {R"(Имя="Иван" name="x")", "ИМЯ", "Иван", true},
      {"", "a", "", false},
  };
  for (const auto& c : cases) {
    auto item = WithText(c.text);
    EXPECT_EQ(item->GetProp(QString::fromUtf8(c.name)), QString::fromUtf8(c.value))
        << c.text << " / " << c.name;
    EXPECT_EQ(item->PropExists(QString::fromUtf8(c.name)), c.exists) << c.text << " / " << c.name;
  }
}

// Guards that the one-pass lookup of several attributes finds each exactly where GetProp finds it,
// also where names overlap, repeat, stand inside values or lack a closing quote.
TEST(TfrxXMLItemProps, FindPropsUtf8FindsWhatGetPropFinds) {
  const char* const texts[] = {
      R"(DataSetName="Orders" DataSet="frxDBDataset1" DataField="Name" Text="[a]")",
      R"(dataset="x" DATASET="y" datasetname="z")",
      R"(Hint="x DataField=" Text="y" DataField="real")",
      R"(Text="a&#60;b&amp;c&#34;" TagStr="" Condition="open)",
      R"(XDataField="no" Data Field="no" DataField ="no")",
      R"(Text="Сумма = [<Заказы.&#34;Сумма&#34;>]" UserName="Заказы")",
      "",
  };
  const std::string_view names[] = {"DataField", "DataSet",   "DataSetName", "TagStr",
                                    "Text",      "Condition", "UserName"};
  for (const char* text : texts) {
    auto item = WithText(text);
    std::optional<std::string_view> values[std::size(names)];
    item->FindPropsUtf8(names, values);
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const QString name =
          QString::fromUtf8(names[i].data(), static_cast<qsizetype>(names[i].size()));
      EXPECT_EQ(values[i].has_value(), item->PropExists(name)) << text << " / " << names[i];
      EXPECT_EQ(TfrxXMLItem::UnescapedPropValue(values[i]), item->GetProp(name))
          << text << " / " << names[i];
    }
  }
}

// Guards where SetProp and DeleteProp put and take pairs, byte for byte.
TEST(TfrxXMLItemProps, SetPropAndDeletePropEditTheTextInPlace) {
  const struct {
    const char* text;
    const char* name;
    const char* value;  // nullptr: DeleteProp
    const char* result;
  } cases[] = {
      {R"(a="1" b="2" c="3")", "B", "x", R"(a="1" B="x" c="3")"},
      {R"(a="1")", "d", "v", R"(a="1" d="v")"},
      {R"(a="1" )", "d", "v", R"(a="1" d="v")"},
      {"", "d", "v", R"(d="v")"},
      {R"(a="1")", "u", "<\"&\n", R"(a="1" u="&#60;&#34;&#38;&#10;")"},
      {R"(a="open)", "a", "x", R"(a="x")"},
      {R"(a="1" b="2" c="3")", "b", nullptr, R"(a="1" c="3")"},
      {R"(a="1" b="2" c="3")", "A", nullptr, R"(b="2" c="3")"},
      {R"(a="1" b="2" c="3")", "c", nullptr, R"(a="1" b="2" )"},
      {R"(a="1")", "zz", nullptr, R"(a="1")"},
      {R"(Имя="1" b="2")", "имя", nullptr, R"(b="2")"},
      {R"(Имя="1" b="2")", "ИМЯ", "2", R"(ИМЯ="2" b="2")"},
  };
  for (const auto& c : cases) {
    auto item = WithText(c.text);
    if (c.value)
      item->SetProp(QString::fromUtf8(c.name), QString::fromUtf8(c.value));
    else
      item->DeleteProp(QString::fromUtf8(c.name));
    EXPECT_EQ(item->Text(), QString::fromUtf8(c.result)) << c.text << " / " << c.name;
    EXPECT_EQ(item->Name(), QStringLiteral("TfrxMemoView"));
  }
}

// Guards that SetProp followed by GetProp gives back any value, whatever it holds.
TEST(TfrxXMLItemProps, ValuesSurviveSetAndGet) {
  TfrxXMLItem item;
  const QString values[] = {QStringLiteral("plain"), QStringLiteral("&quot; <&> \"q\""),
                            QStringLiteral("строка\r\nвторая"),
                            QString::fromUtf8("\xF0\x9F\x98\x80"), QString()};
  for (const QString& value : values) {
    item.SetProp(QStringLiteral("Text"), value);
    item.SetProp(QStringLiteral("Other"), QStringLiteral("o"));
    const QString expected =
        value == QStringLiteral("&quot; <&> \"q\"") ? QStringLiteral("\" <&> \"q\"") : value;
    EXPECT_EQ(item.GetProp(QStringLiteral("text")), expected);
    EXPECT_EQ(item.GetProp(QStringLiteral("other")), QStringLiteral("o"));
  }
}

// Guards the children list operations and their edge cases.
TEST(TfrxXMLItemTree, AddFindInsertAndMove) {
  TfrxXMLItem root;
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(root.IndexOf(&root), -1);  // never had children
  EXPECT_EQ(root.Find(QStringLiteral("x")), -1);
  TfrxXMLItem* a = root.Add(QStringLiteral("Alpha"));
  TfrxXMLItem* b = root.Add(QStringLiteral("Beta"));
  TfrxXMLItem* c = root.Add(QStringLiteral("Бета"));
  EXPECT_EQ(root.Count(), 3);
  EXPECT_EQ(root.Find(QStringLiteral("beta")), 1);
  EXPECT_EQ(root.Find(QStringLiteral("БЕТА")), 2);
  EXPECT_EQ(root.FindItem(QStringLiteral("ALPHA")), a);
  TfrxXMLItem* d = root.FindItem(QStringLiteral("Delta"));
  EXPECT_EQ(root.Count(), 4);
  EXPECT_EQ(d->Name(), QStringLiteral("Delta"));
  EXPECT_EQ(d->Parent(), &root);

  root.AddItem(a);  // within one parent: to the end
  EXPECT_EQ(root.IndexOf(a), 3);
  EXPECT_EQ(root.IndexOf(b), 0);
  root.InsertItem(1, a);
  EXPECT_EQ(root.IndexOf(a), 1);
  EXPECT_EQ(root.IndexOf(c), 2);

  TfrxXMLItem other;
  other.Add(QStringLiteral("first"));
  other.InsertItem(0, c);  // from another parent
  EXPECT_EQ(other.GetItems(0), c);
  EXPECT_EQ(c->Parent(), &other);
  EXPECT_EQ(root.IndexOf(c), -1);
  EXPECT_EQ(root.Count(), 3);
  TfrxXMLItem* grandChild = c->Add(QStringLiteral("g"));
  EXPECT_EQ(grandChild->Root(), &other);

  delete b;  // takes itself out of its parent's list
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.GetItems(0), a);
  EXPECT_EQ(root.GetItems(1), d);
}

// Guards Clear: children go, name, text and value stay, an Unloadable element becomes unloaded.
TEST(TfrxXMLItemTree, ClearKeepsTheElementItself) {
  TfrxXMLItem item;
  item.SetName(QStringLiteral("page0"));
  item.SetText(QStringLiteral("a=\"1\""));
  item.SetValue(QStringLiteral("v"));
  item.Add()->Add();
  item.Clear();
  EXPECT_EQ(item.Count(), 0);
  EXPECT_EQ(item.Name(), QStringLiteral("page0"));
  EXPECT_EQ(item.Text(), QStringLiteral("a=\"1\""));
  EXPECT_EQ(item.Value(), QStringLiteral("v"));
  EXPECT_TRUE(item.Loaded());
  item.SetUnloadable(true);
  item.Clear();
  EXPECT_FALSE(item.Loaded());
}

// Guards the caller's fields and the 40-bit offset.
TEST(TfrxXMLItemTree, CallerFieldsAndOffset) {
  TfrxXMLItem item;
  int marker = 0;
  EXPECT_EQ(item.Data(), nullptr);
  item.SetData(&marker);
  item.SetModified(true);
  item.SetOffset((std::uint64_t{1} << 40) + 12345);
  EXPECT_EQ(item.Data(), &marker);
  EXPECT_TRUE(item.Modified());
  EXPECT_EQ(item.Offset(), 12345u);
  item.SetName(QStringLiteral("n"));  // the fields live apart from the bytes
  EXPECT_EQ(item.Data(), &marker);
  EXPECT_EQ(item.Offset(), 12345u);
  const QString longName(70000, u'n');
  item.SetName(longName);
  EXPECT_EQ(item.Name(), longName);
  EXPECT_EQ(item.Offset(), 12345u);
}

// Guards that elements a document loaded stay valid in another tree after that document is gone,
// whatever chunk of the document's memory they came from: a small document, one whose first
// element needs more than a small first chunk holds, and one large enough to fill chunks of
// every size.
TEST(TfrxXMLItemTree, LoadedElementsOutliveTheirDocument) {
  const struct {
    int elements;
    int firstAttributeBytes;
  } shapes[] = {{5, 0}, {5000, 0}, {5, 60000}, {40000, 60000}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.elements);
    TfrxXMLItem keeper;
    const int last = shape.elements - 1;
    {
      TfrxXMLDocument doc;
      QByteArray bytes = test::kDeclaration + "<r>";
      for (int i = 0; i < shape.elements; ++i) {
        const QByteArray padding =
            i == 0 ? QByteArray(shape.firstAttributeBytes, 'p') : QByteArray();
        bytes += "<m i=\"" + QByteArray::number(i) + "\" p=\"" + padding + "\"><c/></m>";
      }
      bytes += "</r>";
      test::LoadBytes(doc, bytes);
      TfrxXMLItem* root = doc.Root();
      for (TfrxXMLItem* kept : {root->GetItems(last), root->GetItems(0), root->GetItems(last / 2)})
        keeper.AddItem(kept);
      delete root->GetItems(0);
    }
    ASSERT_EQ(keeper.Count(), 3);
    EXPECT_EQ(keeper.GetItems(0)->GetProp(QStringLiteral("i")), QString::number(last));
    EXPECT_EQ(keeper.GetItems(1)->GetProp(QStringLiteral("i")), QStringLiteral("0"));
    EXPECT_EQ(keeper.GetItems(1)->GetProp(QStringLiteral("p")).size(), shape.firstAttributeBytes);
    EXPECT_EQ(keeper.GetItems(2)->GetProp(QStringLiteral("i")), QString::number(last / 2));
    EXPECT_EQ(keeper.GetItems(1)->GetItems(0)->Name(), QStringLiteral("c"));
    keeper.GetItems(0)->SetProp(QStringLiteral("i"), QStringLiteral("changed"));
    keeper.GetItems(0)->Add(QStringLiteral("more"));
    EXPECT_EQ(keeper.GetItems(0)->Count(), 2);
    delete keeper.GetItems(2);
    EXPECT_EQ(keeper.GetItems(0)->GetProp(QStringLiteral("i")), QStringLiteral("changed"));
  }
}

// Guards TakeItems on loaded and on made elements: the children come in order with their subtrees
// and without a parent, the element is left without children, and each taken child lives on its
// own (freed early, kept past its document, or moved into another tree).
TEST(TfrxXMLItemTree, TakeItemsHandsTheChildrenOver) {
  TfrxXMLItem keeper;
  {
    TfrxXMLDocument doc;
    test::LoadBytes(
        doc, test::kDeclaration + "<r a=\"1\"><m i=\"0\"><c/></m><m i=\"1\"/><m i=\"2\"/></r>");
    TfrxXMLItem* root = doc.Root();
    std::vector<std::unique_ptr<TfrxXMLItem>> taken = root->TakeItems();
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(root->GetProp(QStringLiteral("a")), QStringLiteral("1"));
    ASSERT_EQ(taken.size(), 3u);
    for (std::size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i]->Parent(), nullptr);
      EXPECT_EQ(taken[i]->GetProp(QStringLiteral("i")), QString::number(i));
    }
    ASSERT_EQ(taken[0]->Count(), 1);
    EXPECT_EQ(taken[0]->GetItems(0)->Name(), QStringLiteral("c"));
    taken[1].reset();
    EXPECT_EQ(root->Count(), 0);
    keeper.AddItem(taken[2].release());
    EXPECT_TRUE(root->TakeItems().empty());
  }
  ASSERT_EQ(keeper.Count(), 1);
  EXPECT_EQ(keeper.GetItems(0)->GetProp(QStringLiteral("i")), QStringLiteral("2"));

  TfrxXMLItem made;
  made.Add(QStringLiteral("x"))->Add(QStringLiteral("y"));
  made.Add(QStringLiteral("z"));
  std::vector<std::unique_ptr<TfrxXMLItem>> taken = made.TakeItems();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0]->Name(), QStringLiteral("x"));
  EXPECT_EQ(taken[0]->GetItems(0)->Parent(), taken[0].get());
  EXPECT_EQ(taken[1]->Name(), QStringLiteral("z"));
  made.Add(QStringLiteral("after"));
  EXPECT_EQ(made.Count(), 1);
}

// Guards destruction of a very deep tree: no recursion, so no stack overflow.
TEST(TfrxXMLItemTree, DestroyingAMillionLevelsDeepTree) {
  auto root = std::make_unique<TfrxXMLItem>();
  TfrxXMLItem* item = root.get();
  for (int i = 0; i < 1000000; ++i) item = item->Add();
  EXPECT_EQ(item->Root(), root.get());
  root.reset();
}

}  // namespace
}  // namespace zarvel
