// Simple text: the texts of each page in reading order, objects on one line joined by a blank.

#include "kit/export/export_output.h"
#include "kit/export/grid/object_cells.h"
#include "kit/export/grid/text_encoding.h"

#include "base/exception.h"
#include "fp3/export_filter.h"

#include <QIODevice>

#include <algorithm>
#include <memory>
#include <vector>

namespace zarvel {

namespace {

struct PageText {
  QRectF rect;
  QString text;
};

// Objects whose tops lie closer than this (pixels) read as one line.
constexpr double kSameLine = 4;

// Gathers the texts of a page while its objects are exported, then sorts them into lines and
// writes them when the page finishes, so memory holds one page of texts at a time. The output
// opens in Start and is committed in Finish.
class TfrxSimpleTextExport final : public TfrxCustomExportFilter {
public:
  TfrxSimpleTextExport() {
    AddOption(QStringLiteral("PageBreaks"),
              QStringLiteral("a form feed between pages (default on)"), FPageBreaks);
    AddOption(QStringLiteral("Encoding"), QStringLiteral("utf-8 (default), cp1251 or cp866"),
              FEncoding,
              {QStringLiteral("utf-8"), QStringLiteral("cp1251"), QStringLiteral("cp866")});
  }
  QString ClassName() const override { return QStringLiteral("TfrxSimpleTextExport"); }
  QString DefaultExt() const override { return QStringLiteral(".txt"); }
  QString Description() const override { return QStringLiteral("Простой текстовый файл"); }

  bool Start() override {
    FOutput = std::make_unique<ExportOutput>(*this);
    // Reset for each run, so that a second run with the same filter does not begin with a form
    // feed.
    FPagesWritten = 0;
    return true;
  }
  void StartPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::StartPage(page, index);
    FTexts.clear();
  }
  void ExportObject(TfrxComponent& obj) override {
    // Just the text and its rectangle are used, so pictures and styles are not asked for.
    std::optional<grid::GridObject> cell =
        grid::CellOfObject(obj, {.picture = false, .style = false});
    if (cell && !cell->text.trimmed().isEmpty()) FTexts.push_back({cell->rect, cell->text});
  }
  void FinishPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::FinishPage(page, index);
    if (!FOutput) return;
    QString out;
    // The form feed goes before every page but the first: three pages get two, and none ends the
    // file. A page without texts still counts.
    if (FPagesWritten++ > 0 && FPageBreaks) out += QLatin1Char('\f');
    // The grouping below needs ascending tops; a stable sort keeps the export order of equal ones.
    std::stable_sort(FTexts.begin(), FTexts.end(), [](const PageText& a, const PageText& b) {
      return a.rect.top() < b.rect.top();
    });
    // Tops are compared with the first text of the line, not the previous one, so a line cannot
    // drift downwards. Tops of 10, 13 and 15 give one line of 10 and 13, and 15 starts the next.
    for (std::size_t i = 0; i < FTexts.size();) {
      std::size_t j = i + 1;
      while (j < FTexts.size() && FTexts[j].rect.top() - FTexts[i].rect.top() < kSameLine) ++j;
      std::stable_sort(
          FTexts.begin() + i, FTexts.begin() + j,
          [](const PageText& a, const PageText& b) { return a.rect.left() < b.rect.left(); });
      QStringList parts;
      for (std::size_t k = i; k < j; ++k) parts << FTexts[k].text;
      // Line breaks inside a text stay: "a\nb" beside "c" becomes "a", then "b c" on the next
      // line.
      out += parts.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
      out += QLatin1String("\r\n");
      i = j;
    }
    FTexts.clear();
    const QByteArray bytes = exports::EncodeText(out, Encoding());
    if (FOutput->Device().write(bytes) != bytes.size())
      throw Exception(
          QStringLiteral("Cannot write the file: %1").arg(FOutput->Device().errorString()));
  }
  void Finish() override {
    // Taken out of the field first, so the filter keeps no output after the run, whether or not it
    // is committed.
    std::unique_ptr<ExportOutput> output = std::move(FOutput);
    if (output && !Failed()) output->Commit();
  }

private:
  exports::TextEncoding Encoding() const {
    // A name that does not parse falls back to UTF-8.
    return exports::ParseTextEncoding(FEncoding).value_or(exports::TextEncoding::Utf8);
  }

  bool FPageBreaks = true;
  QString FEncoding = QStringLiteral("utf-8");
  std::unique_ptr<ExportOutput> FOutput;
  std::vector<PageText> FTexts;
  int FPagesWritten = 0;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxSimpleTextExport() {
  return std::make_unique<TfrxSimpleTextExport>();
}

}  // namespace zarvel
