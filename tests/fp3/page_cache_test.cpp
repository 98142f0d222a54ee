#include "fp3_test_util.h"

#include "xml/xml_item.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Reading a page twice while the preview is idle gives the same object; with PagesInCache 0 or 1
// the most recently built page stays cached and building another evicts it.
TEST(PageCache, SmallCaches) {
  for (const int pagesInCache : {0, 1}) {
    test::TemplateReport t;
    t.Report->PreviewOptions().PagesInCache = pagesInCache;
    TfrxPreviewPages pages(*t.Report);
    test::BuildPages(t, pages, 3, 1);
    TfrxReportPage* first = pages.GetPage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pages.GetPage(0), first) << pagesInCache;
    EXPECT_EQ(pages.CachedPages(), std::vector<int>{0});
    ASSERT_NE(pages.GetPage(1), nullptr);
    EXPECT_EQ(pages.CachedPages(), std::vector<int>{1}) << pagesInCache;
  }
}

// A hit swaps the page with the first entry; a new page goes in front and the last entry leaves.
TEST(PageCache, MostRecentFirstWithSwap) {
  test::TemplateReport t;
  t.Report->PreviewOptions().PagesInCache = 3;
  TfrxPreviewPages pages(*t.Report);
  test::BuildPages(t, pages, 5, 1);
  for (int i : {0, 1, 2}) pages.GetPage(i);
  EXPECT_EQ(pages.CachedPages(), (std::vector<int>{2, 1, 0}));
  pages.GetPage(0);
  EXPECT_EQ(pages.CachedPages(), (std::vector<int>{0, 1, 2}));
  pages.GetPage(3);
  EXPECT_EQ(pages.CachedPages(), (std::vector<int>{3, 0, 1}));
  pages.ClearPageCache();
  EXPECT_TRUE(pages.CachedPages().empty());
}

// While the engine runs, pages are always built anew (their records may still grow).
TEST(PageCache, RunningEngineBuildsAnew) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  test::BuildPages(t, pages, 1, 1);
  test::FakeEngine engine;
  engine.IsRunning = true;
  pages.SetEngine(&engine);
  TfrxReportPage* first = pages.GetPage(0);
  EXPECT_NE(pages.GetPage(0), first);
  engine.IsRunning = false;
  EXPECT_EQ(pages.CachedPages(), (std::vector<int>{0, 0}));
}

// With the file cache on, a page leaving the cache moves to the temporary file (the first two
// pages never do) and comes back when it is asked for again or saved.
TEST(PageCache, EvictedPagesMoveToTheTemporaryFile) {
  test::TemplateReport t;
  t.Report->PreviewOptions().PagesInCache = 1;
  t.Report->EngineOptions().UseFileCache = true;
  TfrxPreviewPages pages(*t.Report);
  test::BuildPages(t, pages, 4, 2);
  const QByteArray before = test::SaveToBytes(pages);
  TfrxXMLItem* items = pages.Section(QStringLiteral("previewpages"));
  for (int i = 0; i < 4; ++i) pages.GetPage(i);
  EXPECT_TRUE(items->GetItems(0)->Loaded());
  EXPECT_TRUE(items->GetItems(1)->Loaded());
  EXPECT_FALSE(items->GetItems(2)->Loaded());
  EXPECT_EQ(items->GetItems(2)->Count(), 0);
  TfrxReportPage* again = pages.GetPage(2);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Objects().size(), 4u);
  EXPECT_EQ(test::SaveToBytes(pages), before);
}

// The memory limit moves finished pages to the temporary file as pages are added: each AddPage
// moves the pages before the newest one, never the first two; the file written is the same.
TEST(PageCache, MemoryLimitWhileBuilding) {
  test::TemplateReport plain;
  TfrxPreviewPages reference(*plain.Report);
  test::BuildPages(plain, reference, 6, 3);

  test::TemplateReport t;
  t.Report->EngineOptions().UseFileCache = true;
  t.Report->EngineOptions().MaxMemSize = 0;
  TfrxPreviewPages pages(*t.Report);
  test::BuildPages(t, pages, 6, 3);
  TfrxXMLItem* items = pages.Section(QStringLiteral("previewpages"));
  const std::vector<bool> expected{true, true, false, false, true, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(items->GetItems(i)->Loaded(), expected[i]) << i;
  EXPECT_GT(pages.XMLSize(), 0);  // the records of the last page
  EXPECT_EQ(test::Text(test::SaveToBytes(pages)), test::Text(test::SaveToBytes(reference)));
  ASSERT_NE(pages.GetPage(3), nullptr);
  EXPECT_EQ(pages.GetPage(3)->Objects().size(), 5u);
}

}  // namespace
}  // namespace zarvel
