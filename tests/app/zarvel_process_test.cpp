// The launch modes through the real `zarvel` executable, started without a display.

#include "base/file_naming.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

const std::string kNoDisplayMessage = "zarvel: no display available";

struct ProcessResult {
  int exitCode = -1;
  std::string out;  // UTF-8
  std::string err;
};

class AppZarvelProcess : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(runtime_.isValid());
    ASSERT_TRUE(config_.isValid());
    Touch("x.fp3");
    Touch("X.FR3");
    Touch("x.txt");
  }

  void Touch(const QString& name) {
    QFile file(work_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
  }

  // Runs zarvel in the working folder with neither a display nor a Qt platform named, unless
  // `platform` names one.
  ProcessResult Zarvel(const QStringList& arguments, const QString& platform = QString()) {
    QProcessEnvironment environment = zarvel::test::HeadlessEnvironment();
    if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
    // A private runtime folder, as a desktop session has one; without it the toolkit warns.
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    // Window positions go to a settings folder of the test's own.
    environment.insert("XDG_CONFIG_HOME", config_.path());
    // The preview closes its window once shown and says what it showed.
    environment.insert("ZARVEL_SHOW_AND_CLOSE", "");

    const zarvel::test::ProcessRun run =
        zarvel::test::RunProcess(zarvel::test::BinPath("zarvel"), arguments,
                                 {.WorkingDir = work_.path(), .Environment = environment});
    return {run.ExitCode, run.Out.toStdString(), run.Err.toStdString()};
  }

  // Every entry below the working folder other than the three inputs, sorted and joined by " ".
  std::string Written() const {
    QStringList entries;
    QDirIterator it(work_.path(),
                    QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = QDir(work_.path()).relativeFilePath(it.next());
      if (path != "x.fp3" && path != "X.FR3" && path != "x.txt") entries.append(path);
    }
    entries.sort();
    return entries.join(' ').toStdString();
  }

  QTemporaryDir work_;
  QTemporaryDir runtime_;
  QTemporaryDir config_;
};

// Without a display the interactive modes say so and end with 0; every other launch ends with 0
// silently and writes nothing.
TEST_F(AppZarvelProcess, ArgumentTableWithoutDisplay) {
  ASSERT_TRUE(QFile::link(work_.filePath("x.txt"), work_.filePath("link.fp3")));
  ASSERT_TRUE(QFile::link(work_.filePath("gone"), work_.filePath("dangling.fp3")));
  const std::string links = "dangling.fp3 link.fp3";
  struct Case {
    QStringList arguments;
    bool interactive;
  };
  const Case cases[] = {
      {{}, true},
      {{"x.fp3"}, true},
      {{"X.FR3"}, true},
      {{"link.fp3"}, true},
      {{"x.txt"}, false},
      {{"missing.fr3"}, false},
      {{"missing.fp3"}, false},
      {{"dangling.fp3"}, false},
      {{"X.FR3", "out"}, false},
      {{"X.FR3", "out", "3", "extra"}, false},
      {{"x.fp3", "x.fp3", "x.fp3", "x.fp3", "x.fp3"}, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.arguments.join(' ').toStdString();
    const ProcessResult run = Zarvel(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << label;
    EXPECT_EQ(run.out, "") << label;
    if (c.interactive)
      EXPECT_TRUE(run.err.starts_with(kNoDisplayMessage)) << label << ": " << run.err;
    else
      EXPECT_EQ(run.err, "") << label;
    EXPECT_EQ(Written(), links) << label;
  }
}

// With a platform named the interactive modes run: the preview shows the information report or
// the file, named by its full path, and the designer (not in this build) ends at once. A
// prepared report that is no XML ends the process with 1 and the loader's message.
TEST_F(AppZarvelProcess, InteractiveModesRunWhenAPlatformIsNamed) {
  ASSERT_TRUE(QFile::copy(ZARVEL_FIXTURES "/draw/text.fp3", work_.filePath("shown.fp3")));
  struct Case {
    QStringList arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{}, 0, "caption: " ZARVEL_BIN_DIR "/zarvel.fp3\npages: 1\n", ""},
      {{"shown.fp3"},
       0,
       "caption: " + work_.filePath("shown.fp3").toStdString() + "\npages: 2\n",
       ""},
      {{"X.FR3"}, 0, "", ""},
      {{"x.fp3"}, 1, "", "zarvel: Invalid file format\n"},
  };
  for (const Case& c : cases) {
    const std::string label = c.arguments.join(' ').toStdString();
    ProcessResult run = Zarvel(c.arguments, "offscreen");
    // The offscreen platform's own notice when a window is shown.
    run.err = QString::fromStdString(run.err)
                  .remove(QStringLiteral("This plugin does not support propagateSizeHints()\n"))
                  .toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << label;
    EXPECT_EQ(run.out, c.out) << label;
    EXPECT_EQ(run.err, c.err) << label;
  }
}

// Export types outside 0..15 write nothing, not even the output folder, and end with 0.
TEST_F(AppZarvelProcess, InvalidExportTypeWritesNothing) {
  for (const QString& type : QStringList{"99", "abc", "-1", "16"}) {
    const ProcessResult run = Zarvel({"X.FR3", "sub/out", type});
    EXPECT_EQ(run.exitCode, 0) << type.toStdString();
    EXPECT_EQ(run.err, "") << type.toStdString();
    EXPECT_EQ(Written(), "") << type.toStdString();
  }
}

// The output folder is created with its parents before the input is looked at, so a failed
// export still leaves it; the process writes no file. An empty template or prepared report is no
// XML: the loader's error ends the process with 1 and its message.
TEST_F(AppZarvelProcess, FailedExportStillCreatesTheOutputFolder) {
  for (const QString& input : QStringList{"X.FR3", "x.fp3", "x.txt", "missing.fr3"}) {
    const ProcessResult run = Zarvel({input, "sub/deeper/out", "3"});
    const bool broken = input == u"x.fp3" || input == u"X.FR3";
    EXPECT_EQ(run.exitCode, broken ? 1 : 0) << input.toStdString();
    EXPECT_EQ(run.err, broken ? "zarvel: Invalid file format\n" : "") << input.toStdString();
    EXPECT_EQ(Written(), "sub sub/deeper sub/deeper/out") << input.toStdString();
    ASSERT_TRUE(QDir(work_.filePath("sub")).removeRecursively());
  }
  const QString absolute = work_.filePath("abs/out");
  EXPECT_EQ(Zarvel({"missing.fr3", absolute, "15"}).exitCode, 0);
  EXPECT_TRUE(QFileInfo(absolute).isDir());
}

// An output folder without a folder part is placed in the executable's folder, not the current one.
TEST_F(AppZarvelProcess, BareOutputFolderLandsInTheExecutableFolder) {
  const QString name = "zarvel-test-out-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString inExecutableFolder = QStringLiteral(ZARVEL_BIN_DIR "/") + name;
  ASSERT_FALSE(QFileInfo::exists(inExecutableFolder));
  const ProcessResult run = Zarvel({"missing.fr3", name, "3"});
  const bool created = QFileInfo(inExecutableFolder).isDir();
  QDir(inExecutableFolder).removeRecursively();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(Written(), "");
}

// Arguments are never read as toolkit options: "-platform xcb" here is an input and an output
// folder, and the batch export still runs offscreen (type 99 keeps it from creating "xcb").
TEST_F(AppZarvelProcess, ToolkitOptionsAreOrdinaryArguments) {
  const ProcessResult run = Zarvel({"-platform", "xcb", "99"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

// The executable carries the project version, readable from the file itself.
TEST(AppZarvelExecutable, CarriesTheProjectVersion) {
  EXPECT_EQ(zarvel::FileVersionText(QStringLiteral(ZARVEL_BIN_DIR "/zarvel")),
            ZARVEL_PROJECT_VERSION);
}

}  // namespace
