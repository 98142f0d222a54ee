// zarvel-cli render IN OUT.png [--page N] [--dpi D]: one page of a prepared report as a picture on
// white paper, drawn by the same code as the preview, printing and the exports.

#include "cli/cli.h"
#include "cli/command_prepared.h"
#include "cli/input_file.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "kit/draw/page_drawing.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <string>

namespace zarvel::cli {

namespace {

// Draws one page of a prepared report into an image in memory and writes it as a PNG. RunRender
// checks the options first, then the kind of file, the page number and the picture size, and
// allocates the image only when these have passed. One scale, taken from the dpi, sets both the
// picture's size and the drawing, so the two must change together. A bad option ends in
// kExitUsage, an input that cannot be rendered in kExitBadInput, and a picture that cannot be
// allocated or written in kExitFailure.
constexpr double kPixelsPerMillimetre = 3.77953;
constexpr int kMaxDpi = 2400;
// Larger pictures would not fit in memory (4 bytes a pixel).
constexpr double kMaxPixels = 400e6;

std::string Utf8(const QString& text) { return text.toStdString(); }

// A whole number option in [min, max], or the fallback when absent; false (after a message) when
// the value is no such number.
bool NumberOption(const Invocation& invocation, const QString& name, int min, int max, int& value,
                  Streams& streams) {
  const auto it = invocation.Options.find(name);
  if (it == invocation.Options.end()) return true;
  bool ok = false;
  // Overwrites the caller's default even when the text is no number, so value is usable only after
  // a true return.
  value = it->toInt(&ok);
  if (ok && value >= min && value <= max) return true;
  streams.Err << "zarvel-cli: render: " << Utf8(name) << " must be a whole number from " << min
              << " to " << max << ", not '" << Utf8(*it) << "'\n";
  return false;
}

}  // namespace

int RunRender(const Invocation& invocation, Streams& streams) {
  const QString& input = invocation.Operands[0];
  const QString& output = invocation.Operands[1];
  int pageNo = 1;
  int dpi = 96;
  // The page may be any int here because the page count is known only after loading; page 0 is
  // therefore refused later, as bad input and not as a usage error.
  if (!NumberOption(invocation, QStringLiteral("--page"), std::numeric_limits<int>::min(),
                    std::numeric_limits<int>::max(), pageNo, streams) ||
      !NumberOption(invocation, QStringLiteral("--dpi"), 1, kMaxDpi, dpi, streams))
    return kExitUsage;
  InputFile inputFile;
  if (!inputFile.Open(input, false, streams)) return kExitBadInput;
  if (!IsPreparedReport(inputFile)) {
    streams.Err
        << "zarvel-cli: render: '" << Utf8(input)
        << "' is a template; preparing templates needs the report engine, which this build does "
           "not have yet. Render a prepared report (.fp3).\n";
    return kExitBadInput;
  }

  TfrxReport report;
  TfrxPreviewPages pages(report);
  if (!pages.LoadFromFile(input, false)) {
    streams.Err << "zarvel-cli: cannot read '" << Utf8(input) << "': no such file\n";
    return kExitBadInput;
  }
  // With an empty report this refuses every number. Past this check pageNo - 1 is a valid 0-based
  // index.
  if (pageNo < 1 || pageNo > pages.Count()) {
    streams.Err << "zarvel-cli: render: page " << pageNo << " does not exist; '" << Utf8(input)
                << "' has " << pages.Count() << (pages.Count() == 1 ? " page\n" : " pages\n");
    return kExitBadInput;
  }
  TfrxReportPage* page = pages.GetPage(pageNo - 1);
  const double scale = dpi / 96.0;
  // Rounded up so that a partly covered last pixel is kept: 210 mm at 96 dpi is 793.70, hence 794
  // pixels, and at 192 dpi 1587.40, hence 1588.
  const double width = std::ceil(page->PaperWidth() * kPixelsPerMillimetre * scale);
  const double height = std::ceil(page->PaperHeight() * kPixelsPerMillimetre * scale);
  // Compared as doubles, before the casts to int: with both sides at least 1, the limit on the
  // product also bounds each side, so the casts fit. A4 at 600 dpi is 4961 x 7016, about 35
  // million pixels, and passes; at 2400 dpi it is about 557 million and is refused.
  if (!(width >= 1 && height >= 1) || width * height > kMaxPixels) {
    streams.Err << "zarvel-cli: render: a page of " << page->PaperWidth() << " by "
                << page->PaperHeight() << " mm at " << dpi << " dpi is too large a picture\n";
    return kExitBadInput;
  }

  QImage image(int(width), int(height), QImage::Format_RGB32);
  if (image.isNull()) {
    streams.Err << "zarvel-cli: render: not enough memory for the picture\n";
    return kExitFailure;
  }
  // A new QImage has uninitialised pixels, so the paper must be filled before drawing.
  image.fill(Qt::white);
  // An inch is 0.0254 m, so 96 dpi becomes 3780 dots per metre.
  const int dotsPerMetre = int(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  {
    // The inner block destroys the painter, which ends painting, before the image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawPageOptions options;
    options.ScaleX = options.ScaleY = scale;
    DrawPage(pages, pageNo - 1, painter, options);
  }
  // The format is named, so the target's file ending does not choose it.
  if (!image.save(output, "PNG")) {
    streams.Err << "zarvel-cli: render: cannot write '" << Utf8(output) << "'\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace zarvel::cli
