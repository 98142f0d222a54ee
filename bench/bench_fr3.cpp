// The object serializer on a report tree of 50,000 objects (memos with their own fonts and
// four-line frames on bands): objects per second for writing and reading, and a full read
// against the bare XML load of the same file. Goal: the serializer adds at most twice the XML
// load time (full read / XML load <= 3).
#include "fr3/classes/bands.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_registry.h"
#include "xml/xml_document.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <ctime>
#include <memory>

namespace {

using namespace zarvel;

constexpr int kBands = 1000;
constexpr int kMemosPerBand = 49;  // 1 page + 1,000 bands + 49,000 memos = 50,001 objects
constexpr int kObjects = 1 + kBands + kBands * kMemosPerBand;

// CPU seconds of this thread: the phase ratio stays meaningful on a busy machine.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::unique_ptr<TfrxReport> MakeReport() {
  auto report = std::make_unique<TfrxReport>();
  auto* page = report->Add(std::make_unique<TfrxReportPage>());
  page->SetName(QStringLiteral("Page1"));
  const TfrxClassInfo* masterData = TfrxClassRegistry::Instance().Find("TfrxMasterData");
  int memoNumber = 0;
  for (int b = 0; b < kBands; ++b) {
    auto* band = page->Add(std::unique_ptr<TfrxComponent>(
        static_cast<TfrxComponent*>(masterData->Create().release())));
    band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
    band->SetBounds(0, 20.5 + b * 18.89765, 718.1107, 18.89765);
    for (int m = 0; m < kMemosPerBand; ++m) {
      auto* memo = band->Add(std::make_unique<TfrxMemoView>());
      memo->SetName(QStringLiteral("Memo%1").arg(++memoNumber));
      memo->SetBounds(m * 14.65, 0, 14.65, 18.89765);
      memo->Font().SetName(QStringLiteral("Tahoma"));
      memo->Font().SetHeight(-11);
      memo->Font().SetStyle(TFontStyles{TFontStyle::fsBold});
      memo->Frame().SetTyp(TfrxFrameTypes::FromMask(15));
      memo->Frame().SetColor(8421504);
      memo->SetHAlign(TfrxHAlign::haCenter);
      memo->SetText(QStringLiteral("[Orders.\"Amount%1\"]").arg(m));
    }
  }
  return report;
}

QByteArray WriteReport(TfrxReport& report) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TfrxXMLSerializer serializer(&buffer);
  serializer.WriteRootComponent(&report);
  return bytes;
}

const QByteArray& File() {
  static const QByteArray file = [] {
    auto report = MakeReport();
    return WriteReport(*report);
  }();
  return file;
}

void BM_WriteTree(benchmark::State& state) {
  auto report = MakeReport();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = static_cast<std::size_t>(WriteReport(*report).size());
  state.counters["objects/s"] =
      benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

// Loads the document and reads the tree, timing both phases apart (thread CPU time).
void BM_ReadTree(benchmark::State& state) {
  double xmlSeconds = 0;
  double serializerSeconds = 0;
  for (auto _ : state) {
    QByteArray copy = File();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const double t0 = ThreadSeconds();
    auto document = std::make_unique<TfrxXMLDocument>();
    document->LoadFromStream(buffer);
    const double t1 = ThreadSeconds();
    auto report = std::make_unique<TfrxReport>();
    TfrxXMLSerializer serializer;
    serializer.ReadRootComponent(report.get(), document->Root());
    const double t2 = ThreadSeconds();
    xmlSeconds += t1 - t0;
    serializerSeconds += t2 - t1;
    state.PauseTiming();  // freeing the tree and the document is not reading them
    report.reset();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["objects/s"] =
      benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["full_read/xml_load"] = (xmlSeconds + serializerSeconds) / xmlSeconds;
  state.counters["serializer/xml_load"] = serializerSeconds / xmlSeconds;
}
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond);

// The bare XML load of the same file, for comparison.
void BM_XmlLoadOnly(benchmark::State& state) {
  for (auto _ : state) {
    QByteArray copy = File();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    auto document = std::make_unique<TfrxXMLDocument>();
    document->LoadFromStream(buffer);
    benchmark::DoNotOptimize(document->Root());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = double(File().size()) / 1e6;
}
BENCHMARK(BM_XmlLoadOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
