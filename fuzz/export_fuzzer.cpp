// Exports arbitrary prepared reports with the table, document and text filters (the formats batch
// export writes most, whose layout code meets every object of a page): a damaged or hostile file
// may place objects anywhere, at any size, with any text. Errors the system raises are expected
// results; a crash, a hang, a memory blow-up or a sanitizer report is a finding. Pictures and PDF
// go through the page drawing, which draw_page_fuzzer covers. Seeds: fuzz/corpus/export_fuzzer.
#include "prepared_fuzz_input.h"

#include "base/exception.h"
#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "kit/export/export_formats.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// XLS, XML, RTF, ODS, ODT, HTML, CSV, DBF, simple text, text and XLSX, by their host indexes.
constexpr int kFormats[] = {0, 1, 2, 4, 5, 6, 7, 8, 13, 14, 15};
// Pages beyond these are not exported: each costs time, and the layout is what is fuzzed.
const QString kPages = QStringLiteral("1-3");

QTemporaryDir& Work() {
  static QTemporaryDir dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  zarvel::fuzz::StartOffscreenApplication(argc, argv);
  return Work().isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::TfrxReport report;
  report.EngineOptions().NewSilentMode = zarvel::TfrxSilentMode::simSilent;
  zarvel::TfrxPreviewPages pages(report);
  if (!zarvel::fuzz::LoadPrepared(pages, data, size)) return 0;
  for (const int index : kFormats) {
    std::unique_ptr<zarvel::TfrxCustomExportFilter> filter = zarvel::CreateExportFilter(index);
    if (!filter) std::abort();
    const QString file = Work().filePath(QStringLiteral("out") + filter->DefaultExt());
    filter->SetShowDialog(false);
    filter->SetShowProgress(false);
    filter->SetPageNumbers(kPages);
    filter->SetFileName(file);
    zarvel::TfrxExportWalk walk(pages);
    walk.ProcessEvents = [] {};
    try {
      walk.Export(filter.get());
    } catch (const zarvel::Exception&) {
      // A page that names a missing source page or class.
    }
    QFile::remove(file);
  }
  return 0;
}
