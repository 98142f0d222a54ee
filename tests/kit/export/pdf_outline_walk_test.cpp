// The outline read from its spool as a tree: each item shown gets its place (parent, siblings,
// children, descendants), items of pages the file lacks go with their descendants, and an item's
// parent is the nearest one before it of a lower level.

#include "kit/export/pdf_outline_walk.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zarvel {
namespace {

// One line a visit: "title index parent prev next first last descendants".
std::vector<std::string> Walk(std::initializer_list<PdfExtras::OutlineItem> items, int pageCount,
                              PdfOutlineTop& top) {
  PdfSpool<PdfExtras::OutlineItem> spool;
  for (const PdfExtras::OutlineItem& item : items) spool.Add(item);
  std::vector<std::string> lines;
  top = WalkOutline(
      spool, pageCount, [&](const PdfExtras::OutlineItem& item, const PdfOutlinePlace& p) {
        lines.push_back(item.Title.toStdString() + ' ' + std::to_string(p.Index) + ' ' +
                        std::to_string(p.Parent) + ' ' + std::to_string(p.Prev) + ' ' +
                        std::to_string(p.Next) + ' ' + std::to_string(p.First) + ' ' +
                        std::to_string(p.Last) + ' ' + std::to_string(p.Descendants));
      });
  return lines;
}

TEST(PdfOutlineWalk, PlacesOfATree) {
  PdfOutlineTop top;
  // A (B (C D) E) F (G): visits come after the descendants'.
  EXPECT_EQ(Walk({{"A", 0, 0, 0},
                  {"B", 0, 0, 1},
                  {"C", 1, 0, 2},
                  {"D", 1, 0, 2},
                  {"E", 1, 0, 1},
                  {"F", 2, 0, 0},
                  {"G", 2, 0, 1}},
                 3, top),
            (std::vector<std::string>{"C 2 1 -1 3 -1 -1 0", "D 3 1 2 -1 -1 -1 0",
                                      "B 1 0 -1 4 2 3 2", "E 4 0 1 -1 -1 -1 0", "A 0 -1 -1 5 1 4 4",
                                      "G 6 5 -1 -1 -1 -1 0", "F 5 -1 0 -1 6 6 1"}));
  EXPECT_EQ(top.First, 0);
  EXPECT_EQ(top.Last, 5);
  EXPECT_EQ(top.Count, 7);
}

TEST(PdfOutlineWalk, ItemsOfMissingPagesGoWithTheirDescendants) {
  PdfOutlineTop top;
  // X's page is not in the file: X and Y go, Z (X's sibling) stays and follows A.
  EXPECT_EQ(Walk({{"A", 0, 0, 0}, {"X", 5, 0, 0}, {"Y", 0, 0, 1}, {"Z", 1, 0, 0}, {"W", -1, 0, 1}},
                 2, top),
            (std::vector<std::string>{"A 0 -1 -1 1 -1 -1 0", "Z 1 -1 0 -1 -1 -1 0"}));
  EXPECT_EQ(top.Count, 2);
  EXPECT_EQ(top.Last, 1);

  EXPECT_TRUE(Walk({{"X", 3, 0, 0}}, 2, top).empty());
  EXPECT_EQ(top.First, -1);
  EXPECT_EQ(top.Count, 0);
}

TEST(PdfOutlineWalk, AParentIsTheNearestItemOfALowerLevel) {
  PdfOutlineTop top;
  EXPECT_EQ(
      Walk({{"A", 0, 0, 0}, {"B", 0, 0, 3}, {"C", 0, 0, 3}, {"D", 0, 0, 2}, {"E", 0, 0, 0}}, 1,
           top),
      (std::vector<std::string>{"B 1 0 -1 2 -1 -1 0", "C 2 0 1 3 -1 -1 0", "D 3 0 2 -1 -1 -1 0",
                                "A 0 -1 -1 4 1 3 3", "E 4 -1 0 -1 -1 -1 0"}));
}

}  // namespace
}  // namespace zarvel
