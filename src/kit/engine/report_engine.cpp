// The run of a report: passes, report pages, page starts and ends, and stopping.

#include "kit/engine/engine_core.h"

#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "kit/script/runtime/runtime.h"

#include <QStringList>

#include <algorithm>

namespace zarvel {

namespace {

// Prints a report template into a page store. Run gathers the report pages with their bands, drops
// those nothing will print, then makes one pass, or two when the total page count must be known
// beforehand. A pass hands report pages to RunPage, which sets the page geometry, opens the first
// page, runs the data nodes and closes the last page. BreakPage and NewColumnOrPage change page or
// column in between and share FCurY, FColumn and FPageCount with the band code. FStopped is
// checked between these steps, so a stopped run winds down in order, while RunAborted leaves at
// once.
constexpr double kPixelsPerMillimetre = 3.77953;

// What ends a run at once: the engine's re-throw mode turns the first error into this.
struct RunAborted {};

}  // namespace

ReportEngine::ReportEngine(TfrxReport& report, TfrxPreviewPages& pages,
                           const PrepareOptions& options)
    : FReport(report), FPages(pages), FOptions(options) {}

// Run stops the watch too, so StopWatch has to bear being called twice.
ReportEngine::~ReportEngine() { StopWatch(); }

void ReportEngine::Progress(int value) {
  if (FReport.ShowProgress() && FOptions.Progress) FOptions.Progress(value);
}

void ReportEngine::AddError(const TfrxComponent* where, const QString& message,
                            const QString& expression) {
  QString text =
      where && !where->Name().isEmpty() ? where->Name() + QStringLiteral(": ") + message : message;
  if (!expression.isEmpty()) text += QStringLiteral(": ") + expression;
  // An error repeated for many records, or met again in the second pass, is listed and shown once.
  // The text is appended before the mode is looked at, so the error that ends a re-throw run is in
  // the result as well.
  if (FResult.Errors.contains(text)) return;
  FResult.Errors.append(text);
  switch (FReport.EngineOptions().NewSilentMode) {
    case TfrxSilentMode::simSilent: break;
    case TfrxSilentMode::simMessageBoxes:
      if (FOptions.ShowError) FOptions.ShowError(text);
      break;
    case TfrxSilentMode::simReThrow: throw RunAborted{};
  }
}

// Counts one unit of work and tells whether to go on; once it has returned false it stays false.
// With a StepBudget of 100, steps 1 to 100 pass and step 101 stops the run.
bool ReportEngine::Step() {
  if (FStopped) return false;
  ++FSteps;
  bool stop = FCancel.load(std::memory_order_relaxed) ||
              (FOptions.Terminated && FOptions.Terminated->load(std::memory_order_relaxed));
  if (FOptions.StepBudget > 0 && FSteps > FOptions.StepBudget) stop = true;
  // The clock is read only at every 256th step, to keep a step cheap.
  if ((FSteps & 255) == 0 && FOptions.Timeout.count() > 0 &&
      FClock.elapsed() > FOptions.Timeout.count())
    stop = true;
  if (stop) {
    FStopped = true;
    FResult.Terminated = true;
  }
  return !FStopped;
}

PrepareResult ReportEngine::Run() {
  FClock.start();
  StartWatch();
  FPages.SetEngine(this);
  FRunning = true;
  try {
    if (FOptions.ClearLastReport) FPages.Clear();
    FPages.Initialize();
    // Visible report pages print in order; a page that a sub-report on another page prints is
    // run from there only (it may be invisible).
    for (TfrxComponent* object : FReport.Objects())
      if (object->InheritsFrom(TfrxReportPage::StaticClass()))
        FPageBands.push_back(ReadPageBands(static_cast<TfrxReportPage&>(*object)));
    // Marking has to come before the erase below, which would otherwise drop invisible pages that
    // a sub-report needs. A page whose sub-report names the page itself is not marked, so it still
    // prints on its own and RunSubReports reports the loop.
    for (const auto& page : FPageBands)
      for (const auto& band : page->Bands)
        for (TfrxSubreport* subReport : band->SubReports)
          for (const auto& printed : FPageBands)
            if (printed->Page == subReport->Page() && printed != page)
              printed->SubReportPage = true;
    std::erase_if(FPageBands, [](const std::unique_ptr<PageBands>& page) {
      return !page->Page->Visible() && !page->SubReportPage;
    });
    for (const auto& page : FPageBands)
      for (const auto& band : page->Bands)
        if (band->Kind == BandKind::Data && !band->DataSetName.isEmpty()) FHasDataBands = true;
    for (const auto& page : FPageBands) FPages.AddSourcePage(page->Page);
    StartScript();
    BindDataSetHandlers();
    for (const auto& page : FPageBands) CollectAggregates(*page);
    CallEvent(FReport, StrProp(FReport, "OnStartReport"));

    FDoublePass = FReport.EngineOptions().DoublePass;
    FFinalPass = !FDoublePass;
    FPages.BeginPass();
    RunPass();
    if (FDoublePass && !FStopped) {
      // Taken before the first pass's pages are cleared, since the final pass prints with this
      // total.
      FTotalPages = FPages.Count();
      FPages.ClearFirstPassPages();
      FFinalPass = true;
      FPages.BeginPass();
      RunPass();
    }
    CallEvent(FReport, StrProp(FReport, "OnStopReport"));
    FResult.Prepared = !FStopped;
    // A report without data that is not to print when empty gives no pages.
    if (FResult.Prepared && !FReport.EngineOptions().PrintIfEmpty && FHasDataBands &&
        FDataRecords == 0) {
      FPages.Clear();
      FResult.Prepared = false;
    }
  } catch (const RunAborted&) {
    // AddError has already listed the message, so nothing is appended here, unlike in the handler
    // below.
    FResult.Prepared = false;
  } catch (const std::exception& error) {
    FResult.Errors.append(QString::fromUtf8(error.what()));
    FResult.Prepared = false;
  }
  // Reached after a normal end and after either handler, so the store is finished and lets go of
  // the engine when an error cut the run short too.
  StopWatch();
  UnbindDataSetHandlers();
  FRunning = false;
  FPages.Finish();
  FPages.SetEngine(nullptr);
  return FResult;
}

void ReportEngine::RunPass() {
  FPageCount = 0;
  for (auto& [memo, text] : FLastTexts) text.clear();
  // Each pass sums the records anew: the final pass must not add to what the first one summed.
  for (const auto& aggregate : FAggregates) aggregate->Reset();
  FDataRecords = 0;
  for (std::size_t i = 0; i < FPageBands.size() && !FStopped; ++i) {
    PageBands& page = *FPageBands[i];
    if (page.SubReportPage) continue;
    if (OrdProp(*page.Page, "PrintIfEmpty", 1) == 0 && PageDataEmpty(page)) continue;
    RunPage(page);
    // The pages of a report page that numbers its own pages learn their total; the next start at 1.
    if (OrdProp(*page.Page, "ResetPageNumbers") != 0) FPages.ResetLogicalPageNumber();
  }
  // The pages since the last restart of numbering learn their total from the store itself, when
  // the first pass is cleared or the report finished.
}

void ReportEngine::RunPage(PageBands& page) {
  FPage = &page;
  TfrxReportPage& template_ = *page.Page;
  // Margins are taken off in millimetres first: paper 210 wide with margins of 10 and 10 gives 190
  // * 3.77953, about 718.11 pixels.
  FPageWidth = (template_.PaperWidth() - template_.LeftMargin() - template_.RightMargin()) *
               kPixelsPerMillimetre;
  FPageHeight = (template_.PaperHeight() - template_.TopMargin() - template_.BottomMargin()) *
                kPixelsPerMillimetre;
  if (FPageHeight < 1) FPageHeight = 1;
  FPageColumns = std::max<int>(1, static_cast<int>(OrdProp(template_, "Columns")));
  FColumnPositions.clear();
  double columnWidth = FloatProp(template_, "ColumnWidth") * kPixelsPerMillimetre;
  // FPageColumns is at least 1 here, so the division holds.
  if (columnWidth <= 0) columnWidth = FPageWidth / FPageColumns;
  const QStringList positions =
      StrProp(template_, "ColumnPositions").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (int c = 0; c < FPageColumns; ++c) {
    bool ok = false;
    // A missing or unreadable entry leaves ok false, and the column falls back to an even step:
    // with a width of 359 pixels, column 1 starts at 359.
    const double position = c < positions.size() ? positions[c].toDouble(&ok) : 0;
    FColumnPositions.push_back(ok ? position * kPixelsPerMillimetre : c * columnWidth);
  }
  FReprinted.clear();
  FKeeps.clear();
  FFirstPageOfPage = true;
  FLeftOffset = 0;
  FOnParent = 0;
  // The stack RunSubReports searches to refuse a page that is already being printed; the page
  // itself is its first entry.
  FRunningPages = {&page};
  FDrillScope.clear();

  StartPage();
  if (page.ReportTitle && page.ReportTitle->StartNewPage && !FStopped) BreakPage();

  for (DataNode* master : page.Masters) {
    if (FStopped) break;
    RunDataNode(*master);
  }

  if (page.ReportSummary && !FStopped) ShowBand(page.ReportSummary);
  // Also done for a stopped run, so the page left open still gets its footers.
  EndPage(true);
  FFirstPageOfPage = false;
}

// Lowest position open to ordinary bands: height 1000 with a page footer of 40 and a column footer
// of 20 gives 940. While the footers themselves print, FInPageFooter lifts this reserve.
double ReportEngine::PageBottom() const {
  double bottom = FPageHeight;
  if (FPage && FPage->PageFooter && !FInPageFooter) bottom -= FPage->PageFooter->Band->Height();
  if (FPage && FPage->ColumnFooter && !FInPageFooter) bottom -= FPage->ColumnFooter->Band->Height();
  return bottom;
}

double ReportEngine::ColumnLeft() const {
  return FLeftOffset + (FColumn < static_cast<int>(FColumnPositions.size())
                            ? FColumnPositions[static_cast<std::size_t>(FColumn)]
                            : 0);
}

void ReportEngine::StartPage() {
  FPages.AddPage(FPage->Page);
  ++FPageCount;
  FPageOpen = true;
  FCurY = 0;
  FColumn = 0;
  PageBands& page = *FPage;
  const bool firstPage = FFirstPageOfPage;
  // Cleared before any band is shown, so a later StartPage does not print the title again.
  FFirstPageOfPage = false;
  const bool titleFirst = OrdProp(*page.Page, "TitleBeforeHeader", 1) != 0;
  if (firstPage && titleFirst && page.ReportTitle) ShowFixed(page.ReportTitle);
  if (page.PageHeader && (!firstPage || page.PageHeader->PrintOnFirstPage))
    ShowFixed(page.PageHeader);
  if (firstPage && !titleFirst && page.ReportTitle) ShowFixed(page.ReportTitle);
  if (page.ColumnHeader) ShowFixed(page.ColumnHeader);
  // Set below the fixed bands but above the reprinted headers: the next column starts here and
  // reprints its own. MoveKeptToNewPage also compares with it, to move only what has something
  // above it.
  FColumnTop = FCurY;
  ReprintHeaders();
}

void ReportEngine::EndPage(bool lastPage) {
  if (!FPageOpen) return;
  FPageOpen = false;
  PageBands& page = *FPage;
  FInPageFooter = true;
  if (page.ColumnFooter) {
    const double height = page.ColumnFooter->Band->Height();
    const double footer = page.PageFooter ? page.PageFooter->Band->Height() : 0;
    // Sits just above the page footer, or lower if the bands ran past that point: with room down
    // to 940, FCurY 300 gives 940 and FCurY 960 gives 960.
    ShowBandAt(page.ColumnFooter, std::max(FCurY, FPageHeight - footer - height), ColumnLeft());
  }
  if (page.PageFooter) {
    BandInfo* footer = page.PageFooter;
    const bool firstPage = FPageCount == 1;
    if ((!firstPage || footer->PrintOnFirstPage) && (!lastPage || footer->PrintOnLastPage))
      ShowBandAt(footer, FPageHeight - footer->Band->Height(), 0);
    // Reset even when the footer was not printed, so that its sums do not run on into the next
    // page.
    ResetAggregates(*footer);
  }
  if (page.Overlay) ShowBandAt(page.Overlay, 0, 0);
  FInPageFooter = false;
}

void ReportEngine::BreakPage() {
  if (FStopped) return;
  EndPage(false);
  StartPage();
}

void ReportEngine::NewColumnOrPage() {
  // Columns count from 0: with two, column 0 moves on to 1, and from 1 a new page is opened. A
  // column change leaves FPageCount alone, which is why keep marks store both numbers.
  if (FColumn + 1 < FPageColumns) {
    if (FPage->ColumnFooter) {
      FInPageFooter = true;
      ShowBandAt(FPage->ColumnFooter,
                 FPageHeight - FPage->ColumnFooter->Band->Height() -
                     (FPage->PageFooter ? FPage->PageFooter->Band->Height() : 0),
                 ColumnLeft());
      FInPageFooter = false;
    }
    ++FColumn;
    FCurY = FColumnTop;
    ReprintHeaders();
    return;
  }
  BreakPage();
}

}  // namespace zarvel

namespace zarvel {

PrepareResult PrepareReport(TfrxReport& report, TfrxPreviewPages& pages,
                            const PrepareOptions& options) {
  ReportEngine engine(report, pages, options);
  return engine.Run();
}

// The toggle stays in drillState even if the run fails. options is a copy, so replacing its
// DrillState does not touch the caller's.
PrepareResult ToggleDrillDown(TfrxReport& report, TfrxPreviewPages& pages, QStringList& drillState,
                              const QString& drillName, PrepareOptions options) {
  if (drillState.contains(drillName))
    drillState.removeAll(drillName);
  else
    drillState.append(drillName);
  options.DrillState = &drillState;
  return PrepareReport(report, pages, options);
}

}  // namespace zarvel
