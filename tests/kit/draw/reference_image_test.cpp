// Pages as a person sees them: each fixture page drawn offscreen and compared with its reference
// picture (tolerances in draw_test_util.h), in-process and through the real zarvel-cli.

#include "draw_test_util.h"

#include "fp3/preview_pages.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace zarvel::test {
namespace {

// One picture to check: a page of a fixture file, the resolution to draw it at, and the file name
// of its reference picture.
struct ReferenceCase {
  const char* Fixture;
  int Page;  // 0-based
  int Dpi;
  const char* Reference;
};

// One page per view kind; the text page again at twice the resolution, where every line must
// break where it broke at 96 dpi.
const ReferenceCase kCases[] = {
    {"text.fp3", 0, 96, "text-1.png"},         {"text.fp3", 1, 96, "text-2.png"},
    {"text.fp3", 0, 192, "text-1-192dpi.png"}, {"frames.fp3", 0, 96, "frames.png"},
    {"graphics.fp3", 0, 96, "graphics.png"},   {"barcodes.fp3", 0, 96, "barcodes.png"},
    {"rich.fp3", 0, 96, "rich.png"},
};

class ReferencePictures : public testing::TestWithParam<ReferenceCase> {};

// Loads the fixture afresh for each case and draws it in this process. MatchReference returns the
// reason for a mismatch, which becomes the failure message.
TEST_P(ReferencePictures, MatchTheReference) {
  const ReferenceCase& c = GetParam();
  LoadedReport loaded = LoadPrepared(DrawFixture(QString::fromLatin1(c.Fixture)));
  const QImage image = RenderPage(*loaded.Pages, c.Page, c.Dpi);
  const QString mismatch = MatchReference(image, QString::fromLatin1(c.Reference));
  EXPECT_TRUE(mismatch.isEmpty()) << mismatch.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ReferencePictures, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReferenceCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, so "text-1-192dpi.png" becomes
                           // "text_1_192dpi_png". Two cases must therefore not share a reference
                           // name.
                           std::string name = info.param.Reference;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ExitCode starts at -1, so a default value is not mistaken for success.
struct CliRun {
  int ExitCode = -1;
  QString Err;
};

// Runs the render command in a child process and keeps its exit code and error output. The
// environment drops the font variable that draw_test_util.cpp sets for this process, so the child
// is not handed it.
CliRun RunRender(const QStringList& arguments) {
  QProcessEnvironment environment = SessionEnvironment();
  environment.remove(QStringLiteral("FONTCONFIG_FILE"));  // the program finds the project's own
  const ProcessRun run =
      RunProcess(BinPath("zarvel-cli"), QStringList{QStringLiteral("render")} + arguments,
                 {.Environment = environment});
  return {run.ExitCode, QString::fromUtf8(run.Err)};
}

// The command line draws the same page the preview draws, with its own font configuration.
TEST(RenderCommand, DrawsThePageLikeThePreview) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(QStringLiteral("text-2.png"));
  // Pages count from 1 on the command line, so "2" is index 1 in kCases and shares its reference.
  // No resolution is passed: the default must give the size of the 96 dpi reference, or the
  // comparison fails outright.
  const CliRun run = RunRender({DrawFixture(QStringLiteral("text.fp3")), out,
                                QStringLiteral("--page"), QStringLiteral("2")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QImage image(out);
  ASSERT_FALSE(image.isNull());
  const QString mismatch = MatchReference(image, QStringLiteral("text-2.png"));
  EXPECT_TRUE(mismatch.isEmpty()) << mismatch.toStdString();

  const QString big = dir.filePath(QStringLiteral("big.png"));
  // Passes the value with "=", while the page above is a separate argument, so both spellings are
  // exercised.
  ASSERT_EQ(RunRender({DrawFixture(QStringLiteral("frames.fp3")), big, QStringLiteral("--dpi=300")})
                .ExitCode,
            0);
  // Sizes round up: 100 / 25.4 * 300 = 1181.1 gives 1182, and 150 mm gives 1771.65, so 1772.
  const QImage large(big);
  // 100 by 150 millimetres at 300 dots per inch.
  EXPECT_EQ(large.size(), QSize(1182, 1772));
  // The picture must also record its resolution. PNG stores whole dots per metre, and 300 dpi is
  // about 11811.02, hence the tolerance of 1.
  EXPECT_NEAR(large.dotsPerMeterX(), 300 / 0.0254, 1);
}

TEST(RenderCommand, RefusesWhatItCannotDraw) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(QStringLiteral("out.png"));
  const QString fixture = DrawFixture(QStringLiteral("frames.fp3"));
  const QString templateFile = dir.filePath(QStringLiteral("report.fr3"));
  {
    // The block closes the file, so its content is on disk before the child process reads it.
    QFile file(templateFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport/>\n");
  }
  struct Case {
    QStringList Arguments;
    int ExitCode;
    const char* Message;
  };
  // Code 64 goes with option values that are refused as numbers, 2 with a file or page that cannot
  // be drawn. Page 0 is a valid number but no page, so it gives 2, while a resolution of 0 gives
  // 64.
  const Case cases[] = {
      {{fixture, out, QStringLiteral("--page"), QStringLiteral("2")}, 2, "page 2 does not exist"},
      {{fixture, out, QStringLiteral("--page"), QStringLiteral("0")}, 2, "page 0 does not exist"},
      {{fixture, out, QStringLiteral("--page"), QStringLiteral("two")},
       64,
       "--page must be a whole number"},
      {{fixture, out, QStringLiteral("--dpi"), QStringLiteral("0")},
       64,
       "--dpi must be a whole number"},
      {{dir.filePath(QStringLiteral("missing.fp3")), out}, 2, "cannot read"},
      {{templateFile, out}, 2, "is a template"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunRender(c.Arguments);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Arguments.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Message))) << run.Err.toStdString();
    // A refused run must leave no output behind. The cases share one output path, so a file left
    // by one would fail the later ones too.
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
}  // namespace zarvel::test
