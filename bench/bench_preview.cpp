// The preview window on a large prepared report: 20,000 pages of about 60 objects each.
//
// Side by side in one run: the time to the first painted page and the peak memory of opening the
// file in the preview window, against the bare load of the same file into the store (the anchor),
// with their ratios; then a scroll from the first page to the last, counting the pages drawn
// against the pages passed and the store's page cache against PagesInCache.
//
// Each measure runs in a child process of its own (bench_preview --measure MODE FILE), so peak
// memory is that measure's alone. ZARVEL_BENCH_PREVIEW_PAGES sets another page count,
// ZARVEL_BENCH_PREVIEW_SCROLL the number of pages to scroll through (all by default).
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "kit/ui/preview/page_view.h"
#include "kit/ui/preview/preview_window.h"
#include "page_building.h"
#include "process_status.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

using namespace zarvel;
using bench::Create;

int PageCount() { return bench::PageCountFromEnvironment("ZARVEL_BENCH_PREVIEW_PAGES", 20000); }

// Writes the large report as the engine makes one: a source page and records per page.
void WriteLargeReport(const QString& fileName) {
  TfrxReport report;
  auto* page =
      static_cast<TfrxReportPage*>(Create("TfrxReportPage", report, QStringLiteral("Page1")));
  TfrxComponent* header = Create("TfrxPageHeader", *page, QStringLiteral("PageHeader1"));
  header->SetBounds(0, 0, 718, 40);
  auto* title =
      static_cast<TfrxMemoView*>(Create("TfrxMemoView", *header, QStringLiteral("Title")));
  title->SetBounds(0, 0, 718, 20);
  TfrxComponent* data = Create("TfrxMasterData", *page, QStringLiteral("MasterData1"));
  data->SetBounds(0, 60, 718, 130.5);
  std::vector<TfrxMemoView*> memos;
  for (int m = 0; m < 11; ++m) {
    auto* memo =
        static_cast<TfrxMemoView*>(Create("TfrxMemoView", *data, QStringLiteral("Memo%1").arg(m)));
    memo->SetBounds((m % 4) * 179.5, (m / 4) * 40.25, 179.5, 40.25);
    memos.push_back(memo);
  }
  const QString filler =
      QStringLiteral("Поставка по договору № %1 от 12.03.2024, склад «Север», партия %2; ");
  TfrxPreviewPages pages(report);
  bench::StillEngine engine;
  pages.SetEngine(&engine);
  pages.Initialize();
  pages.BeginPass();
  pages.AddSourcePage(page);
  for (int p = 0; p < PageCount(); ++p) {
    pages.AddPage(page);
    title->SetText(QStringLiteral("Ведомость отгрузки, страница %1").arg(p + 1));
    pages.AddObject(header);
    for (int row = 0; row < 5; ++row) {
      data->SetTop(60 + row * 130.5);
      for (int m = 0; m < 11; ++m)
        memos[static_cast<std::size_t>(m)]->SetText(filler.arg(p * 5 + row).arg(m));
      pages.AddObject(data);
    }
  }
  pages.Finish();
  pages.SetEngine(nullptr);
  pages.SaveToFile(fileName);
}

struct Shared {
  QTemporaryDir Dir;
  QString FileName;
  Shared() {
    FileName = Dir.filePath(QStringLiteral("large.fp3"));
    WriteLargeReport(FileName);
  }
};

Shared& Data() {
  static Shared shared;
  return shared;
}

// Runs one measure in a child process; its standard output holds numbers separated by blanks.
std::vector<double> Measure(const char* mode) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments = {QStringLiteral("--measure"), QString::fromLatin1(mode), Data().FileName};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  child.waitForFinished(-1);
  std::vector<double> values;
  for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' '))
    values.push_back(word.toDouble());
  return values;
}

std::vector<double> gBare;  // seconds, peak MB

void BareLoad(benchmark::State& state) {
  for (auto _ : state) {
    gBare = Measure("bare");
    state.SetIterationTime(gBare.at(0));
  }
  state.counters["peak_MB"] = gBare.at(1);
}

void PreviewFirstPage(benchmark::State& state) {
  std::vector<double> preview;
  for (auto _ : state) {
    preview = Measure("preview");
    state.SetIterationTime(preview.at(0));
  }
  state.counters["peak_MB"] = preview.at(1);
  if (!gBare.empty()) {
    state.counters["time_ratio"] = preview.at(0) / gBare.at(0);
    state.counters["peak_ratio"] = preview.at(1) / gBare.at(1);
    std::printf("first painted page / bare load: time %.2fx, peak memory %.2fx\n",
                preview.at(0) / gBare.at(0), preview.at(1) / gBare.at(1));
  }
}

void ScrollFirstToLast(benchmark::State& state) {
  std::vector<double> scroll;
  for (auto _ : state) {
    scroll = Measure("scroll");
    state.SetIterationTime(scroll.at(0));
  }
  state.counters["pages_passed"] = scroll.at(1);
  state.counters["pages_drawn"] = scroll.at(2);
  state.counters["store_cache_max"] = scroll.at(3);
  state.counters["pages_in_cache"] = scroll.at(4);
  state.counters["rss_start_MB"] = scroll.at(5);
  state.counters["rss_end_MB"] = scroll.at(6);
  std::printf(
      "scroll: %.0f pages drawn for %.0f pages passed (%.2fx); store cache at most %.0f "
      "of %.0f\n",
      scroll.at(2), scroll.at(1), scroll.at(2) / scroll.at(1), scroll.at(3), scroll.at(4));
}

// --- the child side ---

int MeasureBare(const QString& fileName) {
  QElapsedTimer timer;
  timer.start();
  TfrxReport report;
  TfrxPreviewPages pages(report);
  pages.LoadFromFile(fileName, true);
  std::cout << timer.nsecsElapsed() / 1e9 << " " << bench::StatusMegabytes("VmHWM") << "\n";
  return 0;
}

int MeasurePreview(const QString& fileName, bool scroll) {
  QElapsedTimer timer;
  timer.start();
  TfrxReport report;
  TfrxPreviewPages pages(report);
  PreviewWindow window(report, pages);
  window.resize(1000, 800);
  window.Init();
  window.show();
  window.LoadFromFile(fileName);
  // Until the window system has shown the window and the first page is on it.
  for (int attempt = 0; attempt < 1000 && window.View().PagesDrawn() == 0; ++attempt) {
    QCoreApplication::processEvents();
    window.PageViewport()->repaint();
  }
  if (!scroll) {
    std::cout << timer.nsecsElapsed() / 1e9 << " " << bench::StatusMegabytes("VmHWM") << "\n";
    return window.View().PagesDrawn() > 0 ? 0 : 1;
  }
  const double rssStart = bench::StatusMegabytes("VmRSS");
  timer.restart();
  QScrollBar* bar = window.View().verticalScrollBar();
  const std::int64_t drawnBefore = window.View().PagesDrawn();
  std::size_t cacheMax = 0;
  bool limited = false;
  const int scrollPages = qEnvironmentVariableIntValue("ZARVEL_BENCH_PREVIEW_SCROLL", &limited);
  const int lastPage =
      limited && scrollPages > 0 ? std::min(scrollPages, pages.Count()) - 1 : pages.Count() - 1;
  for (int y = 0;; y += bar->pageStep()) {
    bar->setValue(std::min(y, bar->maximum()));
    window.PageViewport()->repaint();
    cacheMax = std::max(cacheMax, pages.CachedPages().size());
    if (y >= bar->maximum() || window.CurrentPage() >= lastPage) break;
  }
  std::cout << timer.nsecsElapsed() / 1e9 << " " << window.CurrentPage() + 1 << " "
            << window.View().PagesDrawn() - drawnBefore << " " << cacheMax << " "
            << report.PreviewOptions().PagesInCache << " " << rssStart << " "
            << bench::StatusMegabytes("VmRSS") << "\n";
  return 0;
}

}  // namespace

BENCHMARK(BareLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFirstPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollFirstToLast)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) {
    const QString mode = QString::fromLatin1(argv[2]);
    const QString file = QString::fromLocal8Bit(argv[3]);
    if (mode == QLatin1String("bare")) {
      QCoreApplication application(argc, argv);
      return MeasureBare(file);
    }
    QApplication application(argc, argv);
    return MeasurePreview(file, mode == QLatin1String("scroll"));
  }
  QCoreApplication application(argc, argv);
  Data();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
