#include "app/report_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zarvel {
namespace {

// The constructor's report settings hold for every mode until a template changes them.
TEST(AppReportHost, ConstructorAppliesTheHostReportSettings) {
  const TFRImportDataModule host;
  EXPECT_EQ(host.Settings().TempDir, QDir::tempPath() + "/");
  EXPECT_FALSE(host.Settings().ShowProgress);
  EXPECT_FALSE(host.Settings().PreviewModal);
  EXPECT_EQ(host.Settings().IniFile, "\\Software\\Zarvel Report Utility");
  EXPECT_FALSE(host.Settings().SilentMode);
}

// Fake fields read twenty zero digits as text (not a number), whatever the field is called.
TEST(AppReportHost, GetFakeValueGivesTwentyZeroDigitsAsText) {
  const TFRImportDataModule host;
  for (const QString& name : QStringList{"Amount", "", "Имя"}) {
    QVariant value = 42;
    host.GetFakeValue(name, value);
    EXPECT_EQ(value.typeId(), QMetaType::QString);
    EXPECT_EQ(value.toString(), "00000000000000000000");
  }
}

// Every help request counts as handled, so no help viewer starts.
TEST(AppReportHost, AppHelpHandlesEveryRequest) {
  const TFRImportDataModule host;
  bool callHelp = true;
  EXPECT_TRUE(host.AppHelp(3, 0x1234, callHelp));
  EXPECT_FALSE(callHelp);
}

class AppDoAction : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    QFile input(FDir.filePath("sales.fr3"));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    FInput = input.fileName();
  }
  QTemporaryDir FDir;
  QString FInput;
};

// A type that is no integer in 0..15 fails before anything is created or switched.
TEST_F(AppDoAction, InvalidExportTypeChangesNothing) {
  for (const QString& type : QStringList{"abc", "-1", "16", "99", ""}) {
    TFRImportDataModule host;
    const QString outputDir = FDir.filePath("out");
    EXPECT_FALSE(host.DoAction(FInput, outputDir, type)) << type.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outputDir)) << type.toStdString();
    EXPECT_FALSE(host.Settings().SilentMode) << type.toStdString();
  }
}

// The output folder is created with its parents and silent mode switched on even though the
// input cannot be exported; nothing is written into the folder.
TEST_F(AppDoAction, CreatesTheOutputFolderEvenWhenTheExportFails) {
  for (const QString& input : {FInput, FDir.filePath("missing.FP3"), FDir.filePath("notes.txt")}) {
    TFRImportDataModule host;
    const QString outputDir = FDir.filePath("deep/er/out");
    EXPECT_FALSE(host.DoAction(input, outputDir, "3")) << input.toStdString();
    EXPECT_TRUE(QFileInfo(outputDir).isDir()) << input.toStdString();
    EXPECT_TRUE(QDir(outputDir).isEmpty()) << input.toStdString();
    EXPECT_TRUE(host.Settings().SilentMode) << input.toStdString();
    ASSERT_TRUE(QDir(FDir.filePath("deep")).removeRecursively());
  }
}

// An output folder blocked by a file fails before silent mode is switched on.
TEST_F(AppDoAction, OutputFolderThatCannotBeCreatedFails) {
  QFile blocker(FDir.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  TFRImportDataModule host;
  EXPECT_FALSE(host.DoAction(FInput, FDir.filePath("blocker/out"), "3"));
  EXPECT_FALSE(host.Settings().SilentMode);
}

}  // namespace
}  // namespace zarvel
