#pragma once

#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zarvel::test {

// An invoice as the engine prepares it, for the table exports: every page has a title across the
// page ("Счёт № 17", bold, on a yellow fill), a header row of four framed columns ("№",
// "Товар", "Кол-во", "Сумма") and `rows` data rows whose "Сумма" is a numeric display format
// ("%2.2n" shown as "1 234,50"-style text: row k of page p holds (p * rows + k + 1) * 1000.5) and
// whose "Кол-во" is a plain number; the last page ends with a total row: "Итого" across the first
// three columns and the sum of all amounts, and a date row ("31.12.2026", date-time format
// "dd.mm.yyyy"). The "Товар" text of the first row is "Чай; \"Слон\"" (a separator and quotes).
// `ruled` adds a red line object, 2 pixels wide, under the header row across the table.
// `tallLabel` makes "Итого" two rows high, beside both the total and the date.
struct TableSample {
  TableSample(int pageCount, int rows, bool ruled = false, bool tallLabel = false);
  std::unique_ptr<TfrxReport> Report;
  std::unique_ptr<TfrxPreviewPages> Pages;
  double Total = 0;
};

// The amount of data row `k` of page `p` with `rows` rows a page.
inline double SampleAmount(int p, int k, int rows) { return (p * rows + k + 1) * 1000.5; }

}  // namespace zarvel::test

namespace zarvel::test {

// Exports `pages` with the filter of host index `index` into `fileName`, after setting the
// options given as "Name=Value"; false when an option is refused or the export fails.
bool ExportToFile(TfrxPreviewPages& pages, int index, const QString& fileName,
                  const QStringList& options = {});

// Runs Debian's Python (which has the readers) on a script with the arguments; its standard
// output, or the failure with standard error as text starting "FAILED".
QString RunPython(const QString& script, const QStringList& arguments);

}  // namespace zarvel::test
