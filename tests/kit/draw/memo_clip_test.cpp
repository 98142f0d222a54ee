// Text is cut at the edges of its object wherever it leaves the object, however it is aligned,
// wrapped or turned; text that stays inside is drawn whole, as it is without the cut.

#include "draw_test_util.h"

#include "fp3/property_access.h"
#include "fr3/classes/views.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace zarvel::test {
namespace {

constexpr double kScale = 2;
constexpr double kMargin = 60;  // report pixels of paper around the object

struct ClipCase {
  const char* Name;
  const char* Text;
  double Width, Height;
  bool WordWrap;
  int HAlign, VAlign;  // ordinals: left/right/centre, top/bottom/centre
  int Rotation;
  bool Overflows;  // whether the text leaves the object when it is not cut
};

const ClipCase kClipCases[] = {
    {"PastTheBottom", "Wrapped words run on line after line past the bottom of a low box", 120, 20,
     true, 0, 0, 0, true},
    {"PastTheRight", "One long line that does not wrap runs past the right edge", 120, 20, false, 0,
     0, 0, true},
    {"AboveTheTop", "Bottom-aligned wrapped words climb line after line above the top edge", 120,
     20, true, 0, 1, 0, true},
    {"BothSides", "A centred line that does not wrap spills over both sides", 80, 20, false, 2, 2,
     0, true},
    {"TurnedPastTheTop", "Turned text runs up past the top edge", 20, 80, false, 0, 0, 90, true},
    {"JustAboveTheTop", "ЙЁ bottom line", 120, 16, true, 0, 1, 0, true},
    {"Inside", "Fits well inside", 160, 40, true, 0, 0, 0, false},
    {"InsideTurned", "Turned, inside", 30, 140, false, 2, 2, 270, false},
};

std::unique_ptr<TfrxMemoView> MakeMemo(const ClipCase& c, bool clipped) {
  auto memo = std::make_unique<TfrxMemoView>();
  memo->SetBounds(0, 0, c.Width, c.Height);
  memo->Font().SetName(QStringLiteral("Arial"));
  memo->Font().SetHeight(-13);
  memo->SetText(QString::fromUtf8(c.Text));
  SetOrdProp(*memo, "WordWrap", c.WordWrap ? 1 : 0);
  SetOrdProp(*memo, "HAlign", c.HAlign);
  SetOrdProp(*memo, "VAlign", c.VAlign);
  SetOrdProp(*memo, "Rotation", c.Rotation);
  SetOrdProp(*memo, "Clipped", clipped ? 1 : 0);
  return memo;
}

QImage Draw(TfrxMemoView& memo, bool vector) {
  QImage image(int((memo.Width() + 2 * kMargin) * kScale),
               int((memo.Height() + 2 * kMargin) * kScale), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPageOptions options;
  options.Vector = vector;
  DrawView(memo, painter, QPointF(kMargin, kMargin) * kScale, kScale, kScale, options);
  return image;
}

class MemoClip : public testing::TestWithParam<ClipCase> {};

// Drawn on a picture as on the screen and as for a vector device (which cuts only text that
// leaves its object).
TEST_P(MemoClip, TextStaysInsideItsObject) {
  const ClipCase& c = GetParam();
  // The object on the picture, a pixel wider on every side for anti-aliasing at its edges.
  const QRect object(int(kMargin * kScale) - 1, int(kMargin * kScale) - 1,
                     int(c.Width * kScale) + 2, int(c.Height * kScale) + 2);
  for (const bool vector : {false, true}) {
    SCOPED_TRACE(vector ? "vector" : "screen");
    const QImage cut = Draw(*MakeMemo(c, true), vector);
    const QImage free = Draw(*MakeMemo(c, false), vector);
    const QRect ink = InkBounds(cut);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(object.contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_EQ(!object.contains(InkBounds(free)), c.Overflows);
    if (!c.Overflows) EXPECT_EQ(DifferingShare(cut, free, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoClip, testing::ValuesIn(kClipCases),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace zarvel::test
