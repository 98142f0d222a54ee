// Export speed and memory: a 1,000-page prepared report (a header text and a picture, 25 rows of
// three framed texts per page) written to PDF through the export walk, side by side with a bare
// QPainter -> QPdfWriter program drawing the same text runs, rectangles and pictures (the floor).
// Goals: time within 1.5x of the floor (stretch 1.2x), file size within 1.2x.
// The same report to XLSX against a bare libxlsxwriter loop writing the same cells (goal 1.5x,
// stretch 1.2x), and to XLS against that loop as well (a reference: BIFF8 has no bare writer here).
// CSV of 20,000 pages against loading those pages from their file (goal 2x).
// Memory: peak memory of PDF and TIFF exports of 2,000 and 20,000 pages, each in a fresh process,
// minus what the loaded report itself takes; it must stay flat.

#include "fp3/engine.h"
#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/graphic_data.h"
#include "fr3/model/class_registry.h"
#include "kit/export/export_formats.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace zarvel {
namespace {

constexpr int kRows = 25;
constexpr double kPixelsPerMm = 3.77953;

double StatusMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
  return 0;
}

TfrxComponent* Add(TfrxComponent& parent, const char* className, const QString& name) {
  auto obj = std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(
      TfrxClassRegistry::Instance().Find(className)->Create().release()));
  TfrxComponent* added = parent.Add(std::move(obj));
  added->SetName(name);
  return added;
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

// The prepared report, built through the store's page-building operations as the engine does.
struct Report {
  explicit Report(int pageCount) : Pages(Rep) {
    auto* page = static_cast<TfrxReportPage*>(Add(Rep, "TfrxReportPage", QStringLiteral("Page1")));
    auto* header = Add(*page, "TfrxPageHeader", QStringLiteral("Header"));
    header->SetBounds(0, 0, 718, 40);
    auto* title = static_cast<TfrxMemoView*>(Add(*header, "TfrxMemoView", QStringLiteral("Title")));
    title->SetBounds(0, 0, 500, 30);
    title->Font().SetName(QStringLiteral("Arial"));
    title->Font().SetHeight(-20);
    auto* picture =
        static_cast<TfrxPictureView*>(Add(*header, "TfrxPictureView", QStringLiteral("Logo")));
    picture->SetBounds(600, 0, 64, 32);
    SetPictureGraphic(picture->Picture(), TfrxGraphic::FromImage(Picture()));
    auto* data = Add(*page, "TfrxMasterData", QStringLiteral("Data"));
    data->SetBounds(0, 50, 718, 24);
    TfrxMemoView* cells[3];
    for (int c = 0; c < 3; ++c) {
      cells[c] =
          static_cast<TfrxMemoView*>(Add(*data, "TfrxMemoView", QStringLiteral("Cell%1").arg(c)));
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

// The XLSX floor: the cells the grid of one page gives (the title, then 25 rows of three framed
// texts), written straight with libxlsxwriter, pages one under another on one sheet.
bool FloorXlsx(int pageCount, const QString& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  lxw_workbook* book = workbook_new(path.constData());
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
  for (int c = 0; c < 3; ++c) worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 32, nullptr);
  lxw_row_t row = 0;
  for (int p = 0; p < pageCount; ++p) {
    const QByteArray title = QStringLiteral("Отчёт, страница %1").arg(p + 1).toUtf8();
    worksheet_set_row(sheet, row, 22.5, nullptr);
    worksheet_write_string(sheet, row, 0, title.constData(), titleFormat);
    row += 2;
    for (int r = 0; r < kRows; ++r, ++row) {
      worksheet_set_row(sheet, row, 18, nullptr);
      for (int c = 0; c < 3; ++c)
        worksheet_write_string(sheet, row, lxw_col_t(c), RowText(p, r, c).toUtf8().constData(),
                               cellFormat);
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

struct Results {
  double ExportSeconds = 0, FloorSeconds = 0;
  qint64 ExportBytes = 0, FloorBytes = 0;
  double XlsxSeconds = 0, XlsSeconds = 0, XlsxFloorSeconds = 0;
  double CsvSeconds = 0, LoadSeconds = 0;
} results;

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
    QElapsedTimer timer;
    timer.start();
    if (!ExportReport(report.Pages, 3, file)) state.SkipWithError("export failed");
    results.ExportSeconds = timer.nsecsElapsed() / 1e9;
  }
  results.ExportBytes = QFileInfo(file).size();
  state.counters["file_MB"] = results.ExportBytes / 1048576.0;
}

void PdfFloor1000(benchmark::State& state) {
  const QString file = Work().filePath(QStringLiteral("floor.pdf"));
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    FloorPdf(1000, file);
    results.FloorSeconds = timer.nsecsElapsed() / 1e9;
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
    QElapsedTimer timer;
    timer.start();
    if (!ExportReport(report.Pages, index, file)) state.SkipWithError("export failed");
    seconds = timer.nsecsElapsed() / 1e9;
  }
  state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
}

void XlsxFloor1000(benchmark::State& state) {
  const QString file = Work().filePath(QStringLiteral("floor.xlsx"));
  for (auto _ : state) {
    QFile::remove(file);
    QElapsedTimer timer;
    timer.start();
    if (!FloorXlsx(1000, file)) state.SkipWithError("libxlsxwriter failed");
    results.XlsxFloorSeconds = timer.nsecsElapsed() / 1e9;
  }
  state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
}

// The saved report of `pageCount` pages, written once.
QString SavedReport(int pageCount) {
  const QString source = Work().filePath(QStringLiteral("pages%1.fp3").arg(pageCount));
  if (!QFileInfo::exists(source)) Report(pageCount).Pages.SaveToFile(source);
  return source;
}

// CSV of 20,000 pages, and the anchor: loading the same pages from their file.
void CsvExport20000(benchmark::State& state) {
  const QString source = SavedReport(20000);
  const QString file = Work().filePath(QStringLiteral("walk.csv"));
  for (auto _ : state) {
    TfrxReport report;
    TfrxPreviewPages pages(report);
    QElapsedTimer timer;
    timer.start();
    pages.LoadFromFile(source, true);
    results.LoadSeconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(file);
    timer.restart();
    if (!ExportReport(pages, 7, file)) state.SkipWithError("export failed");
    results.CsvSeconds = timer.nsecsElapsed() / 1e9;
  }
  state.counters["load_s"] = results.LoadSeconds;
  state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
}

// Peak memory of one export in a fresh process: the process loads a saved report of N pages,
// notes its memory, exports, and prints the peak and the memory after loading.
void ExportMemory(benchmark::State& state, int index, int pageCount) {
  const QString source = SavedReport(pageCount);
  double peak = 0, loaded = 0;
  for (auto _ : state) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), QString::number(index), source,
                 Work().filePath(QStringLiteral("memory%1").arg(index))});
    child.waitForFinished(-1);
    const QStringList values = QString::fromUtf8(child.readAllStandardOutput()).split(u' ');
    if (values.size() != 2) {
      state.SkipWithError("measuring process failed");
      return;
    }
    loaded = values[0].toDouble();
    peak = values[1].toDouble();
  }
  state.counters["loaded_MB"] = loaded;
  state.counters["peak_MB"] = peak;
  state.counters["export_MB"] = peak - loaded;
}

}  // namespace

void Register() {
  benchmark::RegisterBenchmark("PdfExport1000", PdfExport1000)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("PdfFloor1000", PdfFloor1000)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "XlsxExport1000",
      [](benchmark::State& state) { TimedExport(state, 15, "walk.xlsx", results.XlsxSeconds); })
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("XlsxFloor1000", XlsxFloor1000)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(
      "XlsExport1000",
      [](benchmark::State& state) { TimedExport(state, 0, "walk.xls", results.XlsSeconds); })
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("CsvExport20000", CsvExport20000)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  const struct {
    const char* name;
    int index, pages;
  } memory[] = {{"ExportMemory/pdf_2000", 3, 2000},
                {"ExportMemory/pdf_20000", 3, 20000},
                {"ExportMemory/tiff_2000", 11, 2000},
                {"ExportMemory/tiff_20000", 11, 20000}};
  for (const auto& m : memory)
    benchmark::RegisterBenchmark(
        m.name, [m](benchmark::State& state) { ExportMemory(state, m.index, m.pages); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}
}  // namespace zarvel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int toolkitArgc = 1;
  QGuiApplication application(toolkitArgc, argv);
  if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) {
    zarvel::TfrxReport report;
    zarvel::TfrxPreviewPages pages(report);
    pages.LoadFromFile(QString::fromLocal8Bit(argv[3]), true);
    const double loaded = zarvel::StatusMegabytes("VmRSS:");
    // TIFF pages are painted at a low resolution so 20,000 of them take minutes, not an hour;
    // memory per page is what is measured.
    const int index = std::atoi(argv[2]);
    if (!zarvel::ExportReport(pages, index, QString::fromLocal8Bit(argv[4]),
                              index == 11 ? "24" : ""))
      return 1;
    std::cout << loaded << " " << zarvel::StatusMegabytes("VmHWM:") << "\n";
    return 0;
  }
  zarvel::Register();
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
      std::cout << "XLSX, 1,000 pages: export " << results.XlsxSeconds << " s, libxlsxwriter "
                << results.XlsxFloorSeconds << " s, ratio "
                << results.XlsxSeconds / results.XlsxFloorSeconds << " (goal 1.5, stretch 1.2)\n";
    if (results.XlsSeconds > 0)
      std::cout << "XLS, 1,000 pages: export " << results.XlsSeconds
                << " s, ratio to the libxlsxwriter loop "
                << results.XlsSeconds / results.XlsxFloorSeconds << "\n";
  }
  if (results.CsvSeconds > 0 && results.LoadSeconds > 0)
    std::cout << "CSV, 20,000 pages: export " << results.CsvSeconds << " s, loading "
              << results.LoadSeconds << " s, ratio " << results.CsvSeconds / results.LoadSeconds
              << " (goal 2)\n";
  return 0;
}
