#include "kit/platform/runtime_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvel {
namespace {

// Each case runs with a temporary folder of its own and no runtime folder named, and puts back
// what it changed.
class RuntimeFolderTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    savedTemp_ = qgetenv("TMPDIR");
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp_.path()));
    qunsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    qputenv("TMPDIR", savedTemp_);
    if (savedRuntime_.isEmpty())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", savedRuntime_);
  }
  QString Expected() const {
    return temp_.filePath(QStringLiteral("zarvel-runtime-%1").arg(getuid()));
  }

  QTemporaryDir temp_;
  QByteArray savedTemp_;
  QByteArray savedRuntime_;
};

TEST_F(RuntimeFolderTest, CreatesAPrivateFolderWhenNoneIsNamed) {
  UsePrivateRuntimeFolder();
  EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), Expected());
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(Expected()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A second start reuses it.
  qunsetenv("XDG_RUNTIME_DIR");
  UsePrivateRuntimeFolder();
  EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), Expected());
}

TEST_F(RuntimeFolderTest, KeepsTheSessionsFolder) {
  qputenv("XDG_RUNTIME_DIR", "/run/user/own");
  UsePrivateRuntimeFolder();
  EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), "/run/user/own");
  EXPECT_FALSE(QFile::exists(Expected()));
}

// Somebody could have made the folder first to read what the program keeps there: a folder open
// to others, or a link in its place, is refused.
TEST_F(RuntimeFolderTest, RefusesAFolderOthersCanReach) {
  ASSERT_TRUE(QDir().mkdir(Expected()));
  ASSERT_EQ(chmod(QFile::encodeName(Expected()).constData(), 0777), 0);
  UsePrivateRuntimeFolder();
  EXPECT_TRUE(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));

  ASSERT_TRUE(QDir(Expected()).removeRecursively());
  ASSERT_TRUE(QDir().mkdir(temp_.filePath("elsewhere")));
  ASSERT_TRUE(QFile::link(temp_.filePath("elsewhere"), Expected()));
  UsePrivateRuntimeFolder();
  EXPECT_TRUE(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));
}

}  // namespace
}  // namespace zarvel
