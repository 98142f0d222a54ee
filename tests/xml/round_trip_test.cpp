#include "xml/xml_document.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zarvel {
namespace {

// Fills `root` with a random tree of about `count` elements: names ASCII and Cyrillic, attribute
// values with every escaped character, Cyrillic and characters outside the 16-bit range. With
// `unloadable`, some elements outside other Unloadable ones are marked (as pages are).
void Generate(TfrxXMLItem* root, int count, unsigned seed, bool unloadable) {
  std::mt19937 random(seed);
  const QString names[] = {QStringLiteral("TfrxMemoView"), QStringLiteral("m12"),
                           QStringLiteral("b3"),           QStringLiteral("page0"),
                           QStringLiteral("Страница"),     QStringLiteral("item")};
  const QString props[] = {QStringLiteral("l"), QStringLiteral("t"), QStringLiteral("Text"),
                           QStringLiteral("Font.Name"), QStringLiteral("Имя")};
  const QString pieces[] = {
      QStringLiteral("a"),  QStringLiteral("Итого"),  QStringLiteral(" "),
      QStringLiteral("<"),  QStringLiteral(">"),      QStringLiteral("&"),
      QStringLiteral("\""), QStringLiteral("\r\n"),   QStringLiteral("&quot;"),
      QStringLiteral("\t"), QStringLiteral("37,795"), QString::fromUtf8("\xF0\x9F\x98\x80")};
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  root->SetName(QStringLiteral("preparedreport"));
  std::vector<TfrxXMLItem*> parents{root};
  for (int i = 0; i < count; ++i) {
    TfrxXMLItem* parent = parents[static_cast<std::size_t>(pick(static_cast<int>(parents.size())))];
    TfrxXMLItem* item = parent->Add(names[pick(6)]);
    for (int p = pick(4); p > 0; --p) {
      QString value;
      for (int k = pick(12); k > 0; --k) value += pieces[pick(12)];
      item->SetProp(props[pick(5)], value);
    }
    bool insideUnloadable = false;
    for (const TfrxXMLItem* up = parent; up; up = up->Parent())
      insideUnloadable |= up->Unloadable();
    if (unloadable && !insideUnloadable && pick(5) == 0) item->SetUnloadable(true);
    if (pick(3) == 0) parents.push_back(item);
  }
}

// Guards that write -> read -> write gives the same bytes, with and without indentation, for trees
// large enough to cross the reader's and the writer's buffers.
TEST(XmlRoundTrip, WriteReadWriteIsByteIdentical) {
  for (unsigned seed : {1u, 2u, 3u}) {
    for (bool indent : {false, true}) {
      TfrxXMLDocument original;
      original.SetAutoIndent(indent);
      Generate(original.Root(), seed == 3 ? 20000 : 500, seed, false);
      const QByteArray first = test::SaveBytes(original);
      TfrxXMLDocument again;
      again.SetAutoIndent(indent);
      test::LoadBytes(again, first);
      EXPECT_EQ(test::SaveBytes(again), first) << "seed " << seed << " indent " << indent;
    }
  }
}

// Guards the same with Unloadable elements read back through partial loading: unloaded elements
// are written from the source and keep their markers.
TEST(XmlRoundTrip, WithPartialLoading) {
  for (bool indent : {false, true}) {
    TfrxXMLDocument original;
    original.SetAutoIndent(indent);
    Generate(original.Root(), 5000, 7, true);
    const QByteArray first = test::SaveBytes(original);
    ASSERT_TRUE(first.contains(" ld=\"0\""));
    TfrxXMLDocument again;
    again.SetAutoIndent(indent);
    test::LoadBytesPartially(again, first);
    EXPECT_EQ(test::SaveBytes(again), first) << "indent " << indent;
  }
}

}  // namespace
}  // namespace zarvel
