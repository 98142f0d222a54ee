/*
 * Builds one prepared page by hand, from SetEngine through Initialize, BeginPass, AddSourcePage
 * and AddPage to Finish, then expects save, load and save again to give the same text.
 */
#include "fp3_test_util.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(Smoke, BuildAndSave) {
  test::TemplateReport t;
  TfrxPreviewPages pages(*t.Report);
  test::FakeEngine engine;
  pages.SetEngine(&engine);
  pages.Initialize();
  pages.BeginPass();
  pages.AddSourcePage(t.Page);
  pages.AddPage(t.Page);
  pages.AddObject(t.Header);
  t.Memo2->SetText("row 1");
  pages.AddObject(t.Data);
  // AddObject records the band as it stands at the call, so moving and retexting it here yields a
  // second row.
  t.Data->SetTop(80);
  t.Memo2->SetText("row 2");
  pages.AddObject(t.Data);
  pages.Finish();
  const QByteArray saved = test::SaveToBytes(pages);

  TfrxReportPage* page = pages.GetPage(0);
  ASSERT_NE(page, nullptr);
  std::cout << page->Objects().size() << "\n";
  TfrxReport r2;
  TfrxPreviewPages loaded(r2);
  test::LoadFromBytes(loaded, saved);
  EXPECT_EQ(test::Text(test::SaveToBytes(loaded)), test::Text(saved));
}

}  // namespace
}  // namespace zarvel
