// OpenDocument text: every report page as a table laid out like the page, each on a new page of
// the document with the report's paper size and margins.

#include "base/exception.h"
#include "kit/export/grid_export_filter.h"
#include "kit/export/odf_tables.h"

#include <QFile>
#include <QTemporaryDir>

namespace zarvel {

namespace {

// Offers no options of its own: one page per sheet and page breaks are fixed. Unlike the
// spreadsheet export it fills two parts, since paper size and margins belong in styles.xml rather
// than beside the tables in content.xml.
class TfrxODTExport final : public GridExportFilter {
public:
  QString ClassName() const override { return QStringLiteral("TfrxODTExport"); }
  QString DefaultExt() const override { return QStringLiteral(".odt"); }
  QString Description() const override { return QStringLiteral("Текст OpenDocument (ODT)"); }

protected:
  // One sheet per page: each page keeps only the columns it needs.
  grid::SheetRules Rules() const override { return {1, 1048576}; }

  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    // With true, text looks go into paragraph styles. The writer below gets the same flag, so that
    // it asks for the kinds of style collected here.
    OdfStyles styles(true);
    grid.Finish(styles);
    QTemporaryDir dir;
    QFile content(dir.filePath(QStringLiteral("content.xml")));
    QFile pageStyles(dir.filePath(QStringLiteral("styles.xml")));
    if (!dir.isValid() || !content.open(QIODevice::WriteOnly) ||
        !pageStyles.open(QIODevice::WriteOnly))
      throw Exception(QStringLiteral("Cannot create a temporary file for the document"));
    const QSizeF paper = PaperSize();
    // Four values in the order left, top, right, bottom, as the markers %5 to %8 below use them.
    const double* m = Margins();
    // Each arg() call fills the lowest marker left, so the calls must keep the order of the
    // numbers. Doubles are written with a decimal point whatever the system locale, as XML lengths
    // require. Paper of 297 by 210 becomes landscape; 210 by 297, and also square paper, becomes
    // portrait.
    const QByteArray page =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>\n"
            "<office:automatic-styles><style:page-layout "
            "style:name=\"Paper\"><style:page-layout-properties "
            "fo:page-width=\"%2mm\" fo:page-height=\"%3mm\" style:print-orientation=\"%4\" "
            "fo:margin-left=\"%5mm\" "
            "fo:margin-top=\"%6mm\" fo:margin-right=\"%7mm\" "
            "fo:margin-bottom=\"%8mm\"/></style:page-layout>"
            "</office:automatic-styles>\n<office:master-styles><style:master-page "
            "style:name=\"Standard\" "
            "style:page-layout-name=\"Paper\"/></office:master-styles>\n</"
            "office:document-styles>\n")
            .arg(QLatin1String(kOdfNamespaces))
            .arg(paper.width())
            .arg(paper.height())
            .arg(paper.width() > paper.height() ? QStringLiteral("landscape")
                                                : QStringLiteral("portrait"))
            .arg(m[0])
            .arg(m[1])
            .arg(m[2])
            .arg(m[3])
            .toUtf8();
    // Compares byte counts, as write() may return -1 or a short count instead of throwing.
    if (pageStyles.write(page) != page.size())
      throw Exception(QStringLiteral("Cannot write the document's styles"));
    // Flushes the part to disk before it is packed by path further down.
    pageStyles.close();
    OdfTableWriter writer(content, styles, true, true);
    writer.Write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>\n")
            .arg(QLatin1String(kOdfNamespaces)) +
        styles.AutomaticStyles() + QStringLiteral("<office:body><office:text>\n"));
    // Second pass over the same grid, now that the style names are settled and the opening tags
    // are written.
    grid.Finish(writer);
    // The empty paragraph follows the last table and also gives the body some content when the
    // grid has no tables.
    writer.Write(
        QStringLiteral("<text:p/>\n</office:text></office:body></office:document-content>\n"));
    content.close();
    WriteOdfPackage(
        device, QStringLiteral("application/vnd.oasis.opendocument.text"),
        {{QStringLiteral("content.xml"), content.fileName(), QStringLiteral("text/xml")},
         {QStringLiteral("styles.xml"), pageStyles.fileName(), QStringLiteral("text/xml")}});
  }
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxODTExport() {
  return std::make_unique<TfrxODTExport>();
}

}  // namespace zarvel
