// The save every file goes through: all or nothing, special targets refused, permissions kept,
// leftovers of interrupted saves removed.

#include "base/file_save.h"
#include "base/exception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvel {
namespace {

QByteArray Read(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

mode_t Mode(const QString& fileName) {
  struct stat info {};
  return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_mode : 0;
}

class FileSave : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir FDir;
};

// A save that fails half way leaves the previous file as it was and no temporary behind; one that
// succeeds replaces the file and keeps its permission bits.
TEST_F(FileSave, AllOrNothingAndPermissionsKept) {
  const QString target = Path("report.fr3");
  Write(target, "previous");
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
  EXPECT_THROW(SaveFileAtomically(target,
                                  [](QIODevice& file) {
                                    file.write("half of it");
                                    throw Exception(QStringLiteral("Stream write error"));
                                  }),
               Exception);
  EXPECT_EQ(Read(target), "previous");
  EXPECT_FALSE(QFile::exists(SaveTemporaryName(target)));

  SaveFileAtomically(target, [](QIODevice& file) { file.write("new"); });
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Mode(target) & 07777, 0604u);
  EXPECT_TRUE(S_ISREG(Mode(target)));

  const QString fresh = Path("fresh.fr3");
  SaveFileAtomically(fresh, [](QIODevice& file) { file.write("x"); });
  EXPECT_EQ(Read(fresh), "x");
}

// Targets that are no regular file are refused before anything is written; a symbolic link stays
// a link and the file it names is replaced.
TEST_F(FileSave, SpecialTargetsAreRefusedAndLinksFollowed) {
  const QString fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& target : {fifo, FDir.path(), QStringLiteral("/dev/null")}) {
    bool called = false;
    try {
      SaveFileAtomically(target, [&called](QIODevice&) { called = true; });
      ADD_FAILURE() << target.toStdString();
    } catch (const Exception& error) {
      EXPECT_TRUE(error.Message().endsWith(QStringLiteral("It is not a regular file.")))
          << error.what();
    }
    EXPECT_FALSE(called);
  }
  EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
  EXPECT_TRUE(S_ISCHR(Mode(QStringLiteral("/dev/null"))));

  const QString real = Path("real.fr3");
  const QString link = Path("link.fr3");
  Write(real, "old");
  ASSERT_TRUE(QFile::link(real, link));
  SaveFileAtomically(link, [](QIODevice& file) { file.write("through the link"); });
  EXPECT_TRUE(S_ISLNK(Mode(link)));
  EXPECT_EQ(Read(real), "through the link");
}

// What a killed save left (a full temporary, or anything else under its name) goes with the next
// save of the same target, and is never written through.
TEST_F(FileSave, LeftoversOfAKilledSaveAreRemoved) {
  const QString target = Path("out.fp3");
  const QString elsewhere = Path("elsewhere");
  Write(elsewhere, "untouched");
  for (int round = 0; round < 2; ++round) {
    const QString leftover = SaveTemporaryName(target);
    EXPECT_EQ(leftover, target + QStringLiteral(".tmp"));
    if (round == 0)
      Write(leftover, QByteArray(100000, 'x'));
    else
      ASSERT_TRUE(QFile::link(elsewhere, leftover));
    SaveFileAtomically(target, [](QIODevice& file) { file.write("complete"); });
    EXPECT_EQ(Read(target), "complete");
    EXPECT_FALSE(QFile::exists(leftover));
  }
  EXPECT_EQ(Read(elsewhere), "untouched");
}

}  // namespace
}  // namespace zarvel
