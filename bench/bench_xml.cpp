// Loading speed and memory of the XML document model against pugixml (DOM, parse_minimal), expat
// (SAX) and libxml2's xmlTextReader (pull), on generated files: a prepared report on one line
// (~300 MB) and an indented template (~20 MB). Each comparison runs both loaders alternately in the
// same process and reports the median of the paired time ratios ("x_faster": their time / ours).
//
//   bench_xml [--xml_report_mb=300] [--xml_template_mb=20] [--xml_pairs=5] [benchmark flags]
//   bench_xml --callgrind[=report|template]   generates a 3 MB file and loads it once, for
//       valgrind --tool=callgrind --toggle-collect='zarvel::TfrxXMLDocument::LoadFromFile*' ...
//
// Peak memory is measured in a fresh child process per loader (VmHWM minus VmRSS before loading).
// Small documents (an expression's syntax tree, a page record) are loaded from memory one after
// another ("SmallDocument/..."): their cost is what a document costs beyond its bytes. The large
// files are generated only when a benchmark that needs them runs.

#include "bench_xml_files.h"
#include "process_status.h"
#include "xml/xml_document.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/xmlreader.h>
#include <pugixml.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zarvel::bench::GeneratedFile;
using Clock = std::chrono::steady_clock;

// Elapsed seconds on a steady clock, which adjustments of the system time do not move.
double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list in run order. An even count averages the two
// middle values, so {1, 2, 4, 8} gives 3; an empty list gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --- the loaders: each returns its load time; building is timed, tearing down is not
// ---------------

double LoadOurs(const std::string& path) {
  // The document is created before the clock starts and destroyed on return, after the time has
  // been taken, so only the load is counted.
  auto doc = std::make_unique<zarvel::TfrxXMLDocument>();
  const auto start = Clock::now();
  doc->LoadFromFile(QString::fromStdString(path));
  const double seconds = Since(start);
  // Using the result keeps the optimizer from treating the load as unused work; it happens after
  // the time is taken.
  benchmark::DoNotOptimize(doc->Root()->Count());
  return seconds;
}

double LoadPugixml(const std::string& path) {
  auto doc = std::make_unique<pugi::xml_document>();
  const auto start = Clock::now();
  // parse_minimal switches off pugixml's optional work, such as expanding entities in values, so
  // this is its cheapest DOM parse.
  const pugi::xml_parse_result result = doc->load_file(path.c_str(), pugi::parse_minimal);
  const double seconds = Since(start);
  if (!result) throw std::runtime_error(std::string("pugixml: ") + result.description());
  return seconds;
}

double LoadExpat(const std::string& path) {
  // The clock covers making the parser, reading the file and freeing the parser. No tree is built;
  // the handler only counts elements.
  const auto start = Clock::now();
  std::uint64_t elements = 0;
  XML_Parser parser = XML_ParserCreate(nullptr);
  // The handler is a plain C callback and cannot capture, so the counter reaches it through the
  // user data pointer. The counter has to outlive the parsing.
  XML_SetUserData(parser, &elements);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char**) {
    ++*static_cast<std::uint64_t*>(data);
  });
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::vector<char> buffer(1 << 16);
  for (bool done = false; !done;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    // A short read marks the last piece, and expat needs that flag to finish the document. A file
    // of exactly 131072 bytes gives two full reads of 65536, then a read of 0 bytes that passes
    // the flag on its own.
    done = got < buffer.size();
    if (XML_Parse(parser, buffer.data(), static_cast<int>(got), done) == XML_STATUS_ERROR)
      throw std::runtime_error(std::string("expat: ") + XML_ErrorString(XML_GetErrorCode(parser)));
  }
  std::fclose(file);
  XML_ParserFree(parser);
  benchmark::DoNotOptimize(elements);
  return Since(start);
}

double LoadLibxml2Reader(const std::string& path) {
  const auto start = Clock::now();
  // XML_PARSE_HUGE lifts libxml2's built-in size limits, which a file of hundreds of megabytes
  // could otherwise run into.
  xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_HUGE);
  std::uint64_t elements = 0;
  int status;
  // The reader returns 1 for each node, 0 at the end of the document and a negative value on
  // error, so any status but 0 after the loop is a failure.
  while ((status = xmlTextReaderRead(reader)) == 1)
    if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT) ++elements;
  xmlFreeTextReader(reader);
  if (status != 0) throw std::runtime_error("libxml2 reader failed");
  benchmark::DoNotOptimize(elements);
  return Since(start);
}

using Loader = double (*)(const std::string&);

// Our load and another loader on the same file, alternating which goes first.
void Compare(benchmark::State& state, const GeneratedFile& file, Loader other) {
  std::vector<double> ours, theirs, ratios;
  // Swapping the order on each iteration keeps the effects of going first, such as a cold file
  // cache, from always falling on the same loader.
  bool oursFirst = true;
  for (auto _ : state) {
    double mine, their;
    if (oursFirst) {
      mine = LoadOurs(file.path);
      their = other(file.path);
    } else {
      their = other(file.path);
      mine = LoadOurs(file.path);
    }
    oursFirst = !oursFirst;
    ours.push_back(mine);
    theirs.push_back(their);
    // Ratios are formed within a pair, whose two loads ran next to each other, so a slow phase of
    // the machine affects both. A load of 0.9 s against our 0.3 s gives 3.0.
    ratios.push_back(their / mine);
    // The benchmark's own time column shows our load only; the other loader appears just in the
    // counters.
    state.SetIterationTime(mine);
  }
  const double megabytes = static_cast<double>(file.bytes) / 1e6;
  state.counters["file_MB"] = megabytes;
  state.counters["ours_MB/s"] = megabytes / Median(ours);
  state.counters["other_MB/s"] = megabytes / Median(theirs);
  // The median of the pair ratios, which need not equal the quotient of the two throughput medians
  // above.
  state.counters["x_faster"] = Median(ratios);
}

// --- peak memory, in a fresh child process
// -----------------------------------------------------------

// Child side: prints "<VmRSS before> <VmHWM after>" in KiB.
int PeakChild(const std::string& loader, const std::string& path) {
  // Read before loading, so the parent can subtract what the process already occupies. VmHWM is a
  // high-water mark that does not fall when memory is freed, which is why each measurement needs
  // its own process.
  const long before = zarvel::bench::StatusKilobytes("VmRSS");
  if (loader == "ours") {
    zarvel::TfrxXMLDocument doc;
    doc.LoadFromFile(QString::fromStdString(path));
    std::printf("%ld %ld\n", before, zarvel::bench::StatusKilobytes("VmHWM"));
  } else {
    pugi::xml_document doc;
    // Leaving without output makes the parent's read come back empty, which it reports as a failed
    // child.
    if (!doc.load_file(path.c_str(), pugi::parse_minimal)) return 1;
    std::printf("%ld %ld\n", before, zarvel::bench::StatusKilobytes("VmHWM"));
  }
  return 0;
}

// Starts this same program again with --xml_peak and reads the two numbers through a pipe. The
// exec matters: a child that was only forked would begin with the parent's memory and its
// high-water mark would say little about the load.
void PeakMemory(benchmark::State& state, const GeneratedFile& file, const std::string& loader) {
  double ratio = 0;
  for (auto _ : state) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
      // Sends the child's printf output into the pipe; the redirection survives the exec.
      dup2(pipeEnds[1], STDOUT_FILENO);
      const std::string peakArgument = "--xml_peak=" + loader;
      execl("/proc/self/exe", "bench_xml", peakArgument.c_str(), file.path.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if the exec failed. _exit skips destructors and buffered output, so the child
      // neither deletes the parent's temporary folder nor prints its pending text twice.
      _exit(127);
    }
    // The parent has to give up its write end, or the read below would wait forever when the child
    // ends without printing.
    close(pipeEnds[1]);
    char text[128] = {};
    // Reads one byte less than the zeroed buffer holds, so the text stays terminated for sscanf.
    const ssize_t got = read(pipeEnds[0], text, sizeof text - 1);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    long before = 0, peak = 0;
    if (got <= 0 || std::sscanf(text, "%ld %ld", &before, &peak) != 2)
      throw std::runtime_error("peak child failed");
    // The status values are in KiB, the file size in bytes. From 4,000 to 297,000 KiB on a
    // 300,000,000 byte file is 293,000 * 1024 / 300,000,000, about 1.0.
    ratio = static_cast<double>(peak - before) * 1024 / static_cast<double>(file.bytes);
    // A placeholder, since manual timing needs a value; the result of this benchmark is in the
    // counters.
    state.SetIterationTime(1);
  }
  state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
  state.counters["peak_over_file"] = ratio;
}

// --- small documents, loaded from memory
// ---------------------------------------------------------------

// A document of `elements` elements under one root, like a syntax tree or a page record: about 40
// bytes of attribute text per element, nested three deep.
QByteArray SmallDocument(int elements) {
  QByteArray bytes = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?><program pos="1:1">)";
  // Each turn adds a call element with two children, so the count is rounded up to a multiple of
  // 3: 15 gives 15 elements, 16 gives 18, plus the root.
  for (int i = 0; i < elements; i += 3)
    bytes += R"(<call pos="1:)" + QByteArray::number(i) + R"("><ident text="IIF" pos="1:)" +
             QByteArray::number(i) + R"("/><string text="&#39;Yes&#39;" pos="1:)" +
             QByteArray::number(i + 20) + R"("/></call>)";
  return bytes + "</program>";
}

void LoadSmallDocuments(benchmark::State& state) {
  // Generated before the timed loop. It is not const because QBuffer works on the array through a
  // pointer.
  QByteArray bytes = SmallDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Made and destroyed inside the loop, so unlike the large file loads this includes setting up
    // and tearing down the document.
    zarvel::TfrxXMLDocument doc;
    doc.LoadFromStream(buffer);
    benchmark::DoNotOptimize(doc.Root()->Count());
  }
  state.counters["doc_bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
// The sizes grow tenfold, which separates the fixed cost of a document from the cost per element.
BENCHMARK(LoadSmallDocuments)
    ->Name("SmallDocument/load")
    ->Arg(15)
    ->Arg(150)
    ->Arg(1500)
    ->Unit(benchmark::kMicrosecond);

// --- files and flags
// ----------------------------------------------------------------------------------

struct Options {
  std::uint64_t reportMb = 300;
  std::uint64_t templateMb = 20;
  int pairs = 5;
  std::string callgrind;  // "", "report" or "template"
};

// Accepts "name=value" and the bare name, which yields an empty value: "--callgrind=template"
// gives "template", "--callgrind" gives "". On no match the value is left as it was, so callers
// may only read it after a true result.
bool TakeFlag(const std::string& argument, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (argument.compare(0, prefix.size(), prefix) == 0) {
    value = argument.substr(prefix.size());
    return true;
  }
  if (argument == name) {
    value.clear();
    return true;
  }
  return false;
}

// Loads a 3 MB file once: the run that callgrind counts instructions of.
int CallgrindRun(const std::string& kind, const std::filesystem::path& folder) {
  const std::uint64_t size = 3'000'000;
  // Any kind other than "template" gets the prepared report, written without the marking that the
  // lazy page measurement uses.
  const GeneratedFile file =
      kind == "template" ? zarvel::bench::WriteTemplate(folder / "template.fr3", size)
                         : zarvel::bench::WritePreparedReport(folder / "report.fp3", size, false);
  zarvel::TfrxXMLDocument doc;
  doc.LoadFromFile(QString::fromStdString(file.path));
  std::printf("loaded %s: %llu bytes, %llu elements\n", file.path.c_str(),
              static_cast<unsigned long long>(file.bytes),
              static_cast<unsigned long long>(file.elements));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Collects what the benchmark library should see. The program name comes first because the
  // library expects a normal argv, and the flags handled here are left out because it does not
  // know them.
  std::vector<char*> rest{argv[0]};
  std::string value;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // The child of PeakMemory leaves here, before a temporary folder is made or anything is
    // generated, so little else adds to its memory. The file's path is the argument after the
    // flag.
    if (TakeFlag(argument, "--xml_peak", value))
      return PeakChild(value, i + 1 < argc ? argv[i + 1] : "");
    if (TakeFlag(argument, "--xml_report_mb", value))
      options.reportMb = std::stoull(value);
    else if (TakeFlag(argument, "--xml_template_mb", value))
      options.templateMb = std::stoull(value);
    else if (TakeFlag(argument, "--xml_pairs", value))
      options.pairs = std::stoi(value);
    else if (TakeFlag(argument, "--callgrind", value))
      options.callgrind = value.empty() ? "report" : value;
    else
      rest.push_back(argv[i]);
  }

  // mkdtemp replaces the X characters in place, so this has to be a writable array and the path is
  // copied only afterwards.
  char folderTemplate[] = "/tmp/zarvel-bench-xml-XXXXXX";
  if (!mkdtemp(folderTemplate)) return 1;
  const std::filesystem::path folder = folderTemplate;
  // Removes the folder with all generated files when main returns, including the early return of
  // the callgrind run.
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() { std::filesystem::remove_all(path); }
  } cleanup{folder};

  if (!options.callgrind.empty()) return CallgrindRun(options.callgrind, folder);

  // Generated on first use, so a run filtered to the small documents writes no large file.
  const std::uint64_t mb = 1'000'000;
  struct Files {
    std::filesystem::path folder;
    Options options;
    std::uint64_t mb;
    // Null until first asked for. Each file is then kept for the whole run, so the benchmarks that
    // share it do not write it again and the returned references stay valid.
    std::unique_ptr<GeneratedFile> report, marked, templ;
    const GeneratedFile& Report() {
      if (!report) {
        report = std::make_unique<GeneratedFile>(zarvel::bench::WritePreparedReport(
            folder / "report.fp3", options.reportMb * mb, false));
        std::printf("prepared report: %.1f MB, %llu elements, attribute text %.1f%% of the bytes\n",
                    static_cast<double>(report->bytes) / mb,
                    static_cast<unsigned long long>(report->elements),
                    100.0 * static_cast<double>(report->attributeBytes) /
                        static_cast<double>(report->bytes));
      }
      return *report;
    }
    // Has the same target size as Report but is written with the last argument true and under its
    // own name, so both can exist side by side.
    const GeneratedFile& Marked() {
      if (!marked)
        marked = std::make_unique<GeneratedFile>(
            zarvel::bench::WritePreparedReport(folder / "marked.fp3", options.reportMb * mb, true));
      return *marked;
    }
    const GeneratedFile& Template() {
      if (!templ) {
        templ = std::make_unique<GeneratedFile>(
            zarvel::bench::WriteTemplate(folder / "template.fr3", options.templateMb * mb));
        std::printf("template: %.1f MB, %llu elements\n", static_cast<double>(templ->bytes) / mb,
                    static_cast<unsigned long long>(templ->elements));
      }
      return *templ;
    }
  } files{folder, options, mb, nullptr, nullptr, nullptr};
  using FileGetter = const GeneratedFile& (Files::*)();

  const struct {
    const char* name;
    Loader loader;
  } others[] = {{"pugixml_parse_minimal", LoadPugixml},
                {"expat", LoadExpat},
                {"libxml2_xmlTextReader", LoadLibxml2Reader}};
  for (const auto& [fileName, getter] :
       {std::pair<std::string, FileGetter>{"report", &Files::Report},
        std::pair<std::string, FileGetter>{"template", &Files::Template}}) {
    // Registers one benchmark for each pair of file and loader, with names such as
    // "Load/report/ours_vs_expat".
    for (const auto& other : others)
      benchmark::RegisterBenchmark(
          ("Load/" + fileName + "/ours_vs_" + other.name).c_str(),
          [&files, getter = getter, loader = other.loader](benchmark::State& state) {
            // The getter runs before Compare starts its loop, so generating the file is not part
            // of any timing. The getter and loader are captured by value because the loop
            // variables are gone when the benchmark runs.
            Compare(state, (files.*getter)(), loader);
          })
          ->Iterations(options.pairs)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  }
  const struct {
    const char* name;
    FileGetter file;
    const char* loader;
  } peaks[] = {{"PeakMemory/report/ours", &Files::Report, "ours"},
               {"PeakMemory/report/ours_lazy_marked_pages", &Files::Marked, "ours"},
               {"PeakMemory/report/pugixml", &Files::Report, "pugixml"},
               {"PeakMemory/template/ours", &Files::Template, "ours"}};
  for (const auto& peak : peaks)
    benchmark::RegisterBenchmark(peak.name,
                                 [&files, &peak](benchmark::State& state) {
                                   // Capturing peak by reference works because it refers to an
                                   // element of the peaks array, which lives until main returns.
                                   PeakMemory(state, (files.*peak.file)(), peak.loader);
                                 })
        ->Iterations(1)
        ->UseManualTime();

  // The library removes the flags it recognises from this list and lowers the count, so it needs a
  // variable it can change.
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  // The registered functions run only here, while files and the temporary folder still exist.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
