// Which views a page draws and where: margins (mirrored on odd indexes), printers, the paper clip
// and the colours templates store.

#include "draw_test_util.h"

#include "fp3/preview_pages.h"
#include "kit/draw/view_painting.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace zarvel::test {
namespace {

// Two pages with mirrored margins (left 10 mm, right 30 mm); a solid black box at the top left
// of the printable area, and a non-printable red one beside it; a blue box hanging off the paper.
const QByteArray kReport = R"(<?xml version="1.0" encoding="utf-8"?>
<preparedreport><previewpages>
<TfrxReportPage PaperWidth="100" PaperHeight="100" LeftMargin="10" RightMargin="30" TopMargin="10" MirrorMargins="True">
  <TfrxMemoView Name="Box1" Left="0" Top="0" Width="20" Height="20" Color="0" Text=""/>
  <TfrxMemoView Name="Screen1" Left="40" Top="0" Width="20" Height="20" Color="255" Printable="False" Text=""/>
  <TfrxMemoView Name="Off1" Left="200" Top="40" Width="300" Height="20" Color="16711680" Text=""/>
</TfrxReportPage>
<TfrxReportPage PaperWidth="100" PaperHeight="100" LeftMargin="10" RightMargin="30" TopMargin="10" MirrorMargins="True">
  <TfrxMemoView Name="Box2" Left="0" Top="0" Width="20" Height="20" Color="0" Text=""/>
</TfrxReportPage>
</previewpages></preparedreport>
)";

TEST(DrawPage, MirroredMarginsOnOddIndexes) {
  LoadedReport r = LoadPreparedBytes(kReport);
  // Index 0 keeps its margins: the box starts 10 mm in; index 1 has the 30 mm margin on the left.
  EXPECT_EQ(InkBounds(RenderPage(*r.Pages, 1, 96)).left(), int(std::lround(30 * 3.77953)));
  const QImage first = RenderPage(*r.Pages, 0, 96);
  EXPECT_EQ(first.pixelColor(int(10 * 3.77953) + 5, int(10 * 3.77953) + 5), QColor(Qt::black));
}

TEST(DrawPage, NonPrintableViewsOnlyOnScreen) {
  LoadedReport r = LoadPreparedBytes(kReport);
  const QPoint screenBox(int(10 * 3.77953) + 50, int(10 * 3.77953) + 10);
  EXPECT_EQ(RenderPage(*r.Pages, 0, 96).pixelColor(screenBox), QColor(Qt::red));
  DrawPageOptions printer;
  printer.Printer = true;
  const QImage printed = RenderPage(*r.Pages, 0, 96, printer);
  EXPECT_EQ(printed.pixelColor(screenBox), QColor(Qt::white));
  EXPECT_EQ(printed.pixelColor(int(10 * 3.77953) + 5, int(10 * 3.77953) + 5), QColor(Qt::black));
}

TEST(DrawPage, ClipsToThePaperExceptOnPrinters) {
  LoadedReport r = LoadPreparedBytes(kReport);
  // The paper is 378 pixels wide; the blue box reaches beyond it on a wider canvas.
  const auto draw = [&r](bool printer) {
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawPageOptions options;
    options.Printer = printer;
    DrawPage(*r.Pages, 0, painter, options);
    return image;
  };
  const int y = int(10 * 3.77953) + 50;
  EXPECT_EQ(draw(false).pixelColor(370, y), QColor(Qt::blue));
  EXPECT_EQ(draw(false).pixelColor(390, y), QColor(Qt::white));
  EXPECT_EQ(draw(true).pixelColor(390, y), QColor(Qt::blue));
}

TEST(DrawPage, OffsetAndScale) {
  LoadedReport r = LoadPreparedBytes(kReport);
  QImage image(1000, 1000, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawPageOptions options;
    options.ScaleX = options.ScaleY = 2;
    options.OffsetX = 100;
    options.OffsetY = 50;
    options.Printer = true;  // no red box
    DrawPage(*r.Pages, 0, painter, options);
  }
  const double margin = 10 * 3.77953 * 2;
  EXPECT_EQ(image.pixelColor(int(100 + margin + 2), int(50 + margin + 2)), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(int(100 + margin + 38), int(50 + margin + 38)), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(int(100 + margin - 2), int(50 + margin + 2)), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(int(100 + margin + 42), int(50 + margin + 2)), QColor(Qt::white));
  // Nothing at all for an index out of range.
  QImage untouched(10, 10, QImage::Format_RGB32);
  untouched.fill(Qt::white);
  QPainter painter(&untouched);
  DrawPage(*r.Pages, 5, painter, {});
  DrawPage(*r.Pages, -1, painter, {});
  EXPECT_FALSE(InkBounds(untouched).isValid());
}

TEST(DrawPage, StoredColours) {
  struct Case {
    TColor Stored;
    QColor Expected;
  };
  const Case cases[] = {
      {255, QColor(255, 0, 0)},
      {16711680, QColor(0, 0, 255)},
      {0x00336699, QColor(0x99, 0x66, 0x33)},
      {clBtnFace, QColor(0xD4D0C8)},
      {int(0x80000005), QColor(Qt::white)},
      {clNone, QColor()},
      {0x02000000 | 255, QColor()},
  };
  for (const Case& c : cases) EXPECT_EQ(ToQColor(c.Stored), c.Expected) << c.Stored;
}

}  // namespace
}  // namespace zarvel::test
