// Floats under a locale with a decimal comma. QLocale::system() is read once per process from
// the environment, so the check runs in a child process started with LC_ALL=ru_RU.UTF-8.
#include "fr3/classes/views.h"
#include "fr3/io/text_convert.h"
#include "fr3_test_util.h"
#include "support/locale_child.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

constexpr const char* kChildFlag = "ZARVEL_FR3_LOCALE_CHILD";

// Runs in the child only: writes with a comma, reads back equal, reads points too.
TEST(LocaleChild, DecimalCommaWrittenAndReadBack) {
  if (!test::IsLocaleChild(kChildFlag)) GTEST_SKIP() << "runs inside DecimalCommaLocale only";
  ASSERT_EQ(LocaleDecimalSeparator(), QChar(u','));
  test::SmallReport r;
  r.Memo->SetBounds(12.75, 0.5, 338.1107, 18.897637795);
  r.Memo->SetGapX(2.5);
  const QByteArray file = test::WriteTemplate(*r.Report);
  EXPECT_TRUE(
      file.contains(" Left=\"12,75\" Top=\"0,5\" Width=\"338,1107\" Height=\"18,897637795\""))
      << file.toStdString();
  EXPECT_TRUE(file.contains(" GapX=\"2,5\""));
  TfrxReport copy;
  EXPECT_TRUE(test::ReadTemplate(copy, file).isEmpty());
  auto* memo = static_cast<TfrxMemoView*>(copy.FindObject(QStringLiteral("Memo1")));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Left(), 12.75);
  EXPECT_EQ(memo->Width(), 338.1107);
  EXPECT_EQ(memo->Height(), 18.897637795);
  EXPECT_EQ(memo->GapX(), 2.5);
  EXPECT_EQ(test::WriteTemplate(copy), file);
  TfrxMemoView pointed;
  EXPECT_TRUE(test::Apply(pointed, QStringLiteral("Width=\"338.1107\"")).isEmpty());
  EXPECT_EQ(pointed.Width(), 338.1107);
}

// Starts this test program again under ru_RU.UTF-8 and requires the child test to pass.
TEST(Locale, DecimalCommaLocale) {
  test::ExpectChildPassesUnderLocale(kChildFlag,
                                     QStringLiteral("LocaleChild.DecimalCommaWrittenAndReadBack"));
}

}  // namespace
}  // namespace zarvel
