// Comma-separated values: the rows of the grid, one line each.

#include "base/exception.h"
#include "kit/export/grid/text_encoding.h"
#include "kit/export/grid_export_filter.h"

#include <QIODevice>

#include <string>

namespace zarvel {

namespace {

// Writes rows as they come; a merged cell's value stands in its first cell, the others stay
// empty. Rows without any text are left out.
class CsvSink final : public grid::GridSink {
public:
  CsvSink(QIODevice& device, QString separator, exports::TextEncoding encoding)
      : FDevice(device), FSeparator(std::move(separator)), FEncoding(encoding) {
    FDecimalComma = FSeparator != QLatin1String(",");
  }

  void BeginSheet(int, std::span<const double> widths) override {
    FColumns = static_cast<int>(widths.size());
  }

  void Row(int, double, std::span<const grid::GridCell> cells) override {
    if (cells.empty()) return;
    const std::size_t start = FPending.size();
    int col = 0;
    bool any = false;
    for (const grid::GridCell& cell : cells) {
      for (; col < cell.col; ++col) Append(FSeparator);
      const QString value = Value(*cell.object);
      any = any || !value.isEmpty();
      AppendQuoted(value);
    }
    if (!any) {
      FPending.resize(start);
      return;
    }
    for (; col < FColumns - 1; ++col) Append(FSeparator);
    FPending += u"\r\n";
    if (FPending.size() >= kFlushSize) Flush();
  }

  // Writes the rows gathered so far; call once the grid is done.
  void Flush() {
    Write(QStringView(FPending.data(), qsizetype(FPending.size())));
    FPending.clear();
  }

  // Public because WriteDocument sends the byte-order mark through it too. A short write counts as
  // a failure.
  void Write(QStringView text) {
    const QByteArray bytes = exports::EncodeText(text, FEncoding);
    if (FDevice.write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(FDevice.errorString()));
  }

private:
  // Numbers without thousand separators, with a decimal comma unless "," separates the fields;
  // everything else as the page shows it.
  QString Value(const grid::GridObject& o) const {
    if (o.kind != grid::CellKind::Number) return o.text;
    QString s = QString::number(o.number, 'g', 15);
    if (FDecimalComma) s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
  }
  // Quoted when the value holds the separator, a quote, a line break or edge blanks; quotes
  // doubled.
  void AppendQuoted(const QString& v) {
    if (!NeedsQuotes(v)) {
      Append(v);
      return;
    }
    FPending += u'"';
    for (const QChar c : v) {
      if (c == u'"') FPending += u'"';
      FPending += c.unicode();
    }
    FPending += u'"';
  }
  // One pass over the value (the separator is never empty).
  bool NeedsQuotes(QStringView v) const {
    if (v.isEmpty()) return false;
    if (v.front().isSpace() || v.back().isSpace()) return true;
    const QChar first = FSeparator.front();
    for (qsizetype i = 0; i < v.size(); ++i) {
      const QChar c = v[i];
      if (c == u'"' || c == u'\n' || c == u'\r') return true;
      if (c == first && v.sliced(i).startsWith(FSeparator)) return true;
    }
    return false;
  }

  void Append(QStringView text) { FPending.append(text.utf16(), std::size_t(text.size())); }

  // Rows are encoded and written in pieces of about this many characters.
  static constexpr std::size_t kFlushSize = 1 << 16;

  QIODevice& FDevice;
  QString FSeparator;
  exports::TextEncoding FEncoding;
  bool FDecimalComma = true;
  int FColumns = 0;
  std::u16string FPending;  // rows not written yet
};

class TfrxCSVExport final : public GridExportFilter {
public:
  TfrxCSVExport() {
    AddOption(QStringLiteral("Separator"), QStringLiteral("text between fields (default \";\")"),
              FSeparator);
    AddOption(QStringLiteral("Encoding"), QStringLiteral("utf-8 (default) or cp1251"), FEncoding,
              {QStringLiteral("utf-8"), QStringLiteral("cp1251")});
    AddOption(QStringLiteral("BOM"),
              QStringLiteral("start UTF-8 files with a byte-order mark (default on)"), FBom);
  }
  QString ClassName() const override { return QStringLiteral("TfrxCSVExport"); }
  QString DefaultExt() const override { return QStringLiteral(".csv"); }
  QString Description() const override { return QStringLiteral("Файл CSV"); }

protected:
  bool ExportsStyles() const override { return false; }
  void CheckOptions() const override {
    if (FSeparator.isEmpty() || FSeparator.contains(QLatin1Char('"')) ||
        FSeparator.contains(QLatin1Char('\n')))
      throw Exception(
          QStringLiteral("The CSV separator must be a text without quotes or line breaks"));
  }
  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    const exports::TextEncoding encoding =
        exports::ParseTextEncoding(FEncoding).value_or(exports::TextEncoding::Utf8);
    CsvSink sink(device, FSeparator, encoding);
    if (encoding == exports::TextEncoding::Utf8 && FBom) sink.Write(QStringLiteral("\uFEFF"));
    grid.Finish(sink);
    sink.Flush();
  }

private:
  QString FSeparator = QStringLiteral(";");
  QString FEncoding = QStringLiteral("utf-8");
  bool FBom = true;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxCSVExport() {
  return std::make_unique<TfrxCSVExport>();
}

}  // namespace zarvel
