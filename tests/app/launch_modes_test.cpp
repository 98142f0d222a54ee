/*
 * Tests the path from command line to host call in separate stages: the extension taken from a
 * path, the mode chosen from the arguments, and the host operation called for that mode. Choosing
 * a mode looks at real files in a temporary folder, while dispatching is given the mode directly
 * and needs no files, only a host that records its calls.
 */
#include "app/launch_modes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace zarvel {
namespace {

struct ExtensionCase {
  const char* path;
  const char* extension;
};

// The extension rule: last dot of the file-name part, upper-cased by ASCII rules only.
TEST(AppLaunchModes, UpperCaseExtensionFollowsTheFileNamePartAndAsciiRules) {
  // A dot in a folder name does not count, so "/data/my.reports/report" has no extension, while a
  // trailing dot gives "." rather than an empty string.
  const ExtensionCase cases[] = {
      {"report.fr3", ".FR3"},
      {"REPORT.FR3", ".FR3"},
      {"Report.Fr3", ".FR3"},
      {"report.fr3x", ".FR3X"},
      {"report", ""},
      {"/data/my.reports/report", ""},
      {"/data/my.reports/report.fp3", ".FP3"},
      {"archive.tar.fp3", ".FP3"},
      {"Отчёт о продажах.Fr3", ".FR3"},
      // Non-Latin letters keep their case: the Cyrillic "р" here makes no ".FR3".
      {"отчёт.fр3", ".Fр3"},
      {"report.", "."},
  };
  for (const ExtensionCase& c : cases)
    EXPECT_EQ(UpperCaseExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension))
        << c.path;
}

class AppLaunchModeChoice : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Creates an empty file and returns its full path; the mode therefore cannot depend on content.
  // EXPECT is used because gtest's ASSERT macros need a function returning void.
  QString MakeFile(const QString& name) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return file.fileName();
  }
  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

// The dispatch table: argument count, file existence (links followed) and extension pick the mode.
TEST_F(AppLaunchModeChoice, ArgumentsChooseTheMode) {
  const QString template_ = MakeFile("Sales.Fr3");
  const QString prepared = MakeFile("x.FP3");
  const QString text = MakeFile("x.txt");
  // One link leads to a real file and counts as it; the other is created although its target
  // "gone" does not exist, so it counts as missing. The folder shows that a matching name alone is
  // not enough.
  ASSERT_TRUE(QFile::link(prepared, PathOf("link.fp3")));
  ASSERT_TRUE(QFile::link(PathOf("gone"), PathOf("dangling.fp3")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.fr3"));

  // Only a single argument is checked on disk. Three arguments mean BatchExport even with a
  // missing input and the type "abc", while two or four give Idle although the first one is a
  // valid template.
  const std::vector<std::pair<QStringList, LaunchMode>> cases = {
      {{}, LaunchMode::InfoReport},
      {{template_}, LaunchMode::Design},
      {{prepared}, LaunchMode::Preview},
      {{PathOf("link.fp3")}, LaunchMode::Preview},
      {{text}, LaunchMode::Idle},
      {{PathOf("missing.fr3")}, LaunchMode::Idle},
      {{PathOf("dangling.fp3")}, LaunchMode::Idle},
      {{PathOf("folder.fr3")}, LaunchMode::Idle},
      {{template_, "out"}, LaunchMode::Idle},
      {{template_, "out", "3"}, LaunchMode::BatchExport},
      {{PathOf("missing.fr3"), "out", "abc"}, LaunchMode::BatchExport},
      {{template_, "out", "3", "extra"}, LaunchMode::Idle},
  };
  for (const auto& [arguments, mode] : cases)
    EXPECT_EQ(ChooseLaunchMode(arguments), mode) << arguments.join(' ').toStdString();
}

// Records the host operations a launch calls.
class RecordingHost : public LaunchHost {
public:
  void StartDesign(const QString& FileFR3) override {
    Calls.append("StartDesign(" + FileFR3 + ")");
  }
  void StartPreview(const QString& FileFP3) override {
    Calls.append("StartPreview(" + FileFP3 + ")");
  }
  bool DoAction(const QString& FileName, const QString& OutputDir,
                const QString& ExportType) override {
    Calls.append("DoAction(" + FileName + "," + OutputDir + "," + ExportType + ")");
    return false;
  }
  QStringList Calls;
};

// Each mode calls exactly one host operation with the arguments in order; Idle calls none.
TEST(AppLaunchDispatch, EachModeCallsItsHostOperation) {
  // InfoReport shares StartPreview with Preview and is told apart by the empty file name, recorded
  // as "StartPreview()".
  const std::vector<std::tuple<LaunchMode, QStringList, QStringList>> cases = {
      {LaunchMode::InfoReport, {}, {"StartPreview()"}},
      {LaunchMode::Design, {"a.fr3"}, {"StartDesign(a.fr3)"}},
      {LaunchMode::Preview, {"a.fp3"}, {"StartPreview(a.fp3)"}},
      {LaunchMode::BatchExport, {"in.fr3", "out", "3"}, {"DoAction(in.fr3,out,3)"}},
      {LaunchMode::Idle, {"a.fr3", "out"}, {}},
  };
  for (const auto& [mode, arguments, calls] : cases) {
    // A new host for each row keeps calls from earlier rows out of the comparison.
    RecordingHost host;
    DispatchLaunch(mode, arguments, host);
    EXPECT_EQ(host.Calls, calls) << arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace zarvel
