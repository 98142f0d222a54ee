// zarvel-cli info and resave on templates, through the real executable.

#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace zarvel {
namespace {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

CliRun ZarvelCli(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(ZARVEL_BIN_DIR "/zarvel-cli"), arguments);
  CliRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "zarvel-cli did not end";
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

class CliTemplate : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    TfrxReport report;
    report.ReportOptions().Name = QStringLiteral("Продажи");
    report.ReportOptions().Password = QStringLiteral("secret");
    TfrxReportFile file(report);
    FLocked = FDir.filePath(QStringLiteral("locked.fr3"));
    file.SaveToFile(FLocked);
  }
  QTemporaryDir FDir;
  QString FLocked;
};

// A protected template opens only with its password, given in either option form.
TEST_F(CliTemplate, PasswordOptionOpensAProtectedTemplate) {
  const CliRun refused = ZarvelCli({QStringLiteral("info"), FLocked});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("Invalid password"), std::string::npos) << refused.err;

  const CliRun wrong = ZarvelCli({QStringLiteral("info"), QStringLiteral("--password"), QStringLiteral("guess"), FLocked});
  EXPECT_EQ(wrong.exitCode, 2);

  const CliRun opened = ZarvelCli({QStringLiteral("info"), QStringLiteral("--password"), QStringLiteral("secret"), FLocked});
  EXPECT_EQ(opened.exitCode, 0) << opened.err;
  EXPECT_NE(opened.out.find("script language: PascalScript"), std::string::npos) << opened.out;

  const QString copy = FDir.filePath(QStringLiteral("copy.fr3"));
  const CliRun resaved = ZarvelCli({QStringLiteral("resave"), QStringLiteral("--password=secret"), FLocked, copy});
  EXPECT_EQ(resaved.exitCode, 0) << resaved.err;
  // The copy keeps the protection: the same password opens it, none does not.
  EXPECT_EQ(ZarvelCli({QStringLiteral("info"), QStringLiteral("--password=secret"), copy}).exitCode, 0);
  EXPECT_EQ(ZarvelCli({QStringLiteral("info"), copy}).exitCode, 2);
}

// A value option without its value, or on a command that has none, is a usage error.
TEST_F(CliTemplate, ValueOptionMisuseIsAUsageError) {
  EXPECT_EQ(ZarvelCli({QStringLiteral("info"), FLocked, QStringLiteral("--password")}).exitCode, 64);
  EXPECT_EQ(ZarvelCli({QStringLiteral("check"), QStringLiteral("--password=x"), FLocked}).exitCode, 64);
}

}  // namespace
}  // namespace zarvel
