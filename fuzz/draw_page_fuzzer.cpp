// Draws every page of arbitrary prepared reports into a small picture, at two scales, on screen
// and as a printer, and asks what lies under a few mouse positions. Errors the system raises
// (a page that cannot be rebuilt) are expected results; a crash, a hang or a sanitizer report is a
// finding. Seeds: the drawing test fixtures (fuzz/corpus/draw_page_fuzzer).
#include "prepared_fuzz_input.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "kit/draw/page_drawing.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Pages beyond these are not drawn: each costs time, and the reader is what is fuzzed.
constexpr int kMaxPages = 8;

class QuietPreview : public zarvel::PreviewHooks {
public:
  void OpenExternal(const QString&) override {}
  QStringList* DrillState() override { return &FDrill; }

private:
  QStringList FDrill;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  zarvel::fuzz::StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::TfrxReport report;
  report.PreviewOptions().PagesInCache = 2;
  zarvel::TfrxPreviewPages pages(report);
  if (!zarvel::fuzz::LoadPrepared(pages, data, size)) return 0;
  QImage image(200, 280, QImage::Format_RGB32);
  for (int i = 0; i < pages.Count() && i < kMaxPages; ++i) {
    for (const double scale : {0.25, 1.0}) {
      for (const bool printer : {false, true}) {
        image.fill(Qt::white);
        QPainter painter(&image);
        zarvel::DrawPageOptions options;
        options.ScaleX = options.ScaleY = scale;
        options.Printer = printer;
        try {
          zarvel::DrawPage(pages, i, painter, options);
        } catch (const zarvel::Exception&) {
          // A page that names a missing source page or class.
        }
      }
    }
    QuietPreview preview;
    for (const int at : {5, 60, 150}) {
      try {
        zarvel::ObjectOver(pages, i, at, at, zarvel::mbLeft, 0, 1, 0, 0, true, false, preview);
      } catch (const zarvel::Exception&) {}
    }
  }
  return 0;
}
