#pragma once

#include "kit/export/grid/paged_grid.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class QIODevice;

namespace zarvel {

// What the OpenDocument spreadsheet and text exports share: the automatic styles of grid cells,
// rows and columns, the tables themselves, and the package around them.

// Collects the styles the cells, rows and columns of a grid need (first pass) and writes them as
// automatic styles. Texts of a text document keep their look in paragraph styles, those of a
// spreadsheet in the cell style.
class OdfStyles final : public grid::GridSink {
public:
  explicit OdfStyles(bool textDocument) : FTextDocument(textDocument) {}

  void BeginSheet(int sheet, std::span<const double> widths) override;
  void BeginPage(int page, int firstRow) override;
  void Row(int row, double height, std::span<const grid::GridCell> cells) override;

  QString CellStyle(const grid::GridObject& object) const;
  QString ParagraphStyle(const grid::GridObject& object) const;
  QString RowStyle(double height, bool pageBreak) const;
  QString ColumnStyle(double width) const;
  // <office:automatic-styles> with everything collected.
  QString AutomaticStyles() const;

private:
  QString Name(QHash<QString, QString>& table, const QString& prefix, const QString& xml);

  bool FTextDocument;
  bool FBreakNext = false;
  QHash<QString, QString> FCells, FParagraphs, FRows, FColumns, FNumbers;
  std::vector<QString> FXml;  // style elements in order of first use
};

// Writes the tables of the grid: a spreadsheet gets a table per sheet with page breaks before the
// rows that start pages; a text document gets a table per page, each on a new page.
class OdfTableWriter final : public grid::GridSink {
public:
  OdfTableWriter(QIODevice& device, const OdfStyles& styles, bool textDocument, bool pageBreaks);

  void BeginSheet(int sheet, std::span<const double> widths) override;
  void BeginPage(int page, int firstRow) override;
  void Row(int row, double height, std::span<const grid::GridCell> cells) override;
  void EndSheet() override;
  void Write(const QString& text);

private:
  void OpenTable();
  void CloseTable();

  QIODevice& FDevice;
  const OdfStyles& FStyles;
  bool FTextDocument;
  bool FPageBreaks;
  std::vector<double> FWidths;
  std::vector<int> FCoveredUntil;  // per column: last row a merged cell above covers
  int FSheet = 0;
  int FTables = 0;
  bool FTableOpen = false;
  bool FBreakNext = false;
};

// Writes an OpenDocument package to the device: "mimetype" first and stored, the parts given
// (file paths, so large parts never sit in memory) and the manifest.
struct OdfPart {
  QString name;       // "content.xml"
  QString filePath;   // the part's bytes
  QString mediaType;  // "text/xml"
};
void WriteOdfPackage(QIODevice& device, const QString& mimeType, const std::vector<OdfPart>& parts);

// The namespaces every part declares on its root element.
extern const char* const kOdfNamespaces;

}  // namespace zarvel
