// The prepared pages store on a large prepared report: 20,000 pages of about 60 records each
// (some 300 MB), built through the page-building operations, saved and loaded back.
//
// Goals: the store's load adds at most 25% to the bare XML load of the same file; peak memory of
// a load at most twice the file size (measured in a child process: bench_fp3 --measure-load FILE);
// one page of about 60 objects built from its records in under a millisecond; memory flat while
// every page is built in order with the page cache cleared after each.
// ZARVEL_BENCH_FP3_PAGES sets another page count for a quick run.
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "page_building.h"
#include "process_status.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

using namespace zarvel;
using bench::Create;

int PageCount() { return bench::PageCountFromEnvironment("ZARVEL_BENCH_FP3_PAGES", 20000); }

// The report, its store and the file the store was saved to, made once for all benchmarks.
struct Shared {
  TfrxReport Template;
  TfrxReport Owner;
  // Declared after Template, which it is built on, so it is destroyed before Template.
  std::unique_ptr<TfrxPreviewPages> Built;
  QTemporaryDir Dir;
  QString FileName;
  // Stays 0 until StoreSave has written the file; the throughput and per-file figures of the later
  // benchmarks divide by it or scale with it.
  qint64 FileSize = 0;
  double BuildSeconds = 0;

  Shared() {
    FileName = Dir.filePath(QStringLiteral("large.fp3"));
    auto* page =
        static_cast<TfrxReportPage*>(Create("TfrxReportPage", Template, QStringLiteral("Page1")));
    TfrxComponent* header = Create("TfrxPageHeader", *page, QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, 718, 60);
    std::vector<TfrxMemoView*> headerMemos;
    for (int m = 0; m < 2; ++m) {
      auto* memo = static_cast<TfrxMemoView*>(
          Create("TfrxMemoView", *header, QStringLiteral("Title%1").arg(m)));
      memo->SetBounds(m * 359, 0, 359, 20);
      headerMemos.push_back(memo);
    }
    auto* logo =
        static_cast<TfrxPictureView*>(Create("TfrxPictureView", *header, QStringLiteral("Logo")));
    logo->SetBounds(0, 20, 40, 40);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(20, 90, 160));
    SetPictureGraphic(logo->Picture(), TfrxGraphic::FromImage(image));
    TfrxComponent* data = Create("TfrxMasterData", *page, QStringLiteral("MasterData1"));
    data->SetBounds(0, 80, 718, 130.5);
    std::vector<TfrxMemoView*> memos;
    for (int m = 0; m < 11; ++m) {
      auto* memo = static_cast<TfrxMemoView*>(
          Create("TfrxMemoView", *data, QStringLiteral("Memo%1").arg(m)));
      // Four memos to a row, three rows: memo 10 lands at left 2 * 179.5 = 359 and top 2 * 40.25 =
      // 80.5, and the last row ends at 120.75, inside the band's 130.5.
      memo->SetBounds((m % 4) * 179.5, (m / 4) * 40.25, 179.5, 40.25);
      memos.push_back(memo);
    }
    const QString filler =
        QStringLiteral("Поставка по договору № %1 от 12.03.2024, склад «Север», партия %2; ");

    // The clock starts after the template objects exist, so BuildSeconds covers only the work of
    // the store and the filling of texts.
    QElapsedTimer timer;
    timer.start();
    Built = std::make_unique<TfrxPreviewPages>(Template);
    bench::StillEngine engine;
    Built->SetEngine(&engine);
    Built->Initialize();
    Built->BeginPass();
    Built->AddSourcePage(page);
    const int pages = PageCount();
    // Every page passes one header with three children and five data bands with eleven children
    // each: 4 + 5 * 12 = 64 objects. The same template objects serve all pages, so texts and
    // positions must be set before the AddObject call that records them, or a page would repeat
    // the values of the one before.
    for (int p = 0; p < pages; ++p) {
      Built->AddPage(page);
      headerMemos[0]->SetText(QStringLiteral("Ведомость отгрузки, страница %1").arg(p + 1));
      Built->AddObject(header);
      for (int row = 0; row < 5; ++row) {
        // Stacks the bands without gaps below the header: row 0 starts at 80, row 4 at 602 and
        // ends at 732.5.
        data->SetTop(80 + row * 130.5);
        for (int m = 0; m < 11; ++m) {
          // Each arg call fills the lowest placeholder still open, so the first number goes to %1
          // and the second to %2. Every memo gets two sentences, the first four get a third, and
          // the page and row numbers keep the texts from being all alike.
          QString text = filler.arg(p * 5 + row).arg(m) + filler.arg(m).arg(row);
          if (m < 4) text += filler.arg(p).arg(row);
          memos[static_cast<std::size_t>(m)]->SetText(text);
        }
        Built->AddObject(data);
      }
      engine.Y = 80;
      // Every fiftieth page, beginning with the first, gets an outline entry and an anchor: 400 of
      // each for 20,000 pages.
      if (p % 50 == 0) {
        Built->Outline().AddItem(QStringLiteral("Страницы с %1").arg(p + 1), 0);
        Built->Outline().LevelRoot();
        Built->AddAnchor(QStringLiteral("page %1").arg(p + 1));
      }
    }
    Built->Finish();
    // The engine is local to this constructor while the store lives on, so the pointer has to be
    // taken back before the engine goes out of scope.
    Built->SetEngine(nullptr);
    BuildSeconds = timer.elapsed() / 1000.0;
  }
};

Shared& Data() {
  // Built on the first call, not at program start, so a child started with --measure-load never
  // builds the large report and its peak memory stays that of the load.
  static Shared shared;
  return shared;
}

void BuildPages(benchmark::State& state) {
  Shared& s = Data();
  // The build has already happened inside Data(), once; the loop only reports the time stored
  // there, which is why this benchmark is registered with manual time.
  for (auto _ : state) state.SetIterationTime(s.BuildSeconds);
  state.counters["pages"] = PageCount();
  int records = 0;
  const TfrxXMLItem* first = s.Built->Section(QStringLiteral("previewpages"))->GetItems(0);
  // Counts each top-level record of the first page and its direct children; anything nested deeper
  // is not counted.
  for (int i = 0; i < first->Count(); ++i) records += 1 + first->GetItems(i)->Count();
  state.counters["records_per_page"] = records;
}

void StoreSave(benchmark::State& state) {
  Shared& s = Data();
  for (auto _ : state) s.Built->SaveToFile(s.FileName);
  s.FileSize = QFile(s.FileName).size();
  state.SetBytesProcessed(state.iterations() * s.FileSize);
  state.counters["file_MB"] = s.FileSize / 1048576.0;
}

void XmlSave(benchmark::State& state) {
  Shared& s = Data();
  TfrxXMLDocument document;
  QFile in(s.FileName);
  in.open(QIODevice::ReadOnly);
  // Loaded before the timed loop, so only saving is measured. The output goes to a separate copy
  // because later benchmarks still read the original file.
  document.LoadFromStream(in);
  const QString copy = s.FileName + QStringLiteral(".xml");
  for (auto _ : state) {
    QFile out(copy);
    out.open(QIODevice::WriteOnly);
    document.SaveToStream(out);
  }
  QFile::remove(copy);
  state.SetBytesProcessed(state.iterations() * s.FileSize);
}

void XmlLoad(benchmark::State& state) {
  Shared& s = Data();
  for (auto _ : state) {
    QFile in(s.FileName);
    in.open(QIODevice::ReadOnly);
    // The document is freed within the iteration, as the store is in StoreLoad, so both times
    // include the release of memory and can be compared.
    TfrxXMLDocument document;
    document.LoadFromStream(in);
    benchmark::DoNotOptimize(document.Root());
  }
  state.SetBytesProcessed(state.iterations() * s.FileSize);
}

void StoreLoad(benchmark::State& state) {
  Shared& s = Data();
  for (auto _ : state) {
    TfrxReport report;
    TfrxPreviewPages pages(report);
    pages.LoadFromFile(s.FileName, true);
    benchmark::DoNotOptimize(pages.Count());
  }
  state.SetBytesProcessed(state.iterations() * s.FileSize);
}

// Peak memory of a load, in a fresh process so that nothing else counts.
void StoreLoadPeakMemory(benchmark::State& state) {
  Shared& s = Data();
  double peak = 0;
  for (auto _ : state) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure-load"), s.FileName});
    // -1 waits without a time limit; the default of 30 seconds could end the wait before a large
    // load is done.
    child.waitForFinished(-1);
    peak = child.readAllStandardOutput().trimmed().toDouble();
  }
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = s.FileSize / 1048576.0;
  // A file of 300 MB with a peak of 600 MB gives 2.0, the limit set as the goal.
  state.counters["peak_per_file"] = peak / (s.FileSize / 1048576.0);
}

// The loaded store the page benchmarks read.
TfrxPreviewPages& Loaded() {
  static TfrxReport report;
  // Loaded once, on first use, from the file StoreSave wrote; the report is declared first so that
  // it outlives the pages that refer to it.
  static std::unique_ptr<TfrxPreviewPages> pages = [] {
    auto p = std::make_unique<TfrxPreviewPages>(report);
    p->LoadFromFile(Data().FileName, true);
    return p;
  }();
  return *pages;
}

void BuildOnePage(benchmark::State& state) {
  TfrxPreviewPages& pages = Loaded();
  int index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pages.GetPage(index));
    // Without this a later round over the same index could be answered from the cache instead of
    // building the page. The clearing is part of the measured time.
    pages.ClearPageCache();
    index = (index + 1) % pages.Count();
  }
  std::size_t objects = 0;
  pages.GetPage(0)->ForEachDescendant([&objects](TfrxComponent*) { ++objects; });
  pages.ClearPageCache();
  state.counters["objects"] = static_cast<double>(objects);
}

void WalkAllPages(benchmark::State& state) {
  TfrxPreviewPages& pages = Loaded();
  double start = 0;
  double middle = 0;
  double end = 0;
  for (auto _ : state) {
    // VmRSS is the memory resident at this moment, unlike the peak VmHWM, so growth during the
    // walk shows as a rise from start to middle to end.
    start = bench::StatusMegabytes("VmRSS");
    for (int i = 0; i < pages.Count(); ++i) {
      pages.GetPage(i);
      pages.ClearPageCache();
      if (i == pages.Count() / 2) middle = bench::StatusMegabytes("VmRSS");
    }
    end = bench::StatusMegabytes("VmRSS");
  }
  state.counters["rss_start_MB"] = start;
  state.counters["rss_middle_MB"] = middle;
  state.counters["rss_end_MB"] = end;
}

}  // namespace

BENCHMARK(BuildPages)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Benchmarks run in the order of registration: StoreSave has to stay ahead of everything below it,
// since those read its file and FileSize.
BENCHMARK(StoreSave)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(XmlSave)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(XmlLoad)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(StoreLoad)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(StoreLoadPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BuildOnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(WalkAllPages)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Handled before the benchmark library sees the arguments. The child prints a single number and
  // nothing else, because the parent converts its whole output to a double.
  if (argc == 3 && std::strcmp(argv[1], "--measure-load") == 0) {
    TfrxReport report;
    TfrxPreviewPages pages(report);
    pages.LoadFromFile(QString::fromLocal8Bit(argv[2]), true);
    std::cout << bench::StatusMegabytes("VmHWM") << "\n";
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
