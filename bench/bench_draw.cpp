// Page drawing against its floor: a dense A4 page (200 framed text objects, 20 shapes, 5 barcodes,
// 2 pictures) drawn into a QImage at 96 and 300 dpi by DrawPageObject, side by side with a bare
// QPainter loop that draws the same texts, rectangles, bars and images at the same places.
//
// Goal: within 1.5 times the bare loop (stretch 1.2); drawing only the visible quarter of the page
// (a clip on the painter) costs about a quarter of the whole page. The ratios are printed at the
// end.
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/model/class_registry.h"
#include "kit/draw/page_drawing.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zarvel;

// Pixels per millimetre at 96 dpi: 96 / 25.4 is about 3.7795, so the 210 mm width of A4 comes to
// about 793.7 pixels.
constexpr double kMillimetre = 3.77953;
constexpr double kMargin = 10;  // mm

// One layout held in two forms: the report objects in Page and the plain rectangles, texts and
// image of the bare loop. MakeDensePage fills both from the same values, so an object added to one
// form needs its counterpart in the other, or the ratio compares different work.
struct DensePage {
  std::unique_ptr<TfrxReportPage> Page;
  // What the bare loop draws, in report pixels relative to the printable area.
  struct Text {
    QRectF Rect;
    QString Value;
  };
  std::vector<Text> Texts;
  std::vector<QRectF> Shapes;
  std::vector<QRectF> Bars;  // every bar of every barcode
  std::vector<QRectF> PictureRects;
  QImage Picture;
};

DensePage MakeDensePage() {
  DensePage d;
  d.Page = std::make_unique<TfrxReportPage>();
  TfrxReportPage& page = *d.Page;
  d.Picture = QImage(200, 150, QImage::Format_RGB32);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) d.Picture.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));

  // Four columns of 50 rows. Text 199 falls in column 3, row 49, at x 534 and y 980, and ends at
  // 704 by 998, inside the printable 718 by 1047 pixels.
  for (int i = 0; i < 200; ++i) {
    const QRectF rect((i % 4) * 178.0, (i / 4) * 20.0, 170, 18);
    auto memo = std::make_unique<TfrxMemoView>();
    memo->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    const QString text =
        QStringLiteral("Item %1: quantity %2, total %3").arg(i).arg(i * 7 % 100).arg(i * 13.25);
    memo->SetText(text);
    memo->Frame().SetTyp(TfrxFrameTypes{TfrxFrameType::ftLeft, TfrxFrameType::ftRight,
                                        TfrxFrameType::ftTop, TfrxFrameType::ftBottom});
    page.Add(std::move(memo));
    d.Texts.push_back({rect, text});
  }
  // Ten places in one row, so shapes i and i + 10 lie on top of each other; they have the same
  // parity and therefore the same form.
  for (int i = 0; i < 20; ++i) {
    const QRectF rect(20 + (i % 10) * 70.0, 1005, 60, 40);
    auto shape = std::make_unique<TfrxShapeView>();
    shape->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    // Odd indexes give ellipses; BareLoopBench repeats this choice from the index in Shapes, so
    // the order of that vector matters.
    SetOrdProp(*shape, "Shape", i % 2 ? 2 : 0);  // ellipses and rectangles
    shape->SetColor(0xC0C0C0);
    page.Add(std::move(shape));
    d.Shapes.push_back(rect);
  }
  const TfrxClassInfo* barcodeClass = TfrxClassRegistry::Instance().Find("TfrxBarCodeView");
  for (int i = 0; i < 5; ++i) {
    const QRectF rect(i * 140.0, 500, 130, 60);
    // The created object passes straight from release() into a new owner, typed as the component
    // that page.Add takes.
    std::unique_ptr<TfrxComponent> made(
        static_cast<TfrxComponent*>(barcodeClass->Create().release()));
    auto* barcode = static_cast<TfrxView*>(made.get());
    barcode->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    SetStrProp(*barcode, "BarType", QStringLiteral("bcCode128"));
    SetStrProp(*barcode, "Text", QStringLiteral("ZRV-%1").arg(1000 + i));
    // The last bar starts at 59 * 2.1 = 123.9 and ends at 125.1, inside the 130 pixel symbol. Five
    // symbols give 300 bars.
    page.Add(std::move(made));
    // The bare loop's bars: 60 bars across the symbol.
    for (int b = 0; b < 60; ++b) d.Bars.push_back(QRectF(rect.x() + b * 2.1, rect.y(), 1.2, 48));
  }
  for (int i = 0; i < 2; ++i) {
    const QRectF rect(100 + i * 300.0, 700, 200, 150);
    auto picture = std::make_unique<TfrxPictureView>();
    picture->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    SetPictureGraphic(picture->Picture(), TfrxGraphic::FromImage(d.Picture));
    page.Add(std::move(picture));
    d.PictureRects.push_back(rect);
  }
  return d;
}

// Built on the first call, which comes from a benchmark and so after main has created the
// application, then shared by all runs.
DensePage& Dense() {
  static DensePage page = MakeDensePage();
  return page;
}

QImage PageImage(double scale) {
  // The casts drop the fraction: 793 by 1122 pixels at 96 dpi, 2480 by 3507 at 300 dpi.
  QImage image(int(210 * kMillimetre * scale), int(297 * kMillimetre * scale),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The first argument is the resolution, the second turns the clip on. The painter is created
// inside the timed loop, as in BareLoopBench, so both sides pay for its setup.
void DrawPageBench(benchmark::State& state) {
  const double scale = double(state.range(0)) / 96.0;
  const bool quarter = state.range(1) != 0;
  QImage image = PageImage(scale);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Half the width by half the height is a quarter of the area. The clip is set before any
    // scaling, so it is in image pixels.
    if (quarter) painter.setClipRect(QRectF(0, 0, image.width() / 2.0, image.height() / 2.0));
    DrawPageOptions options;
    options.ScaleX = options.ScaleY = scale;
    DrawPageObject(*Dense().Page, 0, painter, options);
  }
}

void BareLoopBench(benchmark::State& state) {
  const double scale = double(state.range(0)) / 96.0;
  QImage image = PageImage(scale);
  const DensePage& d = Dense();
  // The stored rectangles start at the printable area, so the margin is added here: 37.8 pixels at
  // 96 dpi, 118.1 at 300.
  const double offset = kMargin * kMillimetre * scale;
  const auto place = [&](const QRectF& r) {
    return QRectF(offset + r.x() * scale, offset + r.y() * scale, r.width() * scale,
                  r.height() * scale);
  };
  QFont font(QStringLiteral("Arial"));
  // Pixel sizes are whole numbers: 13 at 96 dpi, and 13 * 3.125 = 40.6 rounded to 41 at 300.
  font.setPixelSize(int(std::lround(13 * scale)));
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, scale));
    for (const DensePage::Text& t : d.Texts) {
      const QRectF r = place(t.Rect);
      painter.drawText(r.adjusted(2 * scale, scale, -2 * scale, -scale), Qt::TextWordWrap, t.Value);
      painter.drawRect(r);
    }
    // Set only after the text frames are drawn: with a brush, drawRect would fill the frame and
    // cover the text inside it. The next iteration has a new painter and so starts without a brush
    // again.
    painter.setBrush(QColor(0xC0C0C0));
    for (std::size_t i = 0; i < d.Shapes.size(); ++i) {
      if (i % 2)
        painter.drawEllipse(place(d.Shapes[i]));
      else
        painter.drawRect(place(d.Shapes[i]));
    }
    for (const QRectF& bar : d.Bars) painter.fillRect(place(bar), Qt::black);
    for (const QRectF& r : d.PictureRects) painter.drawImage(place(r), d.Picture);
  }
}

// The name and arguments form the keys that RatioReporter looks up, such as "bare_loop/96";
// renaming one here without the other loses the ratio.
BENCHMARK(BareLoopBench)->Name("bare_loop")->Args({96})->Args({300})->Unit(benchmark::kMillisecond);
BENCHMARK(DrawPageBench)
    ->Name("draw_page")
    ->Args({96, 0})
    ->Args({300, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DrawPageBench)
    ->Name("draw_page_quarter")
    ->Args({96, 1})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratios of each resolution side by side.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregate rows such as means are left out. With repetitions, the last one overwrites those
    // before it.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* dpi : {"96", "300"}) {
      // A benchmark that was filtered out reads as 0 here. Without the bare loop or the whole page
      // the line is skipped, while a missing quarter prints as 0.00.
      const double bare = FTimes["bare_loop/" + std::string(dpi)];
      const double whole = FTimes["draw_page/" + std::string(dpi) + "/0"];
      const double quarter = FTimes["draw_page_quarter/" + std::string(dpi) + "/1"];
      if (bare <= 0 || whole <= 0) continue;
      std::printf(
          "%s dpi: DrawPage / bare QPainter loop = %.2f (goal 1.5, stretch 1.2); visible quarter / "
          "whole "
          "page = %.2f\n",
          dpi, whole / bare, quarter / whole);
    }
  }

private:
  std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  UseProjectFontConfig(argv[0]);
  // Must come before the QGuiApplication, which picks its platform plugin when constructed. A
  // platform already chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
