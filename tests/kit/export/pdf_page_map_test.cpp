// The PDF export's map from report pages to the pages of the file and their top margins.

#include "kit/export/pdf_page_map.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(PdfPageMap, PagesInAnyOrderMapToTheirLastOutput) {
  PdfPageMap map;
  EXPECT_EQ(map.Count(), 0);
  EXPECT_FALSE(map.OutputPage(0).has_value());
  // Report pages 2-4, then 7, then 8 with another margin, then 3 once more.
  for (const auto& [page, top] :
       {std::pair{2, 10.0}, {3, 10.0}, {4, 10.0}, {7, 10.0}, {8, 20.0}, {3, 30.0}})
    map.Add(page, top);
  EXPECT_EQ(map.Count(), 6);
  const std::pair<int, std::optional<int>> outputs[] = {{0, std::nullopt},
                                                        {1, std::nullopt},
                                                        {2, 0},
                                                        {3, 5},
                                                        {4, 2},
                                                        {5, std::nullopt},
                                                        {7, 3},
                                                        {8, 4},
                                                        {9, std::nullopt},
                                                        {-1, std::nullopt}};
  for (const auto& [report, output] : outputs) EXPECT_EQ(map.OutputPage(report), output) << report;
  const double tops[] = {10, 10, 10, 10, 20, 30};
  for (int output = 0; output < 6; ++output) EXPECT_EQ(map.Top(output), tops[output]) << output;

  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_FALSE(map.OutputPage(2).has_value());

  // Pages in order with alternating margins (one run each) and gaps, after a Clear: each is found.
  for (int page = 0; page < 1000; ++page)
    if (page % 7 != 3) map.Add(page, page % 2 ? 10.0 : 20.0);
  int output = 0;
  for (int page = 0; page < 1000; ++page) {
    if (page % 7 == 3) {
      EXPECT_FALSE(map.OutputPage(page).has_value()) << page;
      continue;
    }
    EXPECT_EQ(map.OutputPage(page), output) << page;
    EXPECT_EQ(map.Top(output++), page % 2 ? 10.0 : 20.0) << page;
  }
  EXPECT_FALSE(map.OutputPage(1000).has_value());
}

}  // namespace
}  // namespace zarvel
