// The mouse over a page shown in a preview: what lies under it, the cursor and hints, links,
// the preview-click event and drill-down group headers, against a fake preview.

#include "draw_test_util.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/views.h"

#include <gtest/gtest.h>

namespace zarvel::test {
namespace {

// Records what ObjectOver asks of the preview.
class FakePreview : public PreviewHooks {
public:
  void SetStatusText(const QString& text) override { Status = text; }
  void SetHintStatusText(const QString& text) override { HintStatus = text; }
  void SetHint(const QString& text) override { Hint = text; }
  void SetShowHint(bool show) override { ShowHint = show; }
  void GoToPage(int pageNo) override { Page = pageNo; }
  void GoToPosition(int pageNo, double top) override {
    Page = pageNo;
    Top = top;
  }
  void OpenExternal(const QString& url) override { Opened << url; }
  void MouseOverObject(TfrxView& view) override { Over << view.Name(); }
  void PreviewClick(TfrxView& view, int button, int, bool doubleClick, bool& modified) override {
    Clicked << view.Name();
    LastButton = button;
    LastDouble = doubleClick;
    if (ModifyOnClick) {
      static_cast<TfrxMemoView&>(view).SetText(QStringLiteral("clicked"));
      modified = true;
    }
  }
  void Repaint() override { ++Repaints; }
  QStringList* DrillState() override { return &Drill; }
  void PrepareAgain() override { ++Prepares; }
  bool EngineRunning() const override { return Running; }

  QString Status = QStringLiteral("unchanged"), HintStatus, Hint;
  bool ShowHint = false;
  int Page = 0;
  double Top = -1;
  QStringList Opened, Over, Clicked, Drill;
  int LastButton = -1;
  bool LastDouble = false;
  bool ModifyOnClick = false;
  int Repaints = 0;
  int Prepares = 0;
  bool Running = false;
};

// Margins of 10 mm (37.7953 pixels) left and top; page 2 has mirrored margins of 10 and 30 mm.
const QByteArray kReport = R"(<?xml version="1.0" encoding="utf-8"?>
<preparedreport><previewpages>
<TfrxReportPage PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10">
  <TfrxMemoView Name="Back" Left="0" Top="0" Width="100" Height="50" URL="@3" Text="back"/>
  <TfrxMemoView Name="Front" Left="50" Top="0" Width="100" Height="50" URL="#total" Text="front"/>
  <TfrxMemoView Name="Hinted" Left="0" Top="100" Width="50" Height="20" Hint="Short|The long hint" ShowHint="True" Cursor="-18" Text="h"/>
  <TfrxMemoView Name="Mail" Left="200" Top="100" Width="80" Height="20" URL="mailto:a@example.org" Cursor="-19" Text="m"/>
  <TfrxMemoView Name="BadPage" Left="300" Top="100" Width="80" Height="20" URL="@x" Text="m"/>
  <TfrxGroupHeader Name="Group" Left="0" Top="200" Width="700" Height="30" DrillDown="True" DrillName="G1">
    <TfrxMemoView Name="InGroup" Left="10" Top="5" Width="100" Height="20" Text="in group"/>
  </TfrxGroupHeader>
</TfrxReportPage>
<TfrxReportPage PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="30" TopMargin="10" MirrorMargins="True">
  <TfrxMemoView Name="Mirrored" Left="0" Top="0" Width="100" Height="50" URL="https://example.org/" Text="m"/>
</TfrxReportPage>
<TfrxReportPage PaperWidth="210" PaperHeight="297"/>
<TfrxReportPage PaperWidth="210" PaperHeight="297"/>
</previewpages>
<anchors><item text="Total" page="1" top="120"/><item text="Other" page="2" top="5"/><item text="TOTAL" page="3" top="33"/></anchors>
</preparedreport>
)";

constexpr double kMargin = 10 * 3.77953;

struct Mouse {
  int X, Y;
  bool Click = false;
  int Button = mbLeft;
  bool Double = false;
};

std::int32_t Over(LoadedReport& r, FakePreview& preview, Mouse m, int index = 0, double scale = 1) {
  return ObjectOver(*r.Pages, index, m.X, m.Y, m.Button, 0, scale, 0, 0, m.Click, m.Double,
                    preview);
}

int Px(double reportPixels) { return int(std::lround(kMargin + reportPixels)); }

TEST(ObjectOver, TheTopmostViewAnswers) {
  LoadedReport r = LoadPreparedBytes(kReport);
  FakePreview preview;
  // Over the overlap of Back and Front: Front was drawn last and answers.
  EXPECT_EQ(Over(r, preview, {Px(75), Px(25)}), crHandPoint);
  EXPECT_EQ(preview.Status, "#total");
  EXPECT_EQ(preview.Over, QStringList{"Front"});
  EXPECT_TRUE(preview.Clicked.isEmpty());

  // A click follows Front's link: the last anchor named "total" in any letter case.
  EXPECT_EQ(Over(r, preview, {Px(75), Px(25), true}), crHandPoint);
  EXPECT_EQ(preview.Page, 4);
  EXPECT_EQ(preview.Top, 33);
  EXPECT_EQ(preview.Clicked, QStringList{"Front"});

  // Only Back is under (20, 25): "@3" goes to page 3.
  Over(r, preview, {Px(20), Px(25), true});
  EXPECT_EQ(preview.Page, 3);

  // Nothing under the mouse: both status texts cleared, default cursor.
  preview.Over.clear();
  EXPECT_EQ(Over(r, preview, {Px(600), Px(600)}), crDefault);
  EXPECT_EQ(preview.Status, "");
  EXPECT_TRUE(preview.Over.isEmpty());
}

TEST(ObjectOver, CursorsHintsAndOtherLinks) {
  LoadedReport r = LoadPreparedBytes(kReport);
  FakePreview preview;
  // A view's own cursor; its hint split into the short hint and the status text.
  EXPECT_EQ(Over(r, preview, {Px(10), Px(110)}), -18);
  EXPECT_EQ(preview.Hint, "Short");
  EXPECT_EQ(preview.HintStatus, "The long hint");
  EXPECT_TRUE(preview.ShowHint);
  // Leaving it switches the hint off.
  Over(r, preview, {Px(600), Px(600)});
  EXPECT_FALSE(preview.ShowHint);

  // Its own cursor wins over the hand of a link; other links go to the desktop.
  EXPECT_EQ(Over(r, preview, {Px(210), Px(110), true}), -19);
  EXPECT_EQ(preview.Opened, QStringList{"mailto:a@example.org"});

  // "@" without a page number leads nowhere (and raises nothing).
  preview.Page = 0;
  Over(r, preview, {Px(310), Px(110), true});
  EXPECT_EQ(preview.Page, 0);
}

TEST(ObjectOver, ScaleAndMirroredMargins) {
  LoadedReport r = LoadPreparedBytes(kReport);
  FakePreview preview;
  // At scale 2 the margin and the view double.
  EXPECT_EQ(Over(r, preview, {int(2 * kMargin + 150), int(2 * kMargin + 50)}, 0, 2), crHandPoint);
  EXPECT_EQ(preview.Status, "#total");
  // Page 2 (index 1) mirrors its margins: the 30 mm right margin is on the left.
  const double mirrored = 30 * 3.77953;
  preview.Status.clear();
  EXPECT_EQ(Over(r, preview, {int(mirrored + 5), int(kMargin + 5)}, 1), crHandPoint);
  EXPECT_EQ(preview.Status, "https://example.org/");
  EXPECT_EQ(Over(r, preview, {int(mirrored - 20), int(kMargin + 5)}, 1), crDefault);
}

TEST(ObjectOver, DrillDownHeadersToggle) {
  LoadedReport r = LoadPreparedBytes(kReport);
  FakePreview preview;
  // Over an object of the header and over the header itself: the hand.
  EXPECT_EQ(Over(r, preview, {Px(20), Px(210)}), crHandPoint);
  EXPECT_EQ(Over(r, preview, {Px(500), Px(210)}), crHandPoint);
  EXPECT_TRUE(preview.Drill.isEmpty());
  // A left click expands, the next collapses; each prepares the report again.
  Over(r, preview, {Px(20), Px(210), true});
  EXPECT_EQ(preview.Drill, QStringList{"G1"});
  Over(r, preview, {Px(500), Px(210), true});
  EXPECT_TRUE(preview.Drill.isEmpty());
  EXPECT_EQ(preview.Prepares, 2);
  // Other buttons do not toggle.
  Over(r, preview, {Px(500), Px(210), true, mbRight});
  EXPECT_TRUE(preview.Drill.isEmpty());
}

TEST(ObjectOver, ClickEventsCanChangeThePage) {
  LoadedReport r = LoadPreparedBytes(kReport);
  FakePreview preview;
  preview.ModifyOnClick = true;
  Over(r, preview, {Px(10), Px(110), true, mbRight, true});
  EXPECT_EQ(preview.LastButton, mbRight);
  EXPECT_TRUE(preview.LastDouble);
  EXPECT_EQ(preview.Repaints, 1);
  // The change is stored with the page and survives the page cache.
  r.Pages->ClearPageCache();
  const TfrxReportPage* page = r.Pages->GetPage(0);
  const auto* hinted = static_cast<TfrxMemoView*>(page->FindObject(QStringLiteral("Hinted")));
  ASSERT_NE(hinted, nullptr);
  EXPECT_EQ(hinted->Text(), "clicked");
}

TEST(ObjectOver, IgnoresTheMouseWhenItCannotAnswer) {
  LoadedReport r = LoadPreparedBytes(kReport);
  FakePreview preview;
  EXPECT_EQ(Over(r, preview, {Px(75), Px(25)}, 7), crDefault);
  EXPECT_EQ(Over(r, preview, {Px(75), Px(25)}, -1), crDefault);
  preview.Running = true;
  EXPECT_EQ(Over(r, preview, {Px(75), Px(25), true}), crDefault);
  EXPECT_EQ(preview.Status, "unchanged");
  EXPECT_TRUE(preview.Clicked.isEmpty());
  // A page built from a source page the file lacks cannot be rebuilt.
  LoadedReport broken = LoadPreparedBytes(
      R"(<?xml version="1.0" encoding="utf-8"?><preparedreport><previewpages><page3/></previewpages></preparedreport>)");
  FakePreview other;
  EXPECT_EQ(Over(broken, other, {5, 5, true}), crDefault);
  EXPECT_EQ(other.Status, "unchanged");
}

}  // namespace
}  // namespace zarvel::test
