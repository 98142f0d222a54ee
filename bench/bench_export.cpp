// Export speed and memory: a 1,000-page prepared report (a header text and a picture, 25 rows of
// three framed texts per page) written to PDF through the export walk, side by side with a bare
// QPainter -> QPdfWriter program drawing the same text runs, rectangles and pictures (the floor).
// Goals: time within 1.5x of the floor (stretch 1.2x), file size within 1.2x.
// The same report to XLSX against a bare libxlsxwriter loop writing the same cells and merged
// areas in its constant-memory mode, which streams rows as the export does (goal 1.5x, stretch
// 1.2x; the library's default mode is printed beside it), and to XLS against that loop as well (a
// reference: BIFF8 has no bare writer here). CSV and text of 20,000 pages against loading those
// pages from their file (goal 2x), and against loading them and building every page once, which
// any export of them has to do.
// Memory: the peak memory each export format adds to the loaded report, for 2,000 pages and for
// --pages N pages (default 20,000), each in a fresh process; it must stay flat. Picture formats
// are painted at 24 dpi, and BMP, JPEG and GIF write separate files (their one-file form is bounded
// by a picture's height). --formats LIST (names or indexes, default all) picks the formats.
// PDF also runs with "pdf_outline", the report with an outline item and a link per page (a URI on
// even pages, a jump to the first page on odd ones), which the export adds to the painted file.
// Run a part with --benchmark_filter, e.g. 'Memory/(pdf|tiff)'.
// Times are processor time of the process (see CpuTimer), the fastest of three runs.

#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/graphic_data.h"
#include "kit/export/export_formats.h"
#include "page_building.h"
#include "process_status.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <string>

namespace zarvel {
namespace {

constexpr int kRows = 25;
constexpr int kPdfIndex = 3;
constexpr double kPixelsPerMm = 3.77953;

// Processor time of this process, in the shape of QElapsedTimer: on a machine shared with other
// work, wall time follows their load while processor time does not. All rows are timed with it.
class CpuTimer {
public:
  void start() { FStart = Now(); }
  void restart() { FStart = Now(); }
  qint64 nsecsElapsed() const { return Now() - FStart; }

private:
  static qint64 Now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  qint64 FStart = 0;
};

// Time rows run kTimedRuns times and keep their fastest run: on a shared machine one run alone
// swings with the heap's and the caches' state left by the rows before it.
constexpr int kTimedRuns = 3;

void KeepFastest(double& seconds, double run) {
  if (seconds <= 0 || run < seconds) seconds = run;
}

QImage Picture() {
  QImage image(64, 32, QImage::Format_RGB32);
  image.fill(qRgb(30, 90, 200));
  QPainter p(&image);
  p.fillRect(8, 8, 20, 16, qRgb(250, 200, 0));
  return image;
}

QString RowText(int page, int row, int column) {
  return QStringLiteral("Строка %1.%2 колонка %3").arg(page + 1).arg(row + 1).arg(column + 1);
}

// The prepared report, built through the store's page-building operations as the engine does;
// `outlined` adds an outline item and a link on each page's title.
struct Report {
  explicit Report(int pageCount, bool outlined = false) : Pages(Rep) {
    auto* page =
        static_cast<TfrxReportPage*>(bench::Create("TfrxReportPage", Rep, QStringLiteral("Page1")));
    auto* header = bench::Create("TfrxPageHeader", *page, QStringLiteral("Header"));
    header->SetBounds(0, 0, 718, 40);
    auto* title =
        static_cast<TfrxMemoView*>(bench::Create("TfrxMemoView", *header, QStringLiteral("Title")));
    title->SetBounds(0, 0, 500, 30);
    title->Font().SetName(QStringLiteral("Arial"));
    title->Font().SetHeight(-20);
    auto* picture = static_cast<TfrxPictureView*>(
        bench::Create("TfrxPictureView", *header, QStringLiteral("Logo")));
    picture->SetBounds(600, 0, 64, 32);
    SetPictureGraphic(picture->Picture(), TfrxGraphic::FromImage(Picture()));
    auto* data = bench::Create("TfrxMasterData", *page, QStringLiteral("Data"));
    data->SetBounds(0, 50, 718, 24);
    TfrxMemoView* cells[3];
    for (int c = 0; c < 3; ++c) {
      cells[c] = static_cast<TfrxMemoView*>(
          bench::Create("TfrxMemoView", *data, QStringLiteral("Cell%1").arg(c)));
      cells[c]->SetBounds(c * 230, 0, 230, 24);
      cells[c]->Font().SetName(QStringLiteral("Arial"));
      cells[c]->Font().SetHeight(-13);
      cells[c]->Frame().SetTyp(TfrxFrameTypes{TfrxFrameType::ftLeft, TfrxFrameType::ftRight,
                                              TfrxFrameType::ftTop, TfrxFrameType::ftBottom});
    }
    Pages.Clear();
    Pages.Initialize();
    Pages.BeginPass();
    Pages.AddSourcePage(page);
    for (int p = 0; p < pageCount; ++p) {
      Pages.AddPage(page);
      title->SetText(QStringLiteral("Отчёт, страница %1").arg(p + 1));
      if (outlined) {
        SetStrProp(*title, "URL",
                   p % 2 == 0 ? QStringLiteral("https://example.com/page/%1").arg(p + 1)
                              : QStringLiteral("@1"));
        Pages.Outline().LevelRoot();
        Pages.Outline().AddItem(QStringLiteral("Раздел %1").arg(p + 1), 0);
      }
      Pages.AddObject(header);
      for (int r = 0; r < kRows; ++r) {
        data->SetTop(50 + 24 * r);
        for (int c = 0; c < 3; ++c) cells[c]->SetText(RowText(p, r, c));
        Pages.AddObject(data);
      }
    }
    Pages.Finish();
  }
  TfrxReport Rep;
  TfrxPreviewPages Pages;
};

bool ExportReport(TfrxPreviewPages& pages, int index, const QString& fileName,
                  const QString& resolution = {}) {
  std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(index);
  filter->SetShowDialog(false);
  filter->SetShowProgress(false);
  filter->SetFileName(fileName);
  if (!resolution.isEmpty()) filter->SetOption(QStringLiteral("Resolution"), resolution);
  TfrxExportWalk walk(pages);
  return walk.Export(filter.get());
}

// The floor: the same pages drawn straight onto a PDF writer.
void FloorPdf(int pageCount, const QString& fileName) {
  QPdfWriter writer(fileName);
  writer.setResolution(1200);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  const QImage picture = Picture();
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPixelSize(20);
  QFont cellFont(QStringLiteral("Arial"));
  cellFont.setPixelSize(13);
  const double margin = 10 * kPixelsPerMm;
  for (int p = 0; p < pageCount; ++p) {
    if (p > 0) writer.newPage();
    painter.resetTransform();
    painter.scale(1200 / 96.0, 1200 / 96.0);
    painter.setFont(titleFont);
    painter.drawText(QRectF(margin + 2, margin + 1, 496, 28), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Отчёт, страница %1").arg(p + 1));
    painter.drawImage(QRectF(margin + 600, margin, 64, 32), picture);
    painter.setFont(cellFont);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < 3; ++c) {
        const QRectF cell(margin + c * 230, margin + 50 + 24 * r, 230, 24);
        painter.drawText(cell.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::TextWordWrap,
                         RowText(p, r, c));
        painter.drawRect(cell);
      }
  }
}

// The XLSX floor: the cells the grid of one page gives, written straight with libxlsxwriter,
// pages one under another on one sheet. The page's edges (0, 230, 460, 500, 600, 664, 690 pixels)
// make six columns: the title spans the first three, the picture sits in the fifth, and each row's
// third text spans the last four, so every page has 26 merged areas, as the export writes them.
// `constantMemory`: rows go to the file as they come, as the export streams them to keep its
// memory flat (slower than the library's default, which holds the sheet until it closes).
bool FloorXlsx(int pageCount, const QString& fileName, bool constantMemory) {
  const QByteArray path = QFile::encodeName(fileName);
  lxw_workbook_options options{};
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.constData(), &options);
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* titleFormat = workbook_add_format(book);
  format_set_font_name(titleFormat, "Arial");
  format_set_font_size(titleFormat, 15);
  lxw_format* cellFormat = workbook_add_format(book);
  format_set_font_name(cellFormat, "Arial");
  format_set_font_size(cellFormat, 9.75);
  format_set_border(cellFormat, LXW_BORDER_THIN);
  format_set_text_wrap(cellFormat);
  constexpr int kEdges[] = {0, 230, 460, 500, 600, 664, 690};
  for (int c = 0; c < 6; ++c)
    worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c),
                                uint32_t(kEdges[c + 1] - kEdges[c]), nullptr);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Picture().save(&buffer, "PNG");
  }
  lxw_row_t row = 0;
  for (int p = 0; p < pageCount; ++p) {
    const QByteArray title = QStringLiteral("Отчёт, страница %1").arg(p + 1).toUtf8();
    worksheet_set_row(sheet, row, 22.5, nullptr);
    worksheet_merge_range(sheet, row, 0, row, 2, title.constData(), titleFormat);
    worksheet_insert_image_buffer(sheet, row, 4, reinterpret_cast<const unsigned char*>(png.data()),
                                  size_t(png.size()));
    row += 2;
    for (int r = 0; r < kRows; ++r, ++row) {
      worksheet_set_row(sheet, row, 18, nullptr);
      for (int c = 0; c < 2; ++c)
        worksheet_write_string(sheet, row, lxw_col_t(c), RowText(p, r, c).toUtf8().constData(),
                               cellFormat);
      worksheet_merge_range(sheet, row, 2, row, 5, RowText(p, r, 2).toUtf8().constData(),
                            cellFormat);
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

struct Results {
  double ExportSeconds = 0, FloorSeconds = 0;
  qint64 ExportBytes = 0, FloorBytes = 0;
  double XlsxSeconds = 0, XlsSeconds = 0, XlsxFloorSeconds = 0, XlsxInMemoryFloorSeconds = 0;
  double CsvSeconds = 0, TextSeconds = 0, LoadSeconds = 0, BuildSeconds = 0;
  // By format name: memory the export added, for 2,000 pages and for the larger count.
  std::map<QString, std::pair<double, double>> ExportMegabytes;
} results;

int largePages = 20000;
constexpr int kSmallPages = 2000;

QTemporaryDir& Work() {
  static QTemporaryDir dir;
  return dir;
}

Report& Thousand() {
  static Report report(1000);
  return report;
}

void PdfExport1000(benchmark::State& state) {
  Report& report = Thousand();
  const QString file = Work().filePath(QStringLiteral("walk.pdf"));
  for (auto _ : state) {
    QFile::remove(file);
    CpuTimer timer;
    timer.start();
    if (!ExportReport(report.Pages, kPdfIndex, file)) state.SkipWithError("export failed");
    KeepFastest(results.ExportSeconds, timer.nsecsElapsed() / 1e9);
  }
  results.ExportBytes = QFileInfo(file).size();
  state.counters["file_MB"] = results.ExportBytes / 1048576.0;
}

void PdfFloor1000(benchmark::State& state) {
  const QString file = Work().filePath(QStringLiteral("floor.pdf"));
  for (auto _ : state) {
    CpuTimer timer;
    timer.start();
    FloorPdf(1000, file);
    KeepFastest(results.FloorSeconds, timer.nsecsElapsed() / 1e9);
  }
  results.FloorBytes = QFileInfo(file).size();
  state.counters["file_MB"] = results.FloorBytes / 1048576.0;
}

// One export of the 1,000-page report by the filter of `index`, timed into `seconds`.
void TimedExport(benchmark::State& state, int index, const char* name, double& seconds) {
  Report& report = Thousand();
  const QString file = Work().filePath(QString::fromLatin1(name));
  for (auto _ : state) {
    QFile::remove(file);
    CpuTimer timer;
    timer.start();
    if (!ExportReport(report.Pages, index, file)) state.SkipWithError("export failed");
    KeepFastest(seconds, timer.nsecsElapsed() / 1e9);
  }
  state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
}

void XlsxFloor1000(benchmark::State& state, bool constantMemory, double& seconds) {
  const QString file = Work().filePath(QStringLiteral("floor.xlsx"));
  for (auto _ : state) {
    QFile::remove(file);
    CpuTimer timer;
    timer.start();
    if (!FloorXlsx(1000, file, constantMemory)) state.SkipWithError("libxlsxwriter failed");
    KeepFastest(seconds, timer.nsecsElapsed() / 1e9);
  }
  state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
}

// The saved report of `pageCount` pages, written once; `outlined` as for Report.
QString SavedReport(int pageCount, bool outlined = false) {
  const QString source = Work().filePath(
      QStringLiteral("%1%2.fp3").arg(outlined ? "outlined" : "pages").arg(pageCount));
  if (!QFileInfo::exists(source)) Report(pageCount, outlined).Pages.SaveToFile(source);
  return source;
}

// An export of 20,000 pages loaded from their file by the filter of `index`, and the anchor:
// loading the same pages. Loading parses the file but converts no object; every export also
// builds each page's objects from their records, so the time of building every page once after
// loading is measured beside it as a second, labelled anchor.
void TextExport20000(benchmark::State& state, int index, const char* name, double& seconds) {
  const QString source = SavedReport(20000);
  const QString file = Work().filePath(QString::fromLatin1(name));
  for (auto _ : state) {
    TfrxReport report;
    TfrxPreviewPages pages(report);
    CpuTimer timer;
    timer.start();
    pages.LoadFromFile(source, true);
    KeepFastest(results.LoadSeconds, timer.nsecsElapsed() / 1e9);
    QFile::remove(file);
    timer.restart();
    if (!ExportReport(pages, index, file)) state.SkipWithError("export failed");
    KeepFastest(seconds, timer.nsecsElapsed() / 1e9);
  }
  state.counters["load_s"] = results.LoadSeconds;
  state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
}

void BuildPages20000(benchmark::State& state) {
  const QString source = SavedReport(20000);
  for (auto _ : state) {
    TfrxReport report;
    TfrxPreviewPages pages(report);
    pages.LoadFromFile(source, true);
    CpuTimer timer;
    timer.start();
    // As the export walk does without a preview: each page dropped once it is done.
    for (int i = 0; i < pages.Count(); ++i) {
      if (!pages.GetPage(i)) state.SkipWithError("page not built");
      pages.ClearPageCache();
    }
    KeepFastest(results.BuildSeconds, timer.nsecsElapsed() / 1e9);
  }
  state.counters["build_s"] = results.BuildSeconds;
}

// Options of the memory runs: pictures small, and separate files where one picture would hold all.
QStringList MemoryOptions(int index) {
  QStringList options;
  if (index >= 9 && index <= 12) options << QStringLiteral("Resolution=24");
  if (index == 9 || index == 10 || index == 12) options << QStringLiteral("SeparateFiles=true");
  return options;
}

// Peak memory of one export in a fresh process: the process loads a saved report of N pages,
// resets its peak, exports, and prints its memory after loading and the peak during the export.
void ExportMemory(benchmark::State& state, int index, int pageCount, bool outlined) {
  const QString source = SavedReport(pageCount, outlined);
  const QString format =
      FindExportFormat(index)->CliName + (outlined ? QStringLiteral("_outline") : QString());
  const QString folder = Work().filePath(QStringLiteral("memory-%1-%2").arg(format).arg(pageCount));
  double peak = 0, loaded = 0;
  for (auto _ : state) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--measure"), QString::number(index), source,
                            folder + QStringLiteral("/out")} +
                    MemoryOptions(index));
    child.waitForFinished(-1);
    const QStringList values =
        QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
    if (values.size() != 2) {
      state.SkipWithError("measuring process failed");
      return;
    }
    loaded = values[0].toDouble();
    peak = values[1].toDouble();
    QDir(folder).removeRecursively();
  }
  state.counters["loaded_MB"] = loaded;
  state.counters["peak_MB"] = peak;
  state.counters["export_MB"] = peak - loaded;
  auto& entry = results.ExportMegabytes[format];
  (pageCount == kSmallPages ? entry.first : entry.second) = peak - loaded;
}

// The child of ExportMemory: ARGS are the index, the saved report, the output and KEY=VALUE
// options. Prints the resident memory after loading and the peak during the export, in MB.
int MeasureExport(const QStringList& args) {
  TfrxReport report;
  TfrxPreviewPages pages(report);
  pages.LoadFromFile(args[1], true);
  const double loaded = bench::StatusMegabytes("VmRSS");
  // The peak so far belongs to loading; from here on it is the export's.
  bench::ResetPeakMemory();
  std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(args[0].toInt());
  filter->SetShowDialog(false);
  filter->SetShowProgress(false);
  filter->SetFileName(args[2]);
  for (const QString& option : args.mid(3))
    filter->SetOption(option.section(u'=', 0, 0), option.section(u'=', 1));
  TfrxExportWalk walk(pages);
  if (!walk.Export(filter.get())) return 1;
  std::cout << loaded << " " << std::max(loaded, bench::StatusMegabytes("VmHWM")) << "\n";
  return 0;
}

}  // namespace

void Register(const std::vector<int>& memoryFormats) {
  benchmark::RegisterBenchmark("PdfExport1000", PdfExport1000)
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("PdfFloor1000", PdfFloor1000)
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "XlsxExport1000",
      [](benchmark::State& state) { TimedExport(state, 15, "walk.xlsx", results.XlsxSeconds); })
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "XlsxFloor1000",
      [](benchmark::State& state) { XlsxFloor1000(state, true, results.XlsxFloorSeconds); })
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("XlsxFloorInMemory1000",
                               [](benchmark::State& state) {
                                 XlsxFloor1000(state, false, results.XlsxInMemoryFloorSeconds);
                               })
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "XlsExport1000",
      [](benchmark::State& state) { TimedExport(state, 0, "walk.xls", results.XlsSeconds); })
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("BuildPages20000", BuildPages20000)
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "CsvExport20000",
      [](benchmark::State& state) { TextExport20000(state, 7, "walk.csv", results.CsvSeconds); })
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "TextExport20000",
      [](benchmark::State& state) { TextExport20000(state, 14, "walk.txt", results.TextSeconds); })
      ->Iterations(kTimedRuns)
      ->Unit(benchmark::kSecond);
  for (const int index : memoryFormats)
    for (const bool outlined : {false, true}) {
      if (outlined && index != kPdfIndex) continue;
      for (const int pages : {kSmallPages, largePages}) {
        const std::string name = "ExportMemory/" + FindExportFormat(index)->CliName.toStdString() +
                                 (outlined ? "_outline_" : "_") + std::to_string(pages);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [index, pages, outlined](benchmark::State& state) {
                                       ExportMemory(state, index, pages, outlined);
                                     })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
      }
    }
}
}  // namespace zarvel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int toolkitArgc = 1;
  QGuiApplication application(toolkitArgc, argv);
  if (argc >= 5 && std::strcmp(argv[1], "--measure") == 0) {
    QStringList args;
    for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return zarvel::MeasureExport(args);
  }
  // Our options, taken out before the benchmark library reads the rest.
  std::vector<int> memoryFormats;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith(QLatin1String("--pages="))) {
      zarvel::largePages = arg.mid(8).toInt();
    } else if (arg.startsWith(QLatin1String("--formats="))) {
      for (const QString& name : arg.mid(10).split(u',', Qt::SkipEmptyParts)) {
        const zarvel::ExportFormat* format = zarvel::FindExportFormat(name);
        if (!format || format->Index > 15) {
          std::cerr << "unknown format " << name.toStdString() << "\n";
          return 64;
        }
        memoryFormats.push_back(format->Index);
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (memoryFormats.empty())
    for (int index = 0; index <= 15; ++index) memoryFormats.push_back(index);
  zarvel::Register(memoryFormats);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  using zarvel::results;
  if (results.FloorSeconds > 0 && results.FloorBytes > 0)
    std::cout << "PDF, 1,000 pages: export " << results.ExportSeconds << " s, floor "
              << results.FloorSeconds << " s, time ratio "
              << results.ExportSeconds / results.FloorSeconds << " (goal 1.5, stretch 1.2); size "
              << results.ExportBytes << " vs " << results.FloorBytes << " bytes, size ratio "
              << double(results.ExportBytes) / double(results.FloorBytes) << " (goal 1.2)\n";
  if (results.XlsxFloorSeconds > 0) {
    if (results.XlsxSeconds > 0)
      std::cout << "XLSX, 1,000 pages: export " << results.XlsxSeconds
                << " s, libxlsxwriter writing the same cells in its constant-memory mode "
                << results.XlsxFloorSeconds << " s, ratio "
                << results.XlsxSeconds / results.XlsxFloorSeconds << " (goal 1.5, stretch 1.2)\n";
    if (results.XlsxSeconds > 0 && results.XlsxInMemoryFloorSeconds > 0)
      std::cout << "XLSX, 1,000 pages: libxlsxwriter in its default mode (whole sheet in memory) "
                << results.XlsxInMemoryFloorSeconds << " s, ratio "
                << results.XlsxSeconds / results.XlsxInMemoryFloorSeconds << "\n";
    if (results.XlsSeconds > 0)
      std::cout << "XLS, 1,000 pages: export " << results.XlsSeconds
                << " s, ratio to the libxlsxwriter loop "
                << results.XlsSeconds / results.XlsxFloorSeconds << "\n";
  }
  const auto printText = [](const char* what, double seconds) {
    if (seconds <= 0 || results.LoadSeconds <= 0) return;
    std::cout << what << ", 20,000 pages: export " << seconds << " s, loading "
              << results.LoadSeconds << " s, ratio " << seconds / results.LoadSeconds
              << " (goal 2)";
    if (results.BuildSeconds > 0)
      std::cout << "; loading and building every page "
                << results.LoadSeconds + results.BuildSeconds << " s, ratio "
                << seconds / (results.LoadSeconds + results.BuildSeconds);
    std::cout << "\n";
  };
  printText("CSV", results.CsvSeconds);
  printText("Text", results.TextSeconds);
  if (!results.ExportMegabytes.empty())
    std::cout << "Peak memory the export adds (MB), " << zarvel::kSmallPages << " and "
              << zarvel::largePages << " pages (goal: flat):\n";
  for (const auto& [format, megabytes] : results.ExportMegabytes)
    std::cout << "  " << format.toStdString() << ": " << megabytes.first << " -> "
              << megabytes.second << "\n";
  return 0;
}
