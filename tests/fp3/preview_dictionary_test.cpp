#include "fp3/preview_dictionary.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TfrxComponent* Fake(int n) {
  return reinterpret_cast<TfrxComponent*>(static_cast<std::uintptr_t>(n * 16));
}

// Aliases count up per base letter, are found ignoring case, and the table lists them sorted.
TEST(PreviewDictionary, UniqueAliasesPerBase) {
  TfrxDictionary dictionary;
  EXPECT_EQ(dictionary.AddUnique("m", "Page0.Memo1", Fake(1)), "m1");
  EXPECT_EQ(dictionary.AddUnique("m", "Page0.Memo2", Fake(2)), "m2");
  EXPECT_EQ(dictionary.AddUnique("b", "Page0.MasterData1", Fake(3)), "b1");
  EXPECT_EQ(dictionary.AddUnique("m", "Page1.Memo1", Fake(4)), "m3");
  EXPECT_EQ(dictionary.GetObject("M2"), Fake(2));
  EXPECT_EQ(dictionary.GetSourceName("B1"), "Page0.MasterData1");
  EXPECT_EQ(dictionary.GetObject("m9"), nullptr);
  EXPECT_EQ(dictionary.GetSourceName("m9"), "");
  std::vector<QString> order;
  for (const auto& alias : dictionary.Names()) order.push_back(alias.Name);
  EXPECT_EQ(order, (std::vector<QString>{"b1", "m1", "m2", "m3"}));
}

// The halving probe starts from the largest existing member of 10000, 5000, ... 2 and counts up
// from there; without any it fills from 1.
TEST(PreviewDictionary, HalvingProbe) {
  struct Case {
    std::vector<int> existing;
    QString expected;
  };
  const Case cases[] = {
      {{}, "m1"},
      {{1, 3}, "m2"},     // 2 is free and no probe hits
      {{2}, "m3"},        // probe hits 2, counts up from it
      {{5000}, "m5001"},  // a loaded file with only a high alias
      {{9, 10, 11}, "m12"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "m11"},
      {{10000, 10001}, "m10002"},
  };
  for (const Case& c : cases) {
    TfrxDictionary dictionary;
    for (int n : c.existing) dictionary.Add("m" + QString::number(n), "Page0.X", nullptr);
    EXPECT_EQ(dictionary.CreateUniqueName("m"), c.expected) << c.expected.toStdString();
  }
}

// A second alias equal to an existing one ignoring case keeps the first one's object.
TEST(PreviewDictionary, DuplicateAliasKeepsFirst) {
  TfrxDictionary dictionary;
  dictionary.Add("m1", "Page0.Memo1", Fake(1));
  dictionary.Add("M1", "Page0.Memo2", Fake(2));
  EXPECT_EQ(dictionary.Names().size(), 1u);
  EXPECT_EQ(dictionary.GetObject("m1"), Fake(1));
  dictionary.Clear();
  EXPECT_TRUE(dictionary.Names().empty());
  EXPECT_TRUE(dictionary.SourceNames().empty());
}

}  // namespace
}  // namespace zarvel
