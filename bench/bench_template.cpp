// Template load and save against the bare XML load and save of the same bytes: a template of
// about 20 MB with 50,551 objects, 50,000 of them text objects (each with its own font and a text
// of 174 characters) on bands, and a few hundred variables. Goals: load at most 3 times the XML
// load, save at most 2 times the XML save. Side by side with pugixml in one run: load time
// against a pugixml parse that visits every attribute (goal: at most 2 times), and peak memory of
// a load over the file size (goal: at most 3), each side measured in a fresh child process. Peak
// memory is measured as well for a template of about 31.5 MB with 51,051 objects whose texts are
// 400 characters long.
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"
#include "process_status.h"
#include "xml/xml_document.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace zarvel;

TfrxComponent* Create(const char* className, TfrxComponent* parent) {
  std::unique_ptr<TfrxPersistent> made =
      TfrxClassRegistry::Instance().Find(std::string_view(className))->Create();
  auto* component = static_cast<TfrxComponent*>(made.release());
  parent->Add(std::unique_ptr<TfrxComponent>(component));
  return component;
}

// How a generated template is laid out: 50 report pages of bands of text objects.
struct TemplateShape {
  int bandsPerPage;
  int memosPerBand;
  int textFiller;  // characters behind the text's leading expression
};

QByteArray MakeTemplate(const TemplateShape& shape) {
  TfrxReport report;
  TfrxReportFile file(report);
  const QString text =
      QStringLiteral("[Orders.\"Customer\"] ") + QString(shape.textFiller, QLatin1Char('x'));
  const double pitch = 715.0 / shape.memosPerBand;
  int number = 0;
  Create("TfrxDataPage", &report)->SetName(QStringLiteral("Data"));
  for (int p = 0; p < 50; ++p) {
    TfrxComponent* page = Create("TfrxReportPage", &report);
    page->SetName(QStringLiteral("Page%1").arg(p + 1));
    for (int b = 0; b < shape.bandsPerPage; ++b) {
      TfrxComponent* band = Create("TfrxMasterData", page);
      band->SetName(QStringLiteral("MasterData%1").arg(p * shape.bandsPerPage + b + 1));
      band->SetBounds(0, b * 40.5, 718.1, 40.5);
      for (int m = 0; m < shape.memosPerBand; ++m) {
        auto* memo = static_cast<TfrxMemoView*>(Create("TfrxMemoView", band));
        memo->SetName(QStringLiteral("Memo%1").arg(++number));
        memo->SetBounds(m * pitch, 0.5, pitch - 0.05, 18.9);
        memo->Font().SetName(QStringLiteral("Tahoma"));
        memo->SetText(text);
      }
    }
  }
  for (int c = 0; c < 10; ++c)
    for (int v = 0; v < 30; ++v)
      ReportVariables(report).AddVariable(QStringLiteral("Category%1").arg(c),
                                          QStringLiteral("Var%1_%2").arg(c).arg(v),
                                          QStringLiteral("'value %1'").arg(v));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  file.SaveToStream(buffer);
  return buffer.data();
}

// The template of the goals, made once: about 20 MB, 400 file bytes an object.
const QByteArray& TemplateBytes() {
  static const QByteArray bytes = MakeTemplate({10, 100, 153});
  return bytes;
}

// A template of as many objects with longer texts, made once: about 31.5 MB.
const QByteArray& LongTextTemplateBytes() {
  static const QByteArray bytes = MakeTemplate({20, 50, 380});
  return bytes;
}

void XmlLoad(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLDocument document;
    document.LoadFromStream(buffer);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void TemplateLoad(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  for (auto _ : state) {
    TfrxReport report;
    TfrxReportFile file(report);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    file.LoadFromStream(buffer);
    if (!file.Errors().isEmpty()) state.SkipWithError("template did not load cleanly");
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void XmlSave(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  TfrxXMLDocument document;
  document.LoadFromStream(source);
  document.SetAutoIndent(true);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    document.SaveToStream(buffer);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void TemplateSave(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  TfrxReport report;
  TfrxReportFile file(report);
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  file.LoadFromStream(source);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    file.SaveToStream(buffer);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// What a reader of the file does with pugixml: a DOM parse and every attribute's name and value.
std::size_t PugixmlParseAndVisit(const char* bytes, std::size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes, size))
    throw std::runtime_error("pugixml could not parse the template");
  std::size_t seen = 0;
  std::vector<pugi::xml_node> pending{doc.document_element()};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    for (const pugi::xml_attribute attribute : node.attributes())
      seen += std::strlen(attribute.name()) + std::strlen(attribute.value());
    for (const pugi::xml_node child : node.children()) pending.push_back(child);
  }
  return seen;
}

void LoadTemplate(const QByteArray& bytes) {
  TfrxReport report;
  TfrxReportFile file(report);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  file.LoadFromStream(buffer);
  if (!file.Errors().isEmpty()) throw std::runtime_error("template did not load cleanly");
}

// Seconds of processor time the calling thread has used (its own work, page faults included),
// which other processes on a busy machine do not stretch as they stretch the clock.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Template load against pugixml, in alternating pairs; the counters are the medians of the pairs'
// time ratios (ours over pugixml), by the clock and by the thread's processor time.
void TemplateLoadVsPugixml(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    LoadTemplate(bytes);
    const auto middle = Clock::now();
    const double cpuMiddle = ThreadCpuSeconds();
    benchmark::DoNotOptimize(
        PugixmlParseAndVisit(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const auto end = Clock::now();
    const double cpuEnd = ThreadCpuSeconds();
    const double ours = std::chrono::duration<double>(middle - start).count();
    ratios.push_back(ours / std::chrono::duration<double>(end - middle).count());
    cpuRatios.push_back((cpuMiddle - cpuStart) / (cpuEnd - cpuMiddle));
    state.SetIterationTime(ours);
  }
  state.counters["ours_over_pugixml"] = Median(ratios);
  state.counters["ours_over_pugixml_cpu"] = Median(cpuRatios);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Child side of the memory measure: loads the file and prints "<VmRSS before> <VmHWM after>" in
// KiB.
int PeakChild(const std::string& loader, const std::string& path) {
  const long before = bench::StatusKilobytes("VmRSS");
  if (loader == "ours") {
    TfrxReport report;
    TfrxReportFile file(report);
    file.LoadFromFile(QString::fromStdString(path), true);
    std::printf("%ld %ld\n", before, bench::StatusKilobytes("VmHWM"));
  } else {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PugixmlParseAndVisit(bytes.data(), bytes.size());
    std::printf("%ld %ld\n", before, bench::StatusKilobytes("VmHWM"));
  }
  return 0;
}

// Peak memory of one load over the file size, in a fresh child process.
void PeakMemory(benchmark::State& state, const std::string& loader,
                const QByteArray& (*templateBytes)(), const char* fileName) {
  static QTemporaryDir folder;
  const QByteArray& bytes = templateBytes();
  const QString path = folder.filePath(QString::fromLatin1(fileName));
  if (!QFile::exists(path)) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      throw std::runtime_error("cannot write the template file");
  }
  const double fileBytes = static_cast<double>(bytes.size());
  double ratio = 0;
  for (auto _ : state) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      const std::string argument = "--template_peak=" + loader;
      const QByteArray file = QFile::encodeName(path);
      execl("/proc/self/exe", "bench_template", argument.c_str(), file.constData(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    char text[128] = {};
    const ssize_t got = read(pipeEnds[0], text, sizeof text - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long before = 0, peak = 0;
    if (got <= 0 || std::sscanf(text, "%ld %ld", &before, &peak) != 2)
      throw std::runtime_error("peak child failed");
    ratio = static_cast<double>(peak - before) * 1024 / fileBytes;
    state.SetIterationTime(1);
  }
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_over_file"] = ratio;
}

BENCHMARK(XmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateSave)->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateLoadVsPugixml)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peak memory rows: each template, ours beside pugixml's.
void RegisterPeakMemory() {
  struct Template {
    const char* name;
    const QByteArray& (*bytes)();
  };
  for (const Template& t :
       {Template{"template", &TemplateBytes}, Template{"long_texts", &LongTextTemplateBytes}})
    for (const char* loader : {"ours", "pugixml"})
      benchmark::RegisterBenchmark((std::string("PeakMemory/") + t.name + "_" + loader).c_str(),
                                   [t, loader](benchmark::State& state) {
                                     PeakMemory(state, loader, t.bytes,
                                                (std::string(t.name) + ".fr3").c_str());
                                   })
          ->Iterations(1)
          ->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string peakFlag = "--template_peak=";
  if (argc == 3 && std::strncmp(argv[1], peakFlag.c_str(), peakFlag.size()) == 0)
    return PeakChild(argv[1] + peakFlag.size(), argv[2]);
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RegisterPeakMemory();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
