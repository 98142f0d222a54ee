// The preview window on a real X display (Xvfb), compared with reference pictures: a multi-page
// report at page width, and a find result.

#include "preview_sample.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvel::test {
namespace {

// The window as the screen shows it.
QImage Screenshot(PreviewWindow& window) {
  QCoreApplication::processEvents();
  window.PageViewport()->repaint();
  return window.grab().toImage();
}

TEST(PreviewScreenshot, MultiPageReportAtPageWidth) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run through xvfb-run, as ctest does";
  PreviewFixture f(SampleReport(), QSize(640, 720));
  f.Window->ZoomToPageWidth();
  f.Window->GoToPage(0);
  // The end of page 1 and the start of page 2 in sight.
  f.Window->GoToPage(0, 400);
  EXPECT_EQ(MatchReference(Screenshot(*f.Window), QStringLiteral("preview-page-width.png")),
            QString());
}

TEST(PreviewScreenshot, FindResult) {
  PreviewFixture f(SampleReport(), QSize(640, 480));
  f.Window->SetZoom(1.5);
  ASSERT_TRUE(f.Window->FindText(QStringLiteral("haystack"), false, false, false));
  EXPECT_EQ(MatchReference(Screenshot(*f.Window), QStringLiteral("preview-find.png")), QString());
}

}  // namespace
}  // namespace zarvel::test
