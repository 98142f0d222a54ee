// Text: each page as a character matrix in fixed-width characters, pages ended by form feeds.

#include "kit/export/export_output.h"
#include "kit/export/grid/object_cells.h"
#include "kit/export/grid/text_encoding.h"
#include "kit/export/grid/text_matrix.h"

#include "base/exception.h"
#include "fp3/export_filter.h"

#include <QIODevice>

#include <memory>
#include <vector>

namespace zarvel {

namespace {

// Collects the objects of a page and renders them together at its end, because the character
// matrix needs the whole page. Options are read again for each page; the scales are checked once,
// in Start.
class TfrxTXTExport final : public TfrxCustomExportFilter {
public:
  TfrxTXTExport() {
    AddOption(QStringLiteral("Frames"), QStringLiteral("draw frame lines with line characters"),
              FFrames);
    AddOption(QStringLiteral("PageBreaks"),
              QStringLiteral("a form feed after every page (default on)"), FPageBreaks);
    AddOption(QStringLiteral("Encoding"), QStringLiteral("utf-8 (default), cp866 or cp1251"),
              FEncoding,
              {QStringLiteral("utf-8"), QStringLiteral("cp866"), QStringLiteral("cp1251")});
    AddOption(QStringLiteral("ScaleX"),
              QStringLiteral("characters per 8 pixels across (default 1)"), FScaleX);
    AddOption(QStringLiteral("ScaleY"), QStringLiteral("lines per 16 pixels down (default 1)"),
              FScaleY);
  }
  QString ClassName() const override { return QStringLiteral("TfrxTXTExport"); }
  QString DefaultExt() const override { return QStringLiteral(".txt"); }
  QString Description() const override {
    return QStringLiteral("Текстовый файл (матричный принтер)");
  }

  bool Start() override {
    // Both scales are divisors in FinishPage, so zero or less is refused before the output is
    // created.
    if (FScaleX <= 0 || FScaleY <= 0)
      throw Exception(QStringLiteral("ScaleX and ScaleY must be above 0"));
    FOutput = std::make_unique<ExportOutput>(*this);
    return true;
  }
  void StartPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::StartPage(page, index);
    FObjects.clear();
  }
  void ExportObject(TfrxComponent& obj) override {
    // Styles stay on here, unlike in the simple text export; just pictures are left out. Objects
    // that yield no cell are skipped.
    if (std::optional<grid::GridObject> cell = grid::CellOfObject(obj, {.picture = false}))
      FObjects.push_back(std::move(*cell));
  }
  void FinishPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::FinishPage(page, index);
    if (!FOutput) return;
    const exports::TextEncoding encoding =
        exports::ParseTextEncoding(FEncoding).value_or(exports::TextEncoding::Utf8);
    grid::MatrixOptions options;
    // A cell is measured in pixels and shrinks as the scale grows: ScaleX 2 makes a character 4
    // pixels wide, so twice as many fit across.
    options.charWidth = 8 / FScaleX;
    options.lineHeight = 16 / FScaleY;
    options.frames = FFrames;
    // U+253C is the crossing of two frame lines and stands for the other line characters in this
    // test. cp866 has it; cp1251 does not, so frames there use ASCII characters.
    options.asciiFrames = !exports::CanEncode(QChar(0x253C), encoding);
    QString out = grid::RenderTextMatrix(FObjects, options).join(QLatin1String("\r\n"));
    // The join puts breaks between lines, so the last line needs its own.
    out += QLatin1String("\r\n");
    // Follows the last page too, where the simple text export puts form feeds between pages.
    if (FPageBreaks) out += QLatin1Char('\f');
    FObjects.clear();
    // Must be the same encoding the frame characters were chosen for.
    const QByteArray bytes = exports::EncodeText(out, encoding);
    // A short write counts as a failure, so a truncated page raises an error.
    if (FOutput->Device().write(bytes) != bytes.size())
      throw Exception(
          QStringLiteral("Cannot write the file: %1").arg(FOutput->Device().errorString()));
  }
  void Finish() override {
    // The local pointer owns the output from here; after a failed run it is released without a
    // commit.
    std::unique_ptr<ExportOutput> output = std::move(FOutput);
    if (output && !Failed()) output->Commit();
  }

private:
  bool FFrames = false;
  bool FPageBreaks = true;
  QString FEncoding = QStringLiteral("utf-8");
  double FScaleX = 1;
  double FScaleY = 1;
  std::unique_ptr<ExportOutput> FOutput;
  std::vector<grid::GridObject> FObjects;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxTXTExport() {
  return std::make_unique<TfrxTXTExport>();
}

}  // namespace zarvel
