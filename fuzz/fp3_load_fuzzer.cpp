// Loads arbitrary bytes as a prepared report, builds every page and asks for its size, walks the
// navigation data, and writes the report back. Errors the system raises are expected results;
// anything else (a crash, a leak, an uncaught exception) is a finding, and so is a report that
// loads but whose saved copy does not load again.
#include "prepared_fuzz_input.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void BuildEveryPage(zarvel::TfrxPreviewPages& pages) {
  for (int i = 0; i < pages.Count(); ++i) {
    try {
      pages.GetPageSize(i);
      pages.GetPage(i);
    } catch (const zarvel::Exception&) {
      // A page naming a missing source page or class: the next page may still build.
    }
  }
}

void WalkOutline(zarvel::TfrxOutline& outline, int depth) {
  for (int i = 0; i < outline.Count() && depth < 64; ++i) {
    QString text;
    int page = 0;
    int top = 0;
    outline.GetItem(i, text, page, top);
    outline.LevelDown(i);
    WalkOutline(outline, depth + 1);
    outline.LevelUp();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::TfrxReport report;
  report.PreviewOptions().PagesInCache = 2;
  zarvel::TfrxPreviewPages pages(report);
  if (!zarvel::fuzz::LoadPrepared(pages, data, size)) return 0;
  BuildEveryPage(pages);
  try {
    pages.Outline().LevelRoot();
    WalkOutline(pages.Outline(), 0);
    pages.GetAnchorPage(QStringLiteral("a"));
    for (int i = 0; i < pages.Count(); ++i) {
      pages.SetCurPage(i);
      pages.GetLogicalPageNo();
      pages.GetLogicalTotalPages();
      pages.GetLastY(0);
    }
  } catch (const zarvel::Exception&) {}
  QBuffer output;
  output.open(QIODevice::WriteOnly);
  try {
    pages.SaveToStream(output);
  } catch (const zarvel::Exception&) {
    return 0;
  }
  zarvel::TfrxReport again;
  zarvel::TfrxPreviewPages reloaded(again);
  output.close();
  output.open(QIODevice::ReadOnly);
  try {
    reloaded.LoadFromStream(output);
  } catch (const zarvel::Exception& error) {
    std::fprintf(stderr, "the saved report does not load again: %s\n",
                 error.Message().toUtf8().constData());
    std::abort();
  }
  return 0;
}
