// The report engine in process: layout the text output does not show (heights and positions of
// the prepared objects), user data sets with callbacks, and stopping a run.

#include "engine_test_util.h"
#include "loaded_template.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "kit/engine/engine_data_set.h"
#include "kit/engine/report_engine.h"

#include <gtest/gtest.h>


#include <atomic>

namespace zarvel::test {
namespace {

TfrxComponent* Child(TfrxComponent* parent, const char* name) {
  for (TfrxComponent* child : parent->Objects())
    if (child->Name() == QLatin1String(name)) return child;
  return nullptr;
}

// A long text grows its object and its stretched band; the object below moves down by as much,
// and the next band starts below the grown one.
TEST(EngineLayout, StretchedTextGrowsItsBandAndShiftsWhatIsBelow) {
  const QString longText = QStringLiteral("word ").repeated(80);
  LoadedTemplate loaded(Template(Band(
      QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 40,
      QStringLiteral("RowCount=\"2\" Stretched=\"True\""),
      QStringLiteral("<TfrxMemoView Name=\"Long\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"18\" "
                     "StretchMode=\"smActualHeight\" Text=\"%1\"/>"
                     "<TfrxMemoView Name=\"Below\" Left=\"0\" Top=\"20\" Width=\"200\" "
                     "Height=\"18\" Text=\"x\"/>")
          .arg(longText))));
  const PrepareResult result = PrepareReport(loaded.Report, loaded.Pages);
  ASSERT_TRUE(result.Prepared) << result.Errors.join(u'\n').toStdString();
  ASSERT_GE(loaded.Pages.Count(), 1);
  TfrxReportPage* page = loaded.Pages.GetPage(0);
  ASSERT_EQ(page->Objects().size(), 2u);
  TfrxComponent* first = page->Objects()[0];
  TfrxComponent* second = page->Objects()[1];
  TfrxComponent* grown = Child(first, "Long");
  TfrxComponent* below = Child(first, "Below");
  ASSERT_TRUE(grown && below);
  // 80 words of 5 characters in 196 pixels take many lines; both records still fit one page.
  EXPECT_GT(grown->Height(), 150);
  EXPECT_NEAR(below->Top(), 20 + grown->Height() - 18, 0.01);
  EXPECT_NEAR(first->Height(), below->Top() + below->Height(), 0.01);
  EXPECT_NEAR(second->Top(), first->Top() + first->Height(), 0.01);
  // The template is as it was.
  TfrxComponent* templateMemo = loaded.Report.FindObject(QStringLiteral("Long"));
  EXPECT_EQ(templateMemo->Height(), 18);
  EXPECT_EQ(static_cast<TfrxMemoView*>(templateMemo)->Text(), longText);
}

// A user data set driven by C++ callbacks, and a run stopped from outside.
TEST(EngineLayout, UserDataSetCallbacksAndTermination) {
  LoadedTemplate loaded(
      Template(Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                    QStringLiteral("DataSetName=\"Numbers\" RowCount=\"0\""),
                    Memo(QStringLiteral("N"), QStringLiteral("[Numbers.\"Square\"]")))));
  TfrxEngineDataSet numbers;
  numbers.SetUserName(QStringLiteral("Numbers"));
  numbers.Fields().Add(QStringLiteral("Square"));
  int firsts = 0;
  numbers.OnFirst = [&firsts](TfrxEngineDataSet&) { ++firsts; };
  numbers.OnCheckEOF = [](const TfrxUserDataSet& set) { return set.RecNo() >= 4; };
  numbers.OnGetValue = [&numbers](const QString&, QVariant& value) {
    value = numbers.RecNo() * numbers.RecNo();
  };
  PrepareOptions options;
  options.DataSets = {&numbers};
  PrepareResult result = PrepareReport(loaded.Report, loaded.Pages, options);
  ASSERT_TRUE(result.Prepared);
  EXPECT_EQ(firsts, 1);
  TfrxReportPage* page = loaded.Pages.GetPage(0);
  QStringList texts;
  for (TfrxComponent* band : page->Objects())
    texts << static_cast<TfrxMemoView*>(band->Objects().front())->Text();
  EXPECT_EQ(texts, (QStringList{"0", "1", "4", "9"}));

  // A data set that never ends is stopped by the flag; the run says so and is not prepared.
  numbers.OnCheckEOF = [](const TfrxUserDataSet&) { return false; };
  std::atomic<bool> terminated{false};
  int calls = 0;
  numbers.OnGetValue = [&](const QString&, QVariant& value) {
    if (++calls == 500) terminated = true;
    value = 1;
  };
  options.Terminated = &terminated;
  result = PrepareReport(loaded.Report, loaded.Pages, options);
  EXPECT_FALSE(result.Prepared);
  EXPECT_TRUE(result.Terminated);
  EXPECT_LE(calls, 502);

  options.Terminated = nullptr;
  options.StepBudget = 1000;
  result = PrepareReport(loaded.Report, loaded.Pages, options);
  EXPECT_TRUE(result.Terminated);
}

}  // namespace
}  // namespace zarvel::test
