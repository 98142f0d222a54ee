// Printing the prepared report from the preview window.

#include "kit/ui/preview/preview_window.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "kit/draw/page_drawing.h"
#include "kit/ui/ui_texts.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace zarvel {

namespace {

// Paper of page `index` as the printer takes it; A4 for a page that cannot be rebuilt.
QPageLayout PaperOf(TfrxPreviewPages& pages, int index) {
  // These defaults stay in place when GetPage returns null as well as when it throws.
  double width = 210, height = 297;
  try {
    if (TfrxReportPage* page = pages.GetPage(index)) {
      width = page->PaperWidth();
      height = page->PaperHeight();
    }
  } catch (const Exception&) {}
  // QPageSize describes a sheet upright and QPageLayout turns it, so the shorter side goes in as
  // width. A page of 297 by 210 mm becomes a 210 by 297 sheet with Landscape; passing 297 by 210
  // together with Landscape would turn it twice.
  const bool landscape = width > height;
  const QSizeF portrait(std::min(width, height), std::max(width, height));
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

bool PreviewWindow::Print() {
  if (FBusy || PageCount() == 0) return false;
  QPrinter printer(QPrinter::HighResolution);
  // A copy count of zero or less in the report becomes 1.
  printer.setCopyCount(std::max(1, int(FReport.PrintOptions().Copies)));
  printer.setCollateCopies(FReport.PrintOptions().Collate);
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, PageCount());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
  if (dialog.exec() != QDialog::Accepted) return false;
  return PrintTo(printer);
}

bool PreviewWindow::PrintTo(QPrinter& printer) {
  // Checked again because a caller can come here directly with a printer that is already set up.
  if (FBusy || PageCount() == 0) return false;
  // 0-based pages in the order they go out.
  std::vector<int> indexes;
  const int count = PageCount();
  switch (printer.printRange()) {
    case QPrinter::CurrentPage: indexes.push_back(CurrentPage()); break;
    case QPrinter::PageRange: {
      // With 10 pages, a range of 8 to 3 prints page 8 alone, because the end is clamped to at
      // least the start. An unset range, 0 to 0, prints 1 to 10.
      const int from = std::clamp(printer.fromPage(), 1, count);
      const int to = printer.toPage() == 0 ? count : std::clamp(printer.toPage(), from, count);
      for (int page = from; page <= to; ++page) indexes.push_back(page - 1);
      break;
    }
    default:
      for (int page = 0; page < count; ++page) indexes.push_back(page);
  }
  // Copies the device does not make itself are printed here, collated or page by page.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  std::vector<std::pair<int, int>> sheets;  // page, copy number
  // Two pages in two copies go out collated as page 0, 1, 0, 1 and otherwise as 0, 0, 1, 1.
  if (printer.collateCopies() || copies == 1) {
    for (int copy = 1; copy <= copies; ++copy)
      for (int index : indexes) sheets.emplace_back(index, copy);
  } else {
    for (int index : indexes)
      for (int copy = 1; copy <= copies; ++copy) sheets.emplace_back(index, copy);
  }

  if (!BeginBusy(UiText(u"clPrinting"))) return false;
  printer.setFullPage(true);
  // The first sheet's paper has to be set before the painter begins, and that of a later sheet
  // before newPage, since a layout applies to the page started after it.
  printer.setPageLayout(PaperOf(FPages, sheets.front().first));
  QPainter painter;
  bool ok = painter.begin(&printer);
  for (std::size_t i = 0; ok && i < sheets.size(); ++i) {
    const auto [index, copy] = sheets[i];
    if (i > 0) {
      printer.setPageLayout(PaperOf(FPages, index));
      ok = printer.newPage();
      if (!ok) break;
    }
    DrawPageOptions options;
    options.Printer = true;
    // A printer at 600 dots per inch gives a scale of 6.25.
    options.ScaleX = options.ScaleY = printer.resolution() / 96.0;
    options.CopyNo = copy;
    try {
      DrawPage(FPages, index, painter, options);
    } catch (const Exception& error) {
      ShowError(error.Message());
      ok = false;
    }
    SetProgress(int(i) + 1, int(sheets.size()));
    // Lets a click on the stop button arrive, which sets FTerminated before the check below.
    QCoreApplication::processEvents();
    if (FTerminated) {
      printer.abort();
      break;
    }
  }
  if (painter.isActive()) painter.end();
  EndBusy();
  if (!ok) ShowError(UiText(u"clPrintError"));
  // EndBusy leaves FTerminated set, so a stopped job returns false here without an error message
  // of its own.
  return ok && !FTerminated;
}

}  // namespace zarvel
