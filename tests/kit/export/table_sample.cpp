/*
 * Builds a prepared invoice in memory and offers helpers that export it and read the result back.
 * The TableSample constructor lays out one report page with header, data and summary bands, then
 * feeds those same bands to Pages again and again, changing their texts and tops between calls. A
 * test passes Pages to ExportToFile, which configures a filter and walks the pages into a file,
 * and then hands that file to a script through RunPython.
 */
#include "table_sample.h"

#include "fp3/engine.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"

#include <QLocale>

namespace zarvel::test {

namespace {

// Stands in for a running engine with fixed answers: a single pass that is also the final one.
class SampleEngine : public TfrxCustomEngine {
public:
  bool Running() const override { return false; }
  bool DoublePass() const override { return false; }
  bool FinalPass() const override { return true; }
  double CurY() const override { return 0; }
  int TotalPages() const override { return 0; }
};

// className must name a registered component class, because the lookup result is used directly.
// The parent takes ownership, so the returned pointer is only for further setup and must not be
// deleted.
TfrxComponent* Add(TfrxComponent& parent, const char* className, const QString& name) {
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  auto obj = std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(cls->Create().release()));
  TfrxComponent* added = parent.Add(std::move(obj));
  added->SetName(name);
  return added;
}

TfrxMemoView* Memo(TfrxComponent& band, const QString& name, double left, double width,
                   bool framed = true) {
  auto* memo = static_cast<TfrxMemoView*>(Add(band, "TfrxMemoView", name));
  memo->SetBounds(left, 0, width, 20);
  if (framed)
    memo->Frame().SetTyp(TfrxFrameTypes{TfrxFrameType::ftLeft, TfrxFrameType::ftRight,
                                        TfrxFrameType::ftTop, TfrxFrameType::ftBottom});
  return memo;
}

// "1 234,50": two decimals, blanks between thousands, a decimal comma.
QString Shown(double v) {
  // QString::number ignores the locale, so there is exactly one '.' to replace.
  QString s = QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
  const qsizetype comma = s.indexOf(QLatin1Char(','));
  // Works leftwards from the comma, so an insertion never shifts a position still to be visited:
  // "1234567,00" gets blanks at 4 and then 1, giving "1 234 567,00". The bound of 1 for negatives
  // keeps "-123,00" from becoming "- 123,00".
  for (qsizetype i = comma - 3; i > (s.startsWith(QLatin1Char('-')) ? 1 : 0); i -= 3)
    s.insert(i, QLatin1Char(' '));
  return s;
}

}  // namespace

TableSample::TableSample(int pageCount, int rows, bool ruled, bool tallLabel)
    : Report(std::make_unique<TfrxReport>()), Pages(std::make_unique<TfrxPreviewPages>(*Report)) {
  Report->ReportOptions().Name = QStringLiteral("Счёт");
  auto* page =
      static_cast<TfrxReportPage*>(Add(*Report, "TfrxReportPage", QStringLiteral("Page1")));
  page->SetBounds(0, 0, page->PaperWidth() * 3.77953, page->PaperHeight() * 3.77953);

  auto* header = Add(*page, "TfrxPageHeader", QStringLiteral("Header"));
  header->SetBounds(0, 0, 700, 60);
  TfrxMemoView* title = Memo(*header, QStringLiteral("Title"), 0, 700, false);
  title->SetBounds(0, 0, 700, 30);
  title->SetText(QStringLiteral("Счёт № 17"));
  title->Font().SetStyle(TFontStyles{TFontStyle::fsBold});
  title->SetColor(0x00FFFF);  // yellow: red and green
  title->SetHAlign(TfrxHAlign::haCenter);
  // Each column starts where the previous one ends (50 + 350 = 400) and the last ends at 700, the
  // band width. Captions and cells share these arrays, so the exports find four common columns.
  const double lefts[] = {0, 50, 400, 500}, widths[] = {50, 350, 100, 200};
  const QString captions[] = {QStringLiteral("№"), QStringLiteral("Товар"),
                              QStringLiteral("Кол-во"), QStringLiteral("Сумма")};
  for (int c = 0; c < 4; ++c) {
    TfrxMemoView* m = Memo(*header, QStringLiteral("Caption%1").arg(c), lefts[c], widths[c]);
    // The title ends at 30, so a gap of 10 remains, which the spreadsheet tests count as a spacing
    // row.
    m->SetTop(40);
    m->SetText(captions[c]);
  }

  if (ruled) {
    auto* rule = static_cast<TfrxView*>(Add(*header, "TfrxLineView", QStringLiteral("Rule")));
    // Zero height at 60 puts the line exactly on the edge between the captions and the first data
    // row.
    rule->SetBounds(0, 60, 700, 0);
    rule->Frame().SetColor(0x0000FF);  // red
    rule->Frame().SetWidth(2);
  }

  auto* data = Add(*page, "TfrxMasterData", QStringLiteral("Data"));
  data->SetBounds(0, 60, 700, 20);
  TfrxMemoView* cells[4];
  for (int c = 0; c < 4; ++c)
    cells[c] = Memo(*data, QStringLiteral("Cell%1").arg(c), lefts[c], widths[c]);
  cells[3]->DisplayFormat().SetKind(TfrxFormatKind::fkNumeric);
  // The format does not produce the text here: Shown does that below, and both must agree for an
  // export to turn the text back into a number.
  cells[3]->DisplayFormat().SetFormatStr(QStringLiteral("%2.2n"));
  cells[3]->DisplayFormat().SetDecimalSeparator(QStringLiteral(","));
  cells[3]->DisplayFormat().SetThousandSeparator(QStringLiteral(" "));
  cells[3]->SetHAlign(TfrxHAlign::haRight);

  auto* summary = Add(*page, "TfrxReportSummary", QStringLiteral("Summary"));
  summary->SetBounds(0, 0, 700, 40);
  TfrxMemoView* label = Memo(*summary, QStringLiteral("TotalLabel"), 0, 500);
  label->SetText(QStringLiteral("Итого"));
  if (tallLabel) label->SetHeight(40);
  TfrxMemoView* total = Memo(*summary, QStringLiteral("TotalValue"), 500, 200);
  total->DisplayFormat().Assign(cells[3]->DisplayFormat());
  TfrxMemoView* date = Memo(*summary, QStringLiteral("Date"), 500, 200, false);
  date->SetTop(20);
  date->DisplayFormat().SetKind(TfrxFormatKind::fkDateTime);
  date->DisplayFormat().SetFormatStr(QStringLiteral("dd.mm.yyyy"));
  date->SetText(QStringLiteral("31.12.2026"));

  SampleEngine engine;
  Pages->SetEngine(&engine);
  Pages->Clear();
  Pages->Initialize();
  Pages->BeginPass();
  Pages->AddSourcePage(page);
  for (int p = 0; p < pageCount; ++p) {
    Pages->AddPage(page);
    Pages->AddObject(header);
    for (int k = 0; k < rows; ++k) {
      const double amount = SampleAmount(p, k, rows);
      Total += amount;
      // Rows follow the header without a gap: tops are 60, 80, 100 and so on.
      data->SetTop(60 + k * 20);
      // Numbering runs on across pages: with 3 rows a page, the first row of the second page is 4.
      cells[0]->SetText(QString::number(p * rows + k + 1));
      cells[1]->SetText(k == 0 ? QStringLiteral("Чай; \"Слон\"")
                               : QStringLiteral("Товар %1").arg(p * rows + k + 1));
      cells[2]->SetText(QString::number(k + 1));
      cells[3]->SetText(Shown(amount));
      Pages->AddObject(data);
    }
    if (p == pageCount - 1) {
      // The extra 10 separates the total from the last row; with 2 rows the summary starts at 110.
      summary->SetTop(60 + rows * 20 + 10);
      total->SetText(Shown(Total));
      Pages->AddObject(summary);
    }
  }
  Pages->Finish();
  // The engine is a local object, so Pages must let go of it before the constructor returns.
  Pages->SetEngine(nullptr);
}

}  // namespace zarvel::test

#include "export_tool.h"
#include "fp3/export_walk.h"
#include "kit/export/export_formats.h"

namespace zarvel::test {

bool ExportToFile(TfrxPreviewPages& pages, int index, const QString& fileName,
                  const QStringList& options) {
  std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(index);
  if (!filter) return false;
  for (const QString& option : options) {
    // Splits at the first '=', so a value may itself contain that sign.
    const qsizetype eq = option.indexOf(QLatin1Char('='));
    if (!filter->SetOption(option.left(eq), option.mid(eq + 1))) return false;
  }
  filter->SetShowDialog(false);
  filter->SetShowProgress(false);
  filter->SetFileName(fileName);
  TfrxExportWalk walk(pages);
  return walk.Export(filter.get());
}

QString RunPython(const QString& script, const QStringList& arguments) {
  // With -c, the script finds the first of the arguments in sys.argv[1].
  ToolRun run = RunTool(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral("-c"), script} + arguments);
  if (run.ExitCode != 0) return QStringLiteral("FAILED ") + run.Err;
  return run.Out;
}

}  // namespace zarvel::test
