// The report engine on a master-detail report over CSV data (master rows with five detail rows
// each, two group levels with totals, page header and footer with [Page#] / [TotalPages#]),
// against the page-building operations alone producing the same pages: the same bands, texts and
// positions handed to the store by a loop that knows the layout beforehand. Prints the ratios
// (of wall time and of CPU time, the latter steadier on a shared machine) and the memory at two
// sizes: what the sample data holds, and the peak of preparing above it. The report keeps its
// pages within the store's memory limit (UseFileCache), the rest going to its temporary file.
//
//   bench_engine [--rows=20000] [benchmark options]

#include "fp3/preview_pages.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "kit/engine/csv_data.h"
#include "kit/engine/engine_data_set.h"
#include "kit/engine/report_engine.h"
#include "process_status.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace zarvel {
namespace {

int gRows = 20000;
// With these sizes, 20,000 rows give 100,000 detail rows, 100 cities and 10 regions.
// kRowsPerRegion has to stay a multiple of kRowsPerCity, because RunStoreOnly tests for the end of
// a region only where a city ends.
constexpr int kLinesPerRow = 5;
constexpr int kRowsPerCity = 200;
constexpr int kRowsPerRegion = 2000;

// Memo texts go into double-quoted attributes and hold quotes and angle brackets themselves, as in
// SUM(<Orders."Amount">,MasterData1), which would break the XML unescaped.
QString Escape(const QString& text) { return text.toHtmlEscaped(); }

// Name and text are filled in together, then the width takes the lowest marker left. A text
// containing a marker of its own, such as %1, would catch the width instead.
QString MemoXml(const QString& name, const QString& text, double width = 300) {
  return QStringLiteral(
             "<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"%3\" Height=\"18\" "
             "Text=\"%2\"/>")
      .arg(name, Escape(text))
      .arg(width);
}

// The attributes and children are inserted as they are, so callers must pass finished XML; that is
// why the conditions in TemplateXml spell their quotes as &#34;.
QString BandXml(const QString& cls, const QString& name, double top, double height,
                const QString& attributes, const QString& children) {
  return QStringLiteral(
             "<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"%4\" %5>%6</%1>")
      .arg(cls, name)
      .arg(top)
      .arg(height)
      .arg(attributes, children);
}

// Region is the outer group and City the inner one, so the footers stand in reverse order,
// GroupFooter2 before GroupFooter1. RunStoreOnly finds these bands and memos by name and repeats
// this nesting by hand, so a change to the layout or a name must be made there too.
QByteArray TemplateXml() {
  const QString bands =
      BandXml("TfrxPageHeader", "PageHeader1", 0, 20, {},
              MemoXml("PageNo", "[Page#] / [TotalPages#]")) +
      BandXml("TfrxGroupHeader", "GroupHeader1", 40, 20, "Condition=\"Orders.&#34;Region&#34;\"",
              MemoXml("Region", "[Orders.\"Region\"]")) +
      BandXml("TfrxGroupHeader", "GroupHeader2", 80, 20, "Condition=\"Orders.&#34;City&#34;\"",
              MemoXml("City", "[Orders.\"City\"]")) +
      BandXml("TfrxMasterData", "MasterData1", 120, 20, "DataSetName=\"Orders\" RowCount=\"0\"",
              MemoXml("Order", "[Orders.\"Id\"] [Orders.\"Customer\"] [Orders.\"Amount\"]")) +
      BandXml("TfrxDetailData", "DetailData1", 160, 18, "DataSetName=\"Lines\" RowCount=\"0\"",
              MemoXml("Line", "[Lines.\"Product\"] [Lines.\"Qty\"]")) +
      BandXml("TfrxGroupFooter", "GroupFooter2", 200, 20, {},
              MemoXml("CityTotal", "[SUM(<Orders.\"Amount\">,MasterData1)]")) +
      BandXml("TfrxGroupFooter", "GroupFooter1", 240, 20, {},
              MemoXml("RegionTotal", "[SUM(<Orders.\"Amount\">,MasterData1)]")) +
      BandXml("TfrxPageFooter", "PageFooter1", 300, 20, {},
              MemoXml("Foot", "Page [Page#] / [TotalPages#]"));
  // The filter ties the detail rows to the current master row through Lines."Order" = Orders."Id".
  // The names Lines and Orders must match those RunEngine gives to the loaded data sets.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.15.4\" "
             "ScriptLanguage=\"PascalScript\">"
             "<TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\">"
             "<TfrxADOQuery Name=\"LinesQuery\" UserName=\"Lines\" Filtered=\"True\" "
             "Filter=\"&lt;Lines.&#34;Order&#34;&gt; = "
             "&lt;Orders.&#34;Id&#34;&gt;\"/></TfrxDataPage>"
             "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
             "PaperSize=\"9\" LeftMargin=\"10\" "
             "RightMargin=\"10\" TopMargin=\"10\" "
             "BottomMargin=\"10\">%1</TfrxReportPage></TfrxReport>")
      .arg(bands)
      .toUtf8();
}

// The sample data of one size, written to CSV files and read back as the engine's data sets.
struct Data {
  explicit Data(int rows) : Rows(rows) {
    QFile orders(Dir.filePath("orders.csv"));
    orders.open(QIODevice::WriteOnly);
    QTextStream o(&orders);
    o << "Id,Region,City,Customer,Amount\n";
    // Row 4321 becomes "4321,R2,C21,Customer 4321,53". City numbers run on across regions, so a
    // city value never repeats in a later region. Rows come out already sorted by region and city,
    // which keeps each group in one piece.
    for (int i = 0; i < rows; ++i)
      o << i << ",R" << i / kRowsPerRegion << ",C" << i / kRowsPerCity << ",Customer " << i << ","
        << i % 97 << "\n";
    // The stream holds text in its own buffer, so it is flushed before the file beneath it is
    // closed.
    o.flush();
    orders.close();
    QFile lines(Dir.filePath("lines.csv"));
    lines.open(QIODevice::WriteOnly);
    QTextStream l(&lines);
    l << "Order,Product,Qty\n";
    // The lines of one order stand together, with quantities 1 to 5.
    for (int i = 0; i < rows; ++i)
      for (int k = 0; k < kLinesPerRow; ++k) l << i << ",Product " << k << "," << k + 1 << "\n";
    l.flush();
    lines.close();
  }
  // Parses the file anew at each call and gives the caller ownership. RunEngine calls it inside
  // the timed loop, so reading the CSV counts in the engine's time.
  std::unique_ptr<TfrxEngineDataSet> Load(const char* file, const char* name) {
    QString error;
    return LoadCsvDataSet(Dir.filePath(file), QString::fromLatin1(name), error);
  }
  int Rows;
  // Deletes the CSV files when destroyed. DataOf keeps its entries in a static map, so the files
  // last until the program ends.
  QTemporaryDir Dir;
};

struct Report {
  Report() {
    QBuffer buffer;
    buffer.setData(TemplateXml());
    buffer.open(QIODevice::ReadOnly);
    report.EngineOptions().SetSilentMode(true);
    file.LoadFromStream(buffer);
    report.SetShowProgress(false);
    // Pages beyond the store's memory limit (MiB) go to its temporary file.
    report.EngineOptions().UseFileCache = true;
    report.EngineOptions().MaxMemSize = 1;
  }
  // Declared before file, which is constructed with a reference to it; members are built in this
  // order and destroyed in reverse.
  TfrxReport report;
  TfrxReportFile file{report};
};

// Writes the files of a size on its first use and reuses them afterwards, so later runs of that
// size don't generate them again.
Data& DataOf(int rows) {
  static std::map<int, std::unique_ptr<Data>> all;
  auto& data = all[rows];
  if (!data) data = std::make_unique<Data>(rows);
  return *data;
}

struct Memory {
  long Data = 0;       // resident growth from loading the sample data
  long Preparing = 0;  // peak while preparing, above the resident size with the data loaded
};
Memory* gMemory = nullptr;  // filled by the next RunEngine when set

// Loads the data, prepares the report into a new page store and returns the page count. With
// gMemory set it also takes three readings: before loading, after loading, and the peak at the
// end.
int RunEngine(int rows, bool doublePass) {
  Data& data = DataOf(rows);
  // Read after DataOf, so that generating the files doesn't count as growth from loading them.
  const long before = bench::StatusKilobytes("VmRSS");
  auto orders = data.Load("orders.csv", "Orders");
  auto lines = data.Load("lines.csv", "Lines");
  // The peak is reset after loading, so VmHWM afterwards reflects the preparing. Without gMemory
  // the reset isn't even tried; if it fails, both figures stay 0 and main leaves out their line.
  const bool measure = gMemory && bench::ResetPeakMemory();
  const long loaded = bench::StatusKilobytes("VmRSS");
  Report report;
  report.report.EngineOptions().DoublePass = doublePass;
  TfrxPreviewPages pages(report.report);
  PrepareOptions options;
  // Plain pointers: orders and lines keep ownership. They are declared before the report and the
  // pages, and so are destroyed after them.
  options.DataSets = {orders.get(), lines.get()};
  const PrepareResult result = PrepareReport(report.report, pages, options);
  if (!result.Prepared || !result.Errors.isEmpty()) {
    // A failed run ends the whole program, since ratios made from a partial run would mean
    // nothing.
    std::fprintf(stderr, "engine run failed: %s\n", qPrintable(result.Errors.join("; ")));
    std::exit(1);
  }
  if (measure) {
    gMemory->Data = loaded - before;
    gMemory->Preparing = bench::StatusKilobytes("VmHWM") - loaded;
  }
  return pages.Count();
}

// The same pages through the store's operations alone: the layout is known, the texts are made
// by formatting the generated values directly.
int RunStoreOnly(int rows) {
  // The same template serves as the source of the bands, but no data set is loaded and no
  // expression evaluated here; the loop below decides groups, sums and page breaks itself.
  Report report;
  TfrxReport& r = report.report;
  TfrxPreviewPages pages(r);
  auto* page = static_cast<TfrxReportPage*>(r.FindObject("Page1"));
  const auto band = [&r](const char* name) { return static_cast<TfrxBand*>(r.FindObject(name)); };
  const auto memo = [&r](const char* name) {
    return static_cast<TfrxMemoView*>(r.FindObject(name));
  };
  TfrxBand* pageHeader = band("PageHeader1");
  TfrxBand* pageFooter = band("PageFooter1");
  TfrxBand* region = band("GroupHeader1");
  TfrxBand* city = band("GroupHeader2");
  TfrxBand* master = band("MasterData1");
  TfrxBand* detail = band("DetailData1");
  TfrxBand* cityFooter = band("GroupFooter2");
  TfrxBand* regionFooter = band("GroupFooter1");
  // 297 mm less two margins of 10 mm leaves 277 mm, about 1046.9 pixels. The footer takes the last
  // 20, so other bands must end by about 1026.9.
  const double pageHeight = 277 * 3.77953;
  const double free = pageHeight - 20;
  double y = 0;
  int pageNo = 0;
  // One template band stands for all its rows: it is moved to y and given the text for the call,
  // then both are put back. Moving y on afterwards places the next band directly below.
  const auto show = [&](TfrxBand* b, TfrxMemoView* m, const QString& text) {
    const double top = b->Top();
    const QString saved = m->Text();
    m->SetText(text);
    b->SetTop(y);
    pages.AddObject(b);
    b->SetTop(top);
    m->SetText(saved);
    y += b->Height();
  };
  // Closes the current page with its footer, if there is one, then opens the next with its header,
  // which leaves y at 20. The total is written as a fixed 0, not counted.
  const auto newPage = [&] {
    if (pageNo > 0) {
      y = pageHeight - 20;
      // Goes through show, not place: at this y the footer lies beyond the free height, so place
      // would call newPage again without end.
      show(pageFooter, memo("Foot"), QStringLiteral("Page %1 / 0").arg(pageNo));
    }
    pages.AddPage(page);
    ++pageNo;
    y = 0;
    show(pageHeader, memo("PageNo"), QStringLiteral("%1 / 0").arg(pageNo));
  };
  const auto place = [&](TfrxBand* b, TfrxMemoView* m, const QString& text) {
    // The 0.01 lets a band that just fits pass despite rounding. On the first page, header and
    // group headers take 60 and eight orders 110 each, up to 940. The ninth order reaches 1014
    // with its third line; the fourth would end at 1032 and opens page 2.
    if (y + b->Height() > free + 0.01) newPage();
    show(b, m, text);
  };
  pages.Clear();
  pages.Initialize();
  pages.AddSourcePage(page);
  pages.BeginPass();
  newPage();
  long long citySum = 0, regionSum = 0;
  for (int i = 0; i < rows; ++i) {
    // A group's end shows only at the first row of the next one, so its footers are placed before
    // the new headers. At row 2000 the order is city total, region total, header R1, header C10;
    // at row 200 just the city total and header C1.
    if (i > 0 && i % kRowsPerCity == 0) {
      place(cityFooter, memo("CityTotal"), QString::number(citySum));
      citySum = 0;
      if (i % kRowsPerRegion == 0) {
        place(regionFooter, memo("RegionTotal"), QString::number(regionSum));
        regionSum = 0;
      }
    }
    if (i % kRowsPerRegion == 0)
      place(region, memo("Region"), QStringLiteral("R%1").arg(i / kRowsPerRegion));
    if (i % kRowsPerCity == 0)
      place(city, memo("City"), QStringLiteral("C%1").arg(i / kRowsPerCity));
    // The single arg(i) fills both %1 markers, giving "5 Customer 5 5" for row 5, the same text as
    // Id, Customer and Amount in the template.
    place(master, memo("Order"), QStringLiteral("%1 Customer %1 %2").arg(i).arg(i % 97));
    citySum += i % 97;
    regionSum += i % 97;
    for (int k = 0; k < kLinesPerRow; ++k)
      place(detail, memo("Line"), QStringLiteral("Product %1 %2").arg(k).arg(k + 1));
  }
  // No later row closes the last city and region, so that happens here. The last page likewise
  // gets its footer below, because newPage writes only that of the page before.
  place(cityFooter, memo("CityTotal"), QString::number(citySum));
  place(regionFooter, memo("RegionTotal"), QString::number(regionSum));
  y = pageHeight - 20;
  show(pageFooter, memo("Foot"), QStringLiteral("Page %1 / 0").arg(pageNo));
  pages.ResetLogicalPageNumber();
  pages.Finish();
  return pages.Count();
}

std::map<std::string, double> gSeconds;  // per run, by benchmark name
std::map<std::string, double> gCpuSeconds;
// Keyed by the short names passed to Record, such as "store", unlike the two maps above, whose
// keys are the full benchmark names.
std::map<std::string, int> gPages;

void Record(benchmark::State& state, const char* name, int pageCount) {
  state.counters["pages"] = pageCount;
  // This flag multiplies the value by the number of iterations before dividing by the time, so the
  // pages of one run are enough here.
  state.counters["pages/s"] =
      benchmark::Counter(pageCount, benchmark::Counter::kIsIterationInvariantRate);
  gPages[name] = pageCount;
}

void BM_StoreOnly(benchmark::State& state) {
  int count = 0;
  for (auto _ : state) count = RunStoreOnly(gRows);
  Record(state, "store", count);
}
void BM_EngineSinglePass(benchmark::State& state) {
  int count = 0;
  for (auto _ : state) count = RunEngine(gRows, false);
  Record(state, "single", count);
}
void BM_EngineDoublePass(benchmark::State& state) {
  int count = 0;
  for (auto _ : state) count = RunEngine(gRows, true);
  Record(state, "double", count);
}

// Collects each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        // The division holds only while the benchmarks are registered in milliseconds, because the
        // adjusted times come in the registered unit.
        gSeconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // ms -> s
        gCpuSeconds[run.benchmark_name()] = run.GetAdjustedCPUTime() / 1e3;
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The highest resident size of the whole process so far, in KiB on Linux. It never falls, so the
// small run has to come first and be read before the large one starts.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace
}  // namespace zarvel

int main(int argc, char** argv) {
  using namespace zarvel;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  // Parsed before the memory runs below, which already depend on gRows.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--rows=", 7) == 0) gRows = std::atoi(argv[i] + 7);
  // Memory of single-pass runs at a tenth and at the full size, smaller first, before anything
  // else ran.
  Memory smallRun, largeRun;
  gMemory = &smallRun;
  RunEngine(gRows / 10, false);
  const long small = PeakKilobytes();
  gMemory = &largeRun;
  RunEngine(gRows, false);
  const long large = PeakKilobytes();
  // From here on the timed runs take no memory readings and don't reset the peak.
  gMemory = nullptr;
  benchmark::Initialize(&argc, argv);
  // The fixed count becomes part of the reported name, "store_only/iterations:3". The lookups
  // after the run spell it out, so changing the count means changing them as well.
  benchmark::RegisterBenchmark("store_only", BM_StoreOnly)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("engine_single_pass", BM_EngineSinglePass)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("engine_double_pass", BM_EngineDoublePass)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nrows %d: pages store %d, engine %d (single) / %d (double)\n", gRows,
              gPages["store"], gPages["single"], gPages["double"]);
  // Goes through the same two ratios for wall and processor time. A benchmark that was filtered
  // out reads as 0, and the ratios that need it are skipped.
  for (const auto& [label, seconds] :
       {std::pair{"wall", &gSeconds}, std::pair{"cpu", &gCpuSeconds}}) {
    const double store = (*seconds)["store_only/iterations:3"];
    const double single = (*seconds)["engine_single_pass/iterations:3"];
    const double twice = (*seconds)["engine_double_pass/iterations:3"];
    if (store > 0 && single > 0)
      std::printf("%s: engine single pass / store alone: %.2f (goal <= 1.5, stretch 1.2)\n", label,
                  single / store);
    if (single > 0 && twice > 0)
      std::printf("%s: double pass / single pass: %.2f (goal <= 2)\n", label, twice / single);
  }

  std::printf("peak memory: %ld KiB after %d rows, %ld KiB after %d rows (ratio %.2f)\n", small,
              gRows / 10, large, gRows, static_cast<double>(large) / static_cast<double>(small));
  // Stays 0 when the peak couldn't be reset, and then nothing is printed. The small run's figure
  // is raised to at least 1 KiB to keep the ratio from dividing by zero.
  if (largeRun.Preparing > 0)
    std::printf(
        "preparing, above the loaded data: %ld KiB at %d rows, %ld KiB at %d rows (ratio %.2f; "
        "goal flat); the data itself: %ld KiB and %ld KiB\n",
        smallRun.Preparing, gRows / 10, largeRun.Preparing, gRows,
        static_cast<double>(largeRun.Preparing) /
            static_cast<double>(std::max(1L, smallRun.Preparing)),
        smallRun.Data, largeRun.Data);
  return 0;
}
