// OpenDocument spreadsheets: the grid's typed cells, styles and merges in an ODF package.

#include "base/exception.h"
#include "kit/export/grid_export_filter.h"
#include "kit/export/odf_tables.h"

#include <QFile>
#include <QTemporaryDir>

namespace zarvel {

namespace {

// Runs the grid twice: once to gather styles, once to write tables. The second pass looks names up
// in a const OdfStyles, so every style has to be collected before it begins.
class TfrxODSExport final : public GridExportFilter {
public:
  TfrxODSExport() {
    AddOption(QStringLiteral("PageBreaks"),
              QStringLiteral("page breaks between report pages (default on)"), FPageBreaks);
    AddOption(QStringLiteral("PagesPerSheet"),
              QStringLiteral("report pages per sheet; 0 = all on one sheet (default)"),
              FPagesPerSheet);
  }
  QString ClassName() const override { return QStringLiteral("TfrxODSExport"); }
  QString DefaultExt() const override { return QStringLiteral(".ods"); }
  QString Description() const override { return QStringLiteral("Таблица OpenDocument (ODS)"); }

protected:
  // Built anew on each call, so it carries the current PagesPerSheet value; 0 keeps all report
  // pages on one sheet.
  grid::SheetRules Rules() const override { return {FPagesPerSheet, 1048576}; }

  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    OdfStyles styles(false);
    // This pass has to come first because the automatic styles stand ahead of the body in
    // content.xml, while the cells that need them come later.
    grid.Finish(styles);
    // Must live until WriteOdfPackage returns: the parts are passed as paths, and the destructor
    // deletes the folder with its files.
    QTemporaryDir dir;
    QFile content(dir.filePath(QStringLiteral("content.xml")));
    if (!dir.isValid() || !content.open(QIODevice::WriteOnly))
      throw Exception(QStringLiteral("Cannot create a temporary file for the document"));
    OdfTableWriter writer(content, styles, false, FPageBreaks);
    writer.Write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>\n")
            .arg(QLatin1String(kOdfNamespaces)) +
        styles.AutomaticStyles() + QStringLiteral("<office:body><office:spreadsheet>\n"));
    // An unchanged position after the second pass means the grid produced no table, and one empty
    // table is then written so the spreadsheet still has a sheet.
    const qint64 before = content.pos();
    grid.Finish(writer);
    if (content.pos() == before)
      writer.Write(QStringLiteral("<table:table table:name=\"Лист1\"/>\n"));
    writer.Write(QStringLiteral("</office:spreadsheet></office:body></office:document-content>\n"));
    // Closing flushes buffered bytes, which the package writer needs because it gets the file by
    // path.
    content.close();
    WriteOdfPackage(
        device, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
        {{QStringLiteral("content.xml"), content.fileName(), QStringLiteral("text/xml")}});
  }

private:
  bool FPageBreaks = true;
  int FPagesPerSheet = 0;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxODSExport() {
  return std::make_unique<TfrxODSExport>();
}

}  // namespace zarvel
