#include "app/report_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zarvel {
namespace {

class AppDoAction : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // A document that is no report template: the template scan refuses it.
    QFile input(dir_.filePath("sales.fr3"));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write("<?xml version=\"1.0\"?><Notes/>");
    input_ = input.fileName();
  }
  QTemporaryDir dir_;
  QString input_;
};

// A type that is no integer in 0..15 fails before anything is created or switched.
TEST_F(AppDoAction, InvalidExportTypeChangesNothing) {
  for (const QString& type : QStringList{"abc", "-1", "16", "99", ""}) {
    TFRImportDataModule host;
    const QString outputDir = dir_.filePath("out");
    EXPECT_FALSE(host.DoAction(input_, outputDir, type)) << type.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outputDir)) << type.toStdString();
    EXPECT_FALSE(host.Settings().SilentMode) << type.toStdString();
  }
}

// The output folder is created with its parents and silent mode switched on even though the
// input cannot be exported; nothing is written into the folder.
TEST_F(AppDoAction, CreatesTheOutputFolderEvenWhenTheExportFails) {
  for (const QString& input : {input_, dir_.filePath("missing.FP3"), dir_.filePath("notes.txt")}) {
    TFRImportDataModule host;
    const QString outputDir = dir_.filePath("deep/er/out");
    EXPECT_FALSE(host.DoAction(input, outputDir, "3")) << input.toStdString();
    EXPECT_TRUE(QFileInfo(outputDir).isDir()) << input.toStdString();
    EXPECT_TRUE(QDir(outputDir).isEmpty()) << input.toStdString();
    EXPECT_TRUE(host.Settings().SilentMode) << input.toStdString();
    ASSERT_TRUE(QDir(dir_.filePath("deep")).removeRecursively());
  }
}

// An output folder blocked by a file fails before silent mode is switched on.
TEST_F(AppDoAction, OutputFolderThatCannotBeCreatedFails) {
  QFile blocker(dir_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  TFRImportDataModule host;
  EXPECT_FALSE(host.DoAction(input_, dir_.filePath("blocker/out"), "3"));
  EXPECT_FALSE(host.Settings().SilentMode);
}

}  // namespace
}  // namespace zarvel
