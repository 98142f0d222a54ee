// Picture exports read back by ImageMagick's identify: format, page count, size at the chosen
// resolution, depth, compression, and the colours that matter.

#include "export_sample.h"
#include "export_tool.h"

#include "fp3/export_walk.h"
#include "kit/export/export_formats.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

class PictureExports : public testing::Test {
protected:
  bool Export(int index, const QString& name,
              const std::vector<std::pair<QString, QString>>& options = {},
              const QString& pages = QString()) {
    std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(index);
    EXPECT_NE(filter, nullptr);
    if (!filter) return false;
    for (const auto& [key, value] : options)
      EXPECT_TRUE(filter->SetOption(key, value)) << key.toStdString();
    filter->SetShowDialog(false);
    filter->SetFileName(FDir.filePath(name));
    filter->SetPageNumbers(pages);
    TfrxExportWalk walk(*FSample.Pages);
    return walk.Export(filter.get());
  }
  // identify's lines for every frame of a file.
  QStringList Identify(const QString& name,
                       const QString& format = QStringLiteral("%m %w %h %x %z %C\n")) {
    const test::ToolRun run =
        test::RunTool(QStringLiteral("identify"),
                      {"-units", "PixelsPerInch", "-format", format, FDir.filePath(name)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    return run.Out.split(u'\n', Qt::SkipEmptyParts);
  }
  QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files, QDir::Name); }

  test::ExportSample FSample{3};
  QTemporaryDir FDir;
};

// Without separate files the pages stand one under another in one picture: A4 portrait at 96 dpi
// is 794 x 1123, landscape 1123 x 794, so pages 1 and 2 give 1123 x 1917.
TEST_F(PictureExports, CombinedPicturesAtTheirResolution) {
  ASSERT_TRUE(Export(9, "out.bmp", {}, "1-2"));
  EXPECT_EQ(Identify("out.bmp", "%m %w %h\n"), QStringList{"BMP3 1123 1917"});
  ASSERT_TRUE(Export(10, "out.jpg", {{"Resolution", "150"}, {"JPEGQuality", "70"}}, "1"));
  EXPECT_EQ(Identify("out.jpg", "%m %w %h %x %Q\n"), QStringList{"JPEG 1240 1754 150 70"});
  ASSERT_TRUE(Export(12, "out.gif", {}, "3"));
  EXPECT_EQ(Identify("out.gif", "%m %w %h\n"), QStringList{"GIF 794 1123"});
  EXPECT_EQ(Files(), (QStringList{"out.bmp", "out.gif", "out.jpg"}));
}

// The sample's red fill and blue picture keep their exact colours in the lossless formats; the
// page stays white around them. Positions: margins of 10 mm (37.8 px) plus the band and object.
TEST_F(PictureExports, ColoursSurvive) {
  ASSERT_TRUE(Export(9, "out.bmp", {}, "1"));
  ASSERT_TRUE(Export(12, "out.gif", {}, "1"));
  for (const char* name : {"out.bmp", "out.gif"}) {
    const QImage image(FDir.filePath(name));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255)) << name;
    EXPECT_EQ(image.pixel(38 + 100, 38 + 50 + 3), qRgb(255, 0, 0))
        << name;  // inside the red text box
    EXPECT_EQ(image.pixel(38 + 520, 38 + 50 + 10), qRgb(0, 0, 255)) << name;  // the picture
  }
}

// TIFF keeps one page per exported page in one file; the monochrome option gives 1-bit group 4
// pages. Separate files are named "name.N.ext" by page number.
TEST_F(PictureExports, TiffPagesMonochromeAndSeparateFiles) {
  ASSERT_TRUE(Export(11, "out.tif", {{"Resolution", "200"}}));
  EXPECT_EQ(Identify("out.tif", "%m %w %h %x %z\n"),
            (QStringList{"TIFF 1654 2339 200 8", "TIFF 2339 1654 200 8", "TIFF 1654 2339 200 8"}));
  ASSERT_TRUE(Export(11, "mono.tif", {{"Monochrome", "true"}}, "1"));
  EXPECT_EQ(Identify("mono.tif", "%m %w %h %z %C\n"), QStringList{"TIFF 794 1123 1 Group4"});

  ASSERT_TRUE(Export(11, "sep.tif", {{"SeparateFiles", "true"}}, "2-3"));
  ASSERT_TRUE(Export(9, "sep.bmp", {{"SeparateFiles", "true"}}, "1,3"));
  EXPECT_EQ(Files(), (QStringList{"mono.tif", "out.tif", "sep.1.bmp", "sep.2.tif", "sep.3.bmp",
                                  "sep.3.tif"}));
  EXPECT_EQ(Identify("sep.2.tif", "%w %h\n"), QStringList{"1123 794"});
}

// A picture too tall for the format fails with a message instead of writing a broken file; a bad
// option value fails before anything is written.
TEST_F(PictureExports, LimitsAndBadOptions) {
  // At 20 dpi a portrait page is 234 dots high: 281 pages pass the 65,535 dots of a GIF.
  test::ExportSample many(300);
  std::unique_ptr<TfrxCustomExportFilter> gif = CreateExportFilter(12);
  ASSERT_TRUE(gif->SetOption(QStringLiteral("Resolution"), QStringLiteral("20")));
  gif->SetShowDialog(false);
  gif->SetFileName(FDir.filePath("tall.gif"));
  TfrxExportWalk walk(*many.Pages);
  EXPECT_FALSE(walk.Export(gif.get()));
  ASSERT_EQ(walk.Errors().size(), 1);
  EXPECT_TRUE(walk.Errors()[0].contains("separate files")) << walk.Errors()[0].toStdString();

  EXPECT_FALSE(Export(10, "bad.jpg", {{"JPEGQuality", "0"}}));
  EXPECT_FALSE(Export(9, "bad.bmp", {{"Resolution", "5"}}));
  EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
}

}  // namespace
}  // namespace zarvel
