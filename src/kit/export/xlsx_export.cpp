// Office Open XML workbooks: typed cells, merges, fonts, borders, fills, number formats, links and
// pictures, one sheet per group of pages.

#include "kit/export/grid_export_filter.h"
#include "kit/export/xlsx/workbook.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <vector>

namespace zarvel {

namespace {

class XlsxSink final : public grid::GridSink {
public:
  XlsxSink(xlsx::Workbook& book, bool pageBreaks, bool gridLines, bool pictures)
      : FBook(book), FPageBreaks(pageBreaks), FGridLines(gridLines), FPictures(pictures) {}

  void BeginSheet(int, std::span<const double> widths) override {
    FSheet = &FBook.BeginSheet(widths, FGridLines);
    FTallMerges.clear();
  }

  void BeginPage(int, int firstRow) override {
    if (FPageBreaks && firstRow > 0) FSheet->Break(firstRow);
  }

  // The row's cells go out in column order: those that start in it, and the columns of merged
  // areas they and the areas from rows above cover, as blanks with the area's format (so a frame
  // goes down to an area's last row).
  void Row(int row, double height, std::span<const grid::GridCell> cells) override {
    FSheet->BeginRow(row, height);
    FEntries.clear();
    std::erase_if(FTallMerges, [&](const TallMerge& m) {
      if (row <= m.lastRow)
        for (int c = m.col; c <= m.lastCol; ++c) FEntries.push_back({c, m.format, nullptr});
      return m.lastRow <= row;
    });
    for (const grid::GridCell& cell : cells) {
      const int format = FBook.Styles().CellFormat(*cell.object);
      const int lastCol = cell.col + cell.colSpan - 1;
      if (cell.rowSpan > 1 || cell.colSpan > 1)
        FSheet->Merge(row, cell.col, row + cell.rowSpan - 1, lastCol);
      if (cell.rowSpan > 1)
        FTallMerges.push_back({row + cell.rowSpan - 1, cell.col, lastCol, format});
      FEntries.push_back({cell.col, format, &cell});
      for (int c = cell.col + 1; c <= lastCol; ++c) FEntries.push_back({c, format, nullptr});
    }
    std::sort(FEntries.begin(), FEntries.end(),
              [](const Entry& a, const Entry& b) { return a.col < b.col; });
    for (const Entry& e : FEntries) {
      if (e.cell)
        WriteCell(row, *e.cell, e.format);
      else
        FSheet->Blank(e.col, e.format);
    }
  }

  void EndSheet() override { FBook.EndSheet(); }

private:
  // A merged area taller than one row, whose columns the rows below its first are padded in.
  struct TallMerge {
    int lastRow, col, lastCol, format;
  };
  struct Entry {
    int col, format;
    const grid::GridCell* cell;  // null: a blank inside a merged area
  };

  void WriteCell(int row, const grid::GridCell& cell, int format) {
    const grid::GridObject& o = *cell.object;
    const int c = cell.col;
    if (!o.picture.isEmpty() && FPictures) {
      InsertPicture(row, c, o);
      if (cell.rowSpan > 1 || cell.colSpan > 1) FSheet->Blank(c, format);
    } else if (o.kind != grid::CellKind::Text) {
      FSheet->Number(c, format, o.number);
    } else if (!o.url.isEmpty() && o.url.size() <= 255 && FSheet->Link(row, c, o.url)) {
      FSheet->Text(c, format, o.text.isEmpty() ? o.url : o.text);
    } else if (!o.text.isEmpty()) {
      FSheet->Text(c, format, o.text);
    } else {
      FSheet->Blank(c, format);
    }
  }

  void InsertPicture(int row, int col, const grid::GridObject& o) {
    // Only the picture's size is needed: read from its header, not decoded.
    QBuffer buffer;
    buffer.setData(o.picture);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer, "PNG").size();
    if (size.width() <= 0 || size.height() <= 0) return;
    FSheet->Picture(row, col, o.rect.size(), FBook.Media().Add(o.picture));
  }

  xlsx::Workbook& FBook;
  xlsx::SheetPart* FSheet = nullptr;
  bool FPageBreaks;
  bool FGridLines;
  bool FPictures;
  std::vector<TallMerge> FTallMerges;
  std::vector<Entry> FEntries;  // of the row being written, kept for its capacity
};

class TfrxXLSXExport final : public GridExportFilter {
public:
  TfrxXLSXExport() {
    AddOption(QStringLiteral("PagesPerSheet"),
              QStringLiteral("report pages per worksheet; 0 = all on one sheet (default)"),
              FPagesPerSheet);
    AddOption(QStringLiteral("PageBreaks"),
              QStringLiteral("page breaks between report pages (default on)"), FPageBreaks);
    AddOption(QStringLiteral("GridLines"), QStringLiteral("show the sheet's grid lines"),
              FGridLines);
    AddOption(QStringLiteral("Pictures"), QStringLiteral("export pictures (default on)"),
              FPictures);
    AddOption(QStringLiteral("Title"), QStringLiteral("document title"), FTitle);
    AddOption(QStringLiteral("Author"), QStringLiteral("document author"), FAuthor);
  }
  QString ClassName() const override { return QStringLiteral("TfrxXLSXExport"); }
  QString DefaultExt() const override { return QStringLiteral(".xlsx"); }
  QString Description() const override { return QStringLiteral("Книга Excel 2007 (XLSX)"); }

protected:
  bool ExportsPictures() const override { return FPictures; }
  grid::SheetRules Rules() const override { return {FPagesPerSheet, 1048576}; }

  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    xlsx::Workbook book(QStringLiteral("Лист"));
    XlsxSink sink(book, FPageBreaks, FGridLines, FPictures);
    grid.Finish(sink);
    book.Write(device, FTitle, FAuthor);
  }

private:
  int FPagesPerSheet = 0;
  bool FPageBreaks = true;
  bool FGridLines = false;
  bool FPictures = true;
  QString FTitle;
  QString FAuthor;
};

}  // namespace

// The filter class is local to this source, so callers create it here and own it through the base
// type.
std::unique_ptr<TfrxCustomExportFilter> NewTfrxXLSXExport() {
  return std::make_unique<TfrxXLSXExport>();
}

}  // namespace zarvel
