// The height the engine measures for a text object is the height its drawing needs: at 96 and 300
// dots per inch the text drawn in a box of exactly that height loses nothing, half a line less
// loses the last line, and a PDF holds the same lines within the same height.

#include "draw_test_util.h"
#include "support/child_process.h"

#include "fp3/property_access.h"
#include "fr3/classes/views.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zarvel::test {
namespace {

struct MeasureCase {
  const char* Name;
  const char* Text;
  const char* FontName;
  int FontHeight;
  double LineSpacing;
  double GapY;
  double ParagraphGap;
  int HAlign;
  bool Html;
};

const MeasureCase kMeasureCases[] = {
    {"Plain",
     "The quick brown fox jumps over the lazy dog, again and again, until the line wraps twice.",
     "Arial", -13, 2, 1, 0, 0, false},
    {"WideSpacing", "Gaps and spacing: every line of this text is followed by ten pixels of air.",
     "Arial", -13, 10, 6, 0, 0, false},
    {"Paragraphs",
     "First paragraph with an indent that wraps.\r\nSecond.\r\n\r\nFourth after an empty one.",
     "Times New Roman", -16, 2, 1, 24, 0, false},
    {"Justified",
     "Justified text spreads its words across the whole width of the object, line by line.",
     "Tahoma", -11, 2, 1, 0, 3, false},
    {"Tags",
     "<b>Bold words</b> change widths, so <i>tags</i> must be measured as drawn: <b>more bold</b>.",
     "Arial", -13, 2, 1, 0, 0, true},
};

std::unique_ptr<TfrxMemoView> MakeMemo(const MeasureCase& c) {
  auto memo = std::make_unique<TfrxMemoView>();
  memo->SetBounds(0, 0, 180, 20);
  memo->Font().SetName(QString::fromLatin1(c.FontName));
  memo->Font().SetHeight(c.FontHeight);
  memo->SetText(QString::fromUtf8(c.Text));
  memo->SetHAlign(static_cast<TfrxHAlign>(c.HAlign));
  SetFloatProp(*memo, "LineSpacing", c.LineSpacing);
  SetFloatProp(*memo, "GapY", c.GapY);
  SetFloatProp(*memo, "ParagraphGap", c.ParagraphGap);
  SetOrdProp(*memo, "AllowHTMLTags", c.Html ? 1 : 0);
  return memo;
}

QImage DrawMemo(TfrxMemoView& memo, double scale, double canvasHeight) {
  QImage image(int(std::ceil(memo.Width() * scale)) + 2, int(std::ceil(canvasHeight * scale)) + 2,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawView(memo, painter, QPointF(0, 0), scale, scale, DrawPageOptions{});
  return image;
}

class MeasuredHeight : public testing::TestWithParam<MeasureCase> {};

TEST_P(MeasuredHeight, IsWhatTheDrawingNeeds) {
  const auto memo = MakeMemo(GetParam());
  const double height = MemoTextHeight(*memo);
  // One line's height, from a one-line text in the same style.
  const auto oneLine = MakeMemo(GetParam());
  oneLine->SetText(QStringLiteral("x"));
  const double lineHeight = MemoTextHeight(*oneLine) - 2 * GetParam().GapY;
  ASSERT_GT(lineHeight, 5);
  ASSERT_GT(height, 2 * lineHeight) << "the case should wrap onto several lines";

  for (const int dpi : {96, 300}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 96.0;
    const double canvas = height + 40;
    memo->SetHeight(canvas);
    const QImage free = DrawMemo(*memo, scale, canvas);
    memo->SetHeight(height);
    const QImage exact = DrawMemo(*memo, scale, canvas);
    // Less than the gap, the line spacing and half the font's height cuts into the last line.
    const double fontHeight = lineHeight - GetParam().LineSpacing;
    memo->SetHeight(height - GetParam().GapY - GetParam().LineSpacing - fontHeight / 2);
    const QImage short_ = DrawMemo(*memo, scale, canvas);
    EXPECT_EQ(DifferingShare(exact, free, 0), 0) << "text was cut at the measured height";
    EXPECT_GT(DifferingShare(short_, free, 0), 0) << "a shorter box should cut the last line";
    // The ink ends inside the measured height.
    EXPECT_LE(InkBounds(free).bottom(), std::ceil(height * scale));
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, MeasuredHeight, testing::ValuesIn(kMeasureCases),
                         [](const testing::TestParamInfo<MeasureCase>& info) {
                           return std::string(info.param.Name);
                         });

// The lines of the measuring layout, found through the fitting lengths.
QStringList MeasuredLines(const TfrxMemoView& memo, double lineHeight, double gapY) {
  QStringList lines;
  int previous = 0;
  for (int k = 1; previous < memo.Text().size(); ++k) {
    const int end = MemoFittingLength(memo, 2 * gapY + k * lineHeight);
    if (end <= previous) break;
    lines << memo.Text().mid(previous, end - previous).trimmed();
    previous = end;
  }
  return lines;
}

// A PDF holds the text on the lines the layout measured, and inside the measured height.
TEST(MeasuredHeight, HoldsInPdf) {
  const auto memo = MakeMemo(kMeasureCases[0]);
  const double height = MemoTextHeight(*memo);
  const auto oneLine = MakeMemo(kMeasureCases[0]);
  oneLine->SetText(QStringLiteral("x"));
  const double lineHeight = MemoTextHeight(*oneLine) - 2;
  const QStringList expected = MeasuredLines(*memo, lineHeight, 1);
  ASSERT_GE(expected.size(), 3);
  memo->SetHeight(height);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("memo.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QSizeF(100, 100), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    DrawPageOptions options;
    options.Vector = true;
    DrawView(*memo, painter, QPointF(0, 0), 1, 1, options);
  }
  const ProcessRun text =
      RunProcess(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
  ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
  QStringList lines = QString::fromUtf8(text.Out).split(u'\n', Qt::SkipEmptyParts);
  for (QString& line : lines) line = line.trimmed();
  lines.removeAll(QStringLiteral("\f"));
  lines.removeAll(QString());
  EXPECT_EQ(lines, expected);

  const ProcessRun boxes =
      RunProcess(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  ASSERT_EQ(boxes.ExitCode, 0) << boxes.Err.toStdString();
  const QString html = QString::fromUtf8(boxes.Out);
  double bottom = 0;
  const QRegularExpression yMax(QStringLiteral("yMax=\"([0-9.]+)\""));
  for (auto it = yMax.globalMatch(html); it.hasNext();)
    bottom = std::max(bottom, it.next().captured(1).toDouble());
  // Word boxes are in points (0.75 of a pixel at 96 dots per inch); the last line's box ends in
  // the last line.
  const double bottomPixels = bottom / 0.75;
  EXPECT_LE(bottomPixels, height + 1);
  EXPECT_GT(bottomPixels, height - lineHeight);
}

}  // namespace
}  // namespace zarvel::test
