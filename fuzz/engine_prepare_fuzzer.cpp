// Prepares arbitrary bytes as a template: the template scan's placeholder data sets, the load and
// a run of the report engine with a step budget, then every prepared page built. Errors the system
// raises are expected results; a crash, a hang or an uncaught exception is a finding.
#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"
#include "kit/engine/report_engine.h"
#include "scan/fake_data_sets.h"
#include "scan/template_scan.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::FakeDataSetOwner placeholders;
  zarvel::TfrxReport report;
  report.EngineOptions().SetSilentMode(true);
  report.PreviewOptions().PagesInCache = 2;
  zarvel::TfrxReportFile file(report);
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    QBuffer scanned;
    scanned.setData(bytes);
    scanned.open(QIODevice::ReadOnly);
    if (!zarvel::CreateFakeDataSets(report, QString(), &scanned, placeholders)) return 0;
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    file.LoadFromStream(input);
  } catch (const zarvel::Exception&) {
    return 0;
  }
  zarvel::TfrxPreviewPages pages(report);
  zarvel::PrepareOptions options;
  options.StepBudget = 20000;
  zarvel::PrepareReport(report, pages, options);
  for (int i = 0; i < pages.Count() && i < 50; ++i) {
    try {
      pages.GetPage(i);
    } catch (const zarvel::Exception&) {
      // A page naming a class that cannot be built: the next page may still build.
    }
  }
  return 0;
}
