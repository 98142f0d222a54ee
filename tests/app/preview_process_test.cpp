// Preview mode through the real `zarvel` executable on a virtual X display (xvfb-run), as a
// person starts it: the information report without arguments, a prepared report by its path,
// and the window's position restored from the settings store. ZARVEL_SHOW_AND_CLOSE makes the
// program say what its window shows, grab the window from the screen and close it.

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

struct ShownWindow {
  int exitCode = -1;
  std::string out;
  std::string err;
  QImage screen;  // the window as the screen showed it
};

class AppPreviewProcess : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(config_.isValid());
    ASSERT_TRUE(runtime_.isValid());
    ASSERT_TRUE(QFile::copy(ZARVEL_FIXTURES "/draw/text.fp3", work_.filePath("x.fp3")));
  }

  // Runs zarvel with `arguments` in the working folder on a fresh virtual display.
  ShownWindow Show(const QStringList& arguments) {
    QProcessEnvironment environment = zarvel::test::HeadlessEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    environment.insert("XDG_CONFIG_HOME", config_.path());
    const QString png = work_.filePath("window.png");
    QFile::remove(png);
    environment.insert("ZARVEL_SHOW_AND_CLOSE", png);
    const QStringList xvfbArguments =
        QStringList{"-a", "-s", "-screen 0 1280x1024x24", zarvel::test::BinPath("zarvel")} +
        arguments;
    const zarvel::test::ProcessRun run = zarvel::test::RunProcess(
        "xvfb-run", xvfbArguments, {.WorkingDir = work_.path(), .Environment = environment});
    return {run.ExitCode, run.Out.toStdString(), run.Err.toStdString(), QImage(png)};
  }

  void WritePosition(const QByteArray& values) {
    QFile store(config_.filePath("Zarvel Report Utility.ini"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("[Form4.TfrxPreviewForm]\n" + values);
  }

  QTemporaryDir work_;
  QTemporaryDir config_;
  QTemporaryDir runtime_;
};

// The share of the picture's pixels that are dark (text and lines) and white (paper).
struct Ink {
  double dark = 0;
  double white = 0;
};
Ink InkOf(const QImage& image) {
  Ink ink;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const int gray = qGray(rgb.pixel(x, y));
      if (gray < 96) ink.dark += 1;
      if (gray > 250) ink.white += 1;
    }
  const double pixels = double(rgb.width()) * rgb.height();
  return {ink.dark / pixels, ink.white / pixels};
}

// Without arguments the information report shows, named after the executable; with a file the
// file shows, named by its full path though given relative. Both windows show a page: white
// paper with text on it.
TEST_F(AppPreviewProcess, ShowsTheInformationReportAndFiles) {
  struct Case {
    QStringList arguments;
    std::string caption;
    std::string pages;
  };
  const Case cases[] = {
      {{}, zarvel::test::BinPath("zarvel").toStdString() + ".fp3", "1"},
      {{"x.fp3"}, work_.filePath("x.fp3").toStdString(), "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ShownWindow shown = Show(c.arguments);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "caption: " + c.caption + "\npages: " + c.pages + "\n");
    ASSERT_FALSE(shown.screen.isNull());
    const Ink ink = InkOf(shown.screen);
    EXPECT_GT(ink.white, 0.1);
    EXPECT_GT(ink.dark, 0.0005);
  }
}

// The window opens where the settings store says, and maximized when it says so.
TEST_F(AppPreviewProcess, RestoresThePositionFromTheStore) {
  WritePosition("Left=30\nTop=40\nWidth=700\nHeight=500\nMaximized=0\nVisible=1\nDock4=\n");
  ShownWindow shown = Show({"x.fp3"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.screen.size(), QSize(700, 500));

  // The virtual display has no window manager to grow a maximized window to the screen, so the
  // maximized state shows in what closing the window stores again.
  WritePosition("Left=30\nTop=40\nWidth=700\nHeight=500\nMaximized=1\n");
  shown = Show({"x.fp3"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;

  QFile store(config_.filePath("Zarvel Report Utility.ini"));
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  EXPECT_TRUE(store.readAll().contains("Maximized=1"));
}

}  // namespace
