#pragma once

#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"

#include <QString>

#include <memory>

namespace zarvel::test {

// A prepared report for export tests, named "Продажи 2026" by "Отдел продаж": every page has a
// page header with a bold title, a data band with a Cyrillic text on a red fill in a black frame,
// a text linking to https://example.com/, a text linking to "@2" (page 2) and one to "#Total",
// a 40 x 20 picture (blue) and a page footer "Страница N". The outline holds one item per page
// ("Раздел N") with a child "Итоги" on the last page; the anchor "Total" points to the last page.
// Page 2 (when there is one) is landscape A4, the others portrait A4.
struct ExportSample {
  explicit ExportSample(int pageCount);
  std::unique_ptr<TfrxReport> Report;
  std::unique_ptr<TfrxPreviewPages> Pages;
};

// Saves a sample of `pageCount` pages as a prepared report file.
void WriteSampleFile(const QString& fileName, int pageCount);

}  // namespace zarvel::test
