// Every export format saves through the program's atomic save: a special file at the target is
// refused with a clear error and left alone, a replaced file keeps its permission bits, and a
// failed export leaves neither a half-written file nor a temporary behind.

#include "export_sample.h"

#include "fp3/export_walk.h"
#include "kit/export/export_formats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zarvel {
namespace {

struct SaveRun {
  bool Result = false;
  QString Errors;
};

SaveRun Export(TfrxPreviewPages& pages, const ExportFormat& format, const QString& fileName,
               const QStringList& options = {}) {
  std::unique_ptr<TfrxCustomExportFilter> filter = format.Create();
  for (const QString& option : options) {
    const qsizetype eq = option.indexOf(u'=');
    EXPECT_TRUE(filter->SetOption(option.left(eq), option.mid(eq + 1))) << option.toStdString();
  }
  filter->SetShowDialog(false);
  filter->SetShowProgress(false);
  filter->SetFileName(fileName);
  TfrxExportWalk walk(pages);
  SaveRun run;
  run.Result = walk.Export(filter.get());
  run.Errors = walk.Errors().join(u'\n');
  return run;
}

mode_t Mode(const QString& fileName) {
  struct stat info {};
  return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_mode : 0;
}

bool MakeFifo(const QString& fileName) {
  return ::mkfifo(QFile::encodeName(fileName).constData(), 0600) == 0;
}

class ExportSaves : public testing::Test {
protected:
  test::ExportSample FSample{2};
};

TEST_F(ExportSaves, EveryFormatRefusesAFifoAndKeepsPermissionBits) {
  ASSERT_EQ(ExportFormats().size(), 17u);
  for (const ExportFormat& format : ExportFormats()) {
    SCOPED_TRACE(format.CliName.toStdString());
    QTemporaryDir dir;
    const QString target = dir.filePath("out" + format.Create()->DefaultExt());

    // A FIFO is refused before anything is written to it (a write would block for ever).
    ASSERT_TRUE(MakeFifo(target));
    const SaveRun refused = Export(*FSample.Pages, format, target);
    EXPECT_FALSE(refused.Result);
    EXPECT_TRUE(refused.Errors.contains(QStringLiteral("It is not a regular file.")))
        << refused.Errors.toStdString();
    EXPECT_TRUE(S_ISFIFO(Mode(target)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(target).fileName()});

    // A regular file is replaced by the export and keeps its permission bits.
    ASSERT_TRUE(QFile::remove(target));
    QFile previous(target);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const SaveRun saved = Export(*FSample.Pages, format, target);
    EXPECT_TRUE(saved.Result) << saved.Errors.toStdString();
    EXPECT_EQ(Mode(target) & 07777, 0640u);
    EXPECT_TRUE(S_ISREG(Mode(target)));
    EXPECT_GT(QFileInfo(target).size(), qint64(8));
    EXPECT_FALSE(QFile::exists(target + ".tmp"));
  }
}

// The outputs of several files: a picture per page ("name.N.ext") and HTML's pictures folder
// refuse a FIFO among them just the same.
TEST_F(ExportSaves, MultiFileOutputsRefuseAFifo) {
  QTemporaryDir dir;
  const struct {
    int Index;
    QString Output;
    QString Fifo;
    QStringList Options;
  } cases[] = {
      {9, "pages.bmp", "pages.2.bmp", {"SeparateFiles=true"}},
      {11, "pages.tif", "pages.2.tif", {"SeparateFiles=true"}},
      {6, "report.html", "report.files/img2.png", {}},
  };
  ASSERT_TRUE(QDir(dir.path()).mkdir("report.files"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Output.toStdString());
    ASSERT_TRUE(MakeFifo(dir.filePath(c.Fifo)));
    const SaveRun run =
        Export(*FSample.Pages, *FindExportFormat(c.Index), dir.filePath(c.Output), c.Options);
    EXPECT_FALSE(run.Result);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("It is not a regular file.")))
        << run.Errors.toStdString();
    EXPECT_TRUE(S_ISFIFO(Mode(dir.filePath(c.Fifo))));
    EXPECT_FALSE(QFile::exists(dir.filePath(c.Fifo + ".tmp")));
  }
}

}  // namespace
}  // namespace zarvel
