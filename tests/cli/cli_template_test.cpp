// zarvel-cli info and resave on templates, through the real executable.

#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace zarvel {
namespace {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

CliRun ZarvelCli(const QStringList& arguments) {
  const test::ProcessRun run = test::RunProcess(test::BinPath("zarvel-cli"), arguments);
  return {run.ExitCode, run.Out.toStdString(), run.Err.toStdString()};
}

class CliTemplate : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    TfrxReport report;
    report.ReportOptions().Name = QStringLiteral("Продажи");
    report.ReportOptions().Password = QStringLiteral("secret");
    TfrxReportFile file(report);
    locked_ = dir_.filePath(QStringLiteral("locked.fr3"));
    file.SaveToFile(locked_);
  }
  QTemporaryDir dir_;
  QString locked_;
};

// A protected template opens only with its password, given in either option form.
TEST_F(CliTemplate, PasswordOptionOpensAProtectedTemplate) {
  const CliRun refused = ZarvelCli({QStringLiteral("info"), locked_});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("Invalid password"), std::string::npos) << refused.err;

  const CliRun wrong = ZarvelCli(
      {QStringLiteral("info"), QStringLiteral("--password"), QStringLiteral("guess"), locked_});
  EXPECT_EQ(wrong.exitCode, 2);

  const CliRun opened = ZarvelCli(
      {QStringLiteral("info"), QStringLiteral("--password"), QStringLiteral("secret"), locked_});
  EXPECT_EQ(opened.exitCode, 0) << opened.err;
  EXPECT_NE(opened.out.find("script language: PascalScript"), std::string::npos) << opened.out;

  const QString copy = dir_.filePath(QStringLiteral("copy.fr3"));
  const CliRun resaved =
      ZarvelCli({QStringLiteral("resave"), QStringLiteral("--password=secret"), locked_, copy});
  EXPECT_EQ(resaved.exitCode, 0) << resaved.err;
  // The copy keeps the protection: the same password opens it, none does not.
  EXPECT_EQ(ZarvelCli({QStringLiteral("info"), QStringLiteral("--password=secret"), copy}).exitCode,
            0);
  EXPECT_EQ(ZarvelCli({QStringLiteral("info"), copy}).exitCode, 2);
}

// A value option without its value, or on a command that has none, is a usage error.
TEST_F(CliTemplate, ValueOptionMisuseIsAUsageError) {
  EXPECT_EQ(ZarvelCli({QStringLiteral("info"), locked_, QStringLiteral("--password")}).exitCode,
            64);
  EXPECT_EQ(ZarvelCli({QStringLiteral("check"), QStringLiteral("--password=x"), locked_}).exitCode,
            64);
}

}  // namespace
}  // namespace zarvel
