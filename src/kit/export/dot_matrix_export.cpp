// What a dot-matrix printer receives for a dot-matrix report: the texts of each page laid on a
// character grid (10 characters per inch, 6 lines per inch), lines ended by CR LF and pages by a
// form feed. Offered in no menu; printing from the preview uses it.

#include "base/ansi_codepage.h"
#include "base/exception.h"
#include "fp3/export_filter.h"
#include "fr3/classes/views.h"
#include "kit/export/export_output.h"
#include "kit/export/object_painter.h"

#include <QIODevice>

#include <cmath>
#include <map>

namespace zarvel {

namespace {

// Both sizes follow from 96 pixels per inch: 96 / 10 = 9.6 and 96 / 6 = 16.
constexpr double kCharWidth = 9.6;    // pixels per column at 10 characters per inch
constexpr double kLineHeight = 16.0;  // pixels per line at 6 lines per inch

class TfrxDotMatrixExport final : public TfrxCustomExportFilter {
public:
  TfrxDotMatrixExport() {
    AddOption(QStringLiteral("Encoding"),
              QStringLiteral("characters sent to the printer: UTF-8 or ANSI"), FEncoding,
              {QStringLiteral("UTF-8"), QStringLiteral("ANSI")});
  }
  QString ClassName() const override { return QStringLiteral("TfrxDotMatrixExport"); }
  QString DefaultExt() const override { return QString(); }
  QString Description() const override { return QStringLiteral("Матричный принтер"); }

  bool Start() override {
    FOutput = std::make_unique<ExportOutput>(*this);
    return true;
  }

  void StartPage(TfrxReportPage&, int) override { FLines.clear(); }

  void ExportObject(TfrxComponent& obj) override {
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(&obj);
    if (!memo || !memo->Visible() || memo->Text().isEmpty()) return;
    const QRectF rect = PaperRect(obj);
    // Positions round to the nearest cell, so a left edge at 100 pixels, 10.4 columns, starts in
    // column 10. An object beyond the left or top edge starts at 0, as Place needs an index that
    // is not negative; the width is at least one column.
    const int column = std::max(0, static_cast<int>(std::lround(rect.left() / kCharWidth)));
    const int width = std::max(1, static_cast<int>(std::lround(rect.width() / kCharWidth)));
    int line = std::max(0, static_cast<int>(std::lround(rect.top() / kLineHeight)));
    for (QString text : memo->Text().split(QStringLiteral("\r\n"))) {
      // Text is not wrapped: a line longer than the object's width is cut to its first characters.
      // When centring, such a line gives a negative blank count, which QString turns into an empty
      // string.
      if (memo->HAlign() == TfrxHAlign::haRight)
        text = text.rightJustified(width, u' ', true);
      else if (memo->HAlign() == TfrxHAlign::haCenter)
        text = QString((width - text.size()) / 2, u' ') + text;
      Place(line++, column, text.left(width));
    }
  }

  void FinishPage(TfrxReportPage&, int) override {
    QString page;
    int next = 0;
    for (const auto& [number, text] : FLines) {
      for (; next < number; ++next) page += QStringLiteral("\r\n");
      QString trimmed = text;
      while (trimmed.endsWith(u' ')) trimmed.chop(1);
      page += trimmed + QStringLiteral("\r\n");
      next = number + 1;
    }
    page += u'\f';
    Write(page);
  }

  void Finish() override {
    if (!FOutput) return;
    // A failed export is released without being committed.
    if (!Failed()) FOutput->Commit();
    FOutput.reset();
  }

private:
  void Place(int line, int column, const QString& text) {
    QString& row = FLines[line];
    // Extends the row with blanks before replacing: "abc" at column 5 of "xy" gives "xy   abc".
    // Where objects overlap, the later one overwrites, its padding blanks included.
    if (row.size() < column + text.size()) row = row.leftJustified(column + text.size(), u' ');
    row.replace(column, text.size(), text);
  }

  void Write(const QString& text) {
    const QByteArray bytes = FEncoding == u"ANSI" ? UnicodeToAnsi(text) : text.toUtf8();
    if (FOutput->Device().write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write the file %1: %2")
                          .arg(FileName(), FOutput->Device().errorString()));
  }

  QString FEncoding = QStringLiteral("UTF-8");
  std::unique_ptr<ExportOutput> FOutput;
  // The character rows of the current page by line number; the map's order lets FinishPage walk
  // them from the top.
  std::map<int, QString> FLines;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxDotMatrixExport() {
  return std::make_unique<TfrxDotMatrixExport>();
}

}  // namespace zarvel
