#pragma once

#include "../draw/draw_test_util.h"
#include "kit/ui/preview/preview_window.h"

#include <QByteArray>
#include <QPoint>

#include <memory>

namespace zarvel::test {

// A six-page prepared report (100 by 150 mm pages, 5 mm margins) made for the preview's tests:
//   page 1: links "@4" (ToPage4), "#target" (ToAnchor), "https://example.org/path" (Web),
//           "xyz:run" (Odd), and a drill-down group header "G1" (Group, band top 200);
//   every page: "Страница N" (Head);
//   page 3: "needle in a haystack" (Needle3) at (50, 300);
//   page 5: "needles everywhere" (Needles5) at (50, 100) and "Needle" (Needle5) at (50, 400);
//   anchor "target" on page 5 at top 300; outline "Part A" (page 1), its child "Section" (page 3,
//   top 250), "Part B" (page 5, top 380).
QByteArray SampleReport();
// `pages` plain pages each with its "Страница N" text, for paging and drawing counts.
QByteArray PlainReport(int pages);

// Where the sample's objects lie on their pages (report pixels from the paper's corner: object
// position plus the 5 mm margins), at an object's centre.
QPointF OnPaper(double left, double top, double width, double height);

// A loaded report and a preview window over it, shown and sized for the tests.
struct PreviewFixture {
  explicit PreviewFixture(const QByteArray& report, QSize size = QSize(800, 600));
  ~PreviewFixture();
  LoadedReport Loaded;
  std::unique_ptr<PreviewWindow> Window;
};

}  // namespace zarvel::test
