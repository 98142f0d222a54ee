// A prepared report built through the page-building operations, saved, loaded and saved again.
// The check also runs in a child process under ru_RU.UTF-8 (decimal comma), because the locale's
// decimal separator is read once per process.
#include "fp3_test_util.h"
#include "support/locale_child.h"

#include "fr3/io/defined_properties.h"
#include "fr3/io/text_convert.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

constexpr const char* kChildFlag = "ZARVEL_FP3_LOCALE_CHILD";

// Four pages with fractional positions, two pictures, a nested outline, anchors and two logical
// page groups.
QByteArray BuildReport() {
  test::TemplateReport t;
  t.Report->ReportOptions().Name = QStringLiteral("Отчёт \"A&B\"");
  t.Report->PreviewOptions().OutlineVisible = true;
  TfrxPreviewPages pages(*t.Report);
  test::FakeEngine engine;
  pages.SetEngine(&engine);
  pages.Initialize();
  pages.BeginPass();
  pages.AddSourcePage(t.Page);
  for (int p = 0; p < 4; ++p) {
    pages.AddPage(t.Page);
    pages.AddObject(t.Header);
    pages.Outline().LevelRoot();
    pages.Outline().AddItem(QStringLiteral("Страница %1").arg(p + 1), 0);
    for (int r = 0; r < 3; ++r) {
      t.Data->SetTop(60.25 + 20.5 * r);
      t.Memo2->SetText(QStringLiteral("Строка %1.%2 <x>").arg(p).arg(r));
      t.Memo3->SetWidth(200 + r / 3.0);
      SetPictureGraphic(
          t.Picture->Picture(),
          TfrxGraphic::FromImage(test::SolidImage(r == 0 ? qRgb(255, 0, 0) : qRgb(0, 128, 0))));
      pages.AddObject(t.Data);
      engine.Y = t.Data->Top();
      pages.AddAnchor(QStringLiteral("row %1.%2").arg(p).arg(r));
      pages.Outline().AddItem(QStringLiteral("row %1").arg(r), static_cast<int>(engine.Y));
      pages.Outline().LevelUp();
    }
    pages.AddObject(t.Footer);
    if (p == 1 || p == 3) pages.ResetLogicalPageNumber();
  }
  pages.Finish();
  return test::SaveToBytes(pages);
}

QByteArray Resave(const QByteArray& file) {
  TfrxReport report;
  TfrxPreviewPages pages(report);
  test::LoadFromBytes(pages, file);
  return test::SaveToBytes(pages);
}

// Runs in the test process and in the decimal-comma child.
void ExpectByteIdenticalRoundTrip() {
  const QByteArray built = BuildReport();
  ASSERT_TRUE(built.contains("<picturecache><item stream=\"89504E47")) << test::Text(built);
  ASSERT_TRUE(built.contains("<logicalpagenumbers><page n=\"1\" t=\"2\"/>")) << test::Text(built);
  const QString separator = LocaleDecimalSeparator();
  ASSERT_TRUE(
      built.contains((QStringLiteral("t=\"60") + separator + QStringLiteral("25\"")).toUtf8()))
      << test::Text(built);
  const QByteArray once = Resave(built);
  // Pages from the third on are marked for lazy loading while the report is built; a loaded file
  // keeps its pages in memory and writes them without the marker.
  QByteArray unmarked = built;
  unmarked.replace("  ld=\"0\"", "");
  EXPECT_NE(unmarked, built);
  EXPECT_EQ(test::Text(once), test::Text(unmarked));
  EXPECT_EQ(test::Text(Resave(once)), test::Text(once));

  TfrxReport report;
  TfrxPreviewPages pages(report);
  test::LoadFromBytes(pages, once);
  EXPECT_EQ(report.ReportOptions().Name, "Отчёт \"A&B\"");
  EXPECT_TRUE(report.PreviewOptions().OutlineVisible);
  ASSERT_EQ(pages.Count(), 4);
  auto* memo = static_cast<TfrxMemoView*>(pages.GetPage(3)->Objects()[3]->Objects()[0]);
  EXPECT_EQ(memo->Text(), "Строка 3.2 <x>");
  EXPECT_DOUBLE_EQ(memo->Parent()->Top(), 101.25);
  EXPECT_NEAR(pages.GetPage(3)->Objects()[3]->Objects()[1]->Width(), 200 + 2 / 3.0,
              1e-12);  // 15 digits
  EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("ROW 2.1")), 3);
}

TEST(RoundTrip, BuiltSavedLoadedSavedIsByteIdentical) { ExpectByteIdenticalRoundTrip(); }

// Runs only inside the child started by DecimalCommaLocale.
TEST(RoundTripChild, UnderDecimalComma) {
  if (!test::IsLocaleChild(kChildFlag)) GTEST_SKIP() << "runs inside DecimalCommaLocale only";
  ASSERT_EQ(LocaleDecimalSeparator(), QChar(u','));
  ExpectByteIdenticalRoundTrip();
  // A file written with a decimal comma reads back on a system with a decimal point, and the
  // other way round: readers take either separator.
  QByteArray pointed = BuildReport();
  pointed.replace("60,25", "60.25");
  TfrxReport report;
  TfrxPreviewPages pages(report);
  test::LoadFromBytes(pages, pointed);
  EXPECT_DOUBLE_EQ(pages.GetPage(0)->Objects()[1]->Top(), 60.25);
}

TEST(RoundTrip, DecimalCommaLocale) {
  test::ExpectChildPassesUnderLocale(kChildFlag,
                                     QStringLiteral("RoundTripChild.UnderDecimalComma"));
}

}  // namespace
}  // namespace zarvel
