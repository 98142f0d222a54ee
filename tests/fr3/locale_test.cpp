// Floats under a locale with a decimal comma. QLocale::system() is read once per process from
// the environment, so the check runs in a child process started with LC_ALL=ru_RU.UTF-8.
#include "fr3/text_convert.h"
#include "fr3/views.h"
#include "fr3_test_util.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace zarvel {
namespace {

constexpr const char* kChildFlag = "ZARVEL_FR3_LOCALE_CHILD";

// Runs in the child only: writes with a comma, reads back equal, reads points too.
TEST(LocaleChild, DecimalCommaWrittenAndReadBack) {
  if (!qEnvironmentVariableIsSet(kChildFlag)) GTEST_SKIP() << "runs inside DecimalCommaLocale only";
  ASSERT_EQ(LocaleDecimalSeparator(), QChar(u','));
  test::SmallReport r;
  r.Memo->SetBounds(12.75, 0.5, 338.1107, 18.897637795);
  r.Memo->SetGapX(2.5);
  const QByteArray file = test::WriteTemplate(*r.Report);
  EXPECT_TRUE(file.contains(" Left=\"12,75\" Top=\"0,5\" Width=\"338,1107\" Height=\"18,897637795\"")) << file.toStdString();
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
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
  env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=LocaleChild.DecimalCommaWrittenAndReadBack")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

}  // namespace
}  // namespace zarvel
