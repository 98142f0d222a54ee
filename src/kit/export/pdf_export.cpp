// The PDF export: pages at their own paper size, texts as real text in embedded subset fonts,
// frames, lines and shapes as vectors, pictures kept lossless unless JPEG is chosen. Outline
// bookmarks, links, the remaining document information, print scaling, protection and the subset
// tags of the embedded fonts are added to the painted file afterwards (pdf_document_extras).

#include "base/exception.h"
#include "fp3/export_filter.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "kit/export/export_output.h"
#include "kit/export/object_painter.h"
#include "kit/export/pdf_document_extras.h"
#include "kit/export/pdf_page_map.h"
#include "xml/xml_item.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <memory>
#include <optional>

namespace zarvel {

namespace {

// Pages are painted in device units of 1/1200 inch, report pixels being 1/96 inch.
constexpr int kDeviceDpi = 1200;
constexpr double kPointsPerPixel = 72.0 / 96.0;
// This is 96 pixels per 25.4 mm; a 10 mm top margin becomes 37.8 pixels.
constexpr double kPixelsPerMm = 3.77953;

class TfrxPDFExport final : public TfrxCustomExportFilter {
public:
  TfrxPDFExport() {
    AddOption(QStringLiteral("Background"),
              QStringLiteral("page colours, frames and background pictures"), FBackground);
    AddOption(QStringLiteral("JpegPictures"),
              QStringLiteral("store pictures as JPEG (smaller, lossy)"), FJpegPictures);
    AddOption(QStringLiteral("Outline"), QStringLiteral("the report's outline as bookmarks"),
              FOutline);
    AddOption(QStringLiteral("PrintScaling"),
              QStringLiteral("let viewers fit pages to the paper when printing"), FPrintScaling);
    AddOption(QStringLiteral("PdfA"), QStringLiteral("write PDF/A-1b (no passwords then)"), FPdfA);
    AddOption(QStringLiteral("Title"),
              QStringLiteral("document title (default: the report's name)"), FTitle);
    AddOption(QStringLiteral("Author"),
              QStringLiteral("document author (default: the report's author)"), FAuthor);
    AddOption(QStringLiteral("Subject"), QStringLiteral("document subject"), FSubject);
    AddOption(QStringLiteral("Keywords"), QStringLiteral("document keywords"), FKeywords);
    AddOption(QStringLiteral("UserPassword"), QStringLiteral("password needed to open the file"),
              FUserPassword);
    AddOption(QStringLiteral("OwnerPassword"),
              QStringLiteral("password needed to change permissions"), FOwnerPassword);
    AddOption(QStringLiteral("AllowPrint"), QStringLiteral("protected files may be printed"),
              FAllowPrint);
    AddOption(QStringLiteral("AllowModify"), QStringLiteral("protected files may be changed"),
              FAllowModify);
    AddOption(QStringLiteral("AllowCopy"), QStringLiteral("text of protected files may be copied"),
              FAllowCopy);
    AddOption(QStringLiteral("AllowAnnotate"), QStringLiteral("protected files may be annotated"),
              FAllowAnnotate);
  }

  QString ClassName() const override { return QStringLiteral("TfrxPDFExport"); }
  QString DefaultExt() const override { return QStringLiteral(".pdf"); }
  QString Description() const override { return QStringLiteral("Документ PDF"); }

  bool Start() override {
    const bool protect = !FUserPassword.isEmpty() || !FOwnerPassword.isEmpty();
    if (FPdfA && protect)
      throw Exception(QStringLiteral("A PDF/A file cannot be protected with passwords"));
    FTemp = std::make_unique<QTemporaryFile>();
    if (!FTemp->open())
      throw Exception(
          QStringLiteral("Cannot create a temporary file: %1").arg(FTemp->errorString()));
    FWriter = std::make_unique<QPdfWriter>(FTemp.get());
    FWriter->setResolution(kDeviceDpi);
    FWriter->setCreator(QStringLiteral("Zarvel"));
    FWriter->setTitle(FTitle.isEmpty() && Report() ? Report()->ReportOptions().Name : FTitle);
    if (FPdfA) FWriter->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    FPainter = std::make_unique<QPainter>();
    FPages.Clear();
    FLinks = {};
    return true;
  }

  void StartPage(TfrxReportPage& page, int index) override {
    SetPageLayout(page.PaperWidth(), page.PaperHeight());
    if (!FPainter->isActive()) {
      if (!FPainter->begin(FWriter.get()))
        throw Exception(QStringLiteral("Cannot start the PDF file"));
    } else if (!FWriter->newPage()) {
      throw Exception(QStringLiteral("Cannot add a page to the PDF file"));
    }
    FPainter->resetTransform();
    FPainter->setRenderHint(QPainter::LosslessImageRendering, !FJpegPictures);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPages.Add(index, page.TopMargin() * kPixelsPerMm);
  }

  void ExportObject(TfrxComponent& obj) override {
    if (!FBackground && obj.Name() == u"_pagebackground") return;
    const int total = PreviewPages() ? PreviewPages()->Count() : 1;
    const QString url = PaintExportedObject(*FPainter, obj, kDeviceDpi / 96.0, true, total);
    if (!url.isEmpty()) {
      const QRectF rect = PaperRect(obj);
      // The URL waits in Uri until the jumps' targets are known (see ResolveJump).
      FLinks.Add({FPages.Count() - 1,
                  QRectF(rect.topLeft() * kPointsPerPixel, rect.size() * kPointsPerPixel), url});
    }
  }

  void Finish() override {
    if (!FWriter) return;
    if (Failed()) {
      if (FPainter->isActive()) FPainter->end();
      FPainter.reset();
      FWriter.reset();
      FTemp.reset();
      return;
    }
    // A file without pages is no valid PDF: an export that selected none gets one empty page.
    if (!FPainter->isActive()) {
      SetPageLayout(210, 297);
      FPainter->begin(FWriter.get());
    }
    FPainter->end();
    FPainter.reset();
    FWriter.reset();
    std::unique_ptr<QTemporaryFile> painted = std::move(FTemp);
    painted->flush();

    ExportOutput output(*this);
    AddPdfExtras(painted->fileName(), TakeExtras(), output.Device());
    output.Commit();
  }

private:
  void SetPageLayout(double widthMm, double heightMm) {
    // QPageSize describes the sheet upright and the orientation turns it, so a 297 x 210 mm page
    // is passed as 210 x 297 plus Landscape. ExactMatch keeps unusual sizes from snapping to a
    // near standard one, and zero margins put the origin at the paper's corner.
    const bool landscape = widthMm > heightMm;
    const QSizeF portrait = landscape ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    FWriter->setPageLayout(QPageLayout(
        size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  }

  // The output page of a report page, or nothing when that page was not exported.
  std::optional<int> OutputPage(int reportPage) const { return FPages.OutputPage(reportPage); }
  // A top in page pixels from the printable area of an output page, in points from its edge.
  double TopPoints(int outputPage, double topPixels) const {
    return (FPages.Top(outputPage) + topPixels) * kPointsPerPixel;
  }

  // Makes a link whose URL is a jump ("@page", "#anchor") lead to its page of the file, or lead
  // nowhere (no Uri, no TargetPage) when that page is not in it. Other URLs stay the link's Uri.
  void ResolveJump(PdfExtras::Link& link) const {
    const QString url = link.Uri;
    std::optional<int> target;
    double top = 0;
    if (url.startsWith(u'@')) {
      bool ok = false;
      const int number = url.mid(1).trimmed().toInt(&ok);
      target = ok ? OutputPage(number - 1) : std::nullopt;
    } else if (url.startsWith(u'#')) {
      TfrxXMLItem* anchor = PreviewPages() ? PreviewPages()->FindAnchor(url.mid(1)) : nullptr;
      target = anchor ? OutputPage(anchor->GetProp(QStringLiteral("page")).toInt()) : std::nullopt;
      if (target) top = TopPoints(*target, anchor->GetProp(QStringLiteral("top")).toDouble());
    } else {
      return;
    }
    link.Uri.clear();
    if (!target) return;
    link.TargetPage = *target;
    link.TargetTop = top;
  }

  // Adds the items of the outline `level`, `depth` levels below the top, with their descendants;
  // items of pages not written are left out with theirs.
  void CollectOutline(TfrxXMLItem& level, int depth, PdfSpool<PdfExtras::OutlineItem>& out) const {
    for (int i = 0; i < level.Count(); ++i) {
      TfrxXMLItem& item = *level.GetItems(i);
      const std::optional<int> page = OutputPage(item.GetProp(QStringLiteral("page")).toInt());
      if (!page) continue;
      out.Add({item.GetProp(QStringLiteral("text")), *page,
               TopPoints(*page, item.GetProp(QStringLiteral("top")).toDouble()), depth});
      CollectOutline(item, depth + 1, out);
    }
  }

  // The extras of the pages written; the links go into them with their jumps resolved.
  PdfExtras TakeExtras() {
    PdfExtras extras;
    if (FOutline && PreviewPages()) {
      if (TfrxXMLItem* root = PreviewPages()->FindSection(QStringLiteral("outline")))
        CollectOutline(*root, 0, extras.Outline);
    }
    FLinks.ForEach([&](const PdfExtras::Link& gathered) {
      PdfExtras::Link link = gathered;
      ResolveJump(link);
      if (!link.Uri.isEmpty() || link.TargetPage >= 0) extras.Links.Add(link);
    });
    FLinks = {};
    extras.Author = FAuthor.isEmpty() && Report() ? Report()->ReportOptions().Author : FAuthor;
    extras.Subject = FSubject;
    extras.Keywords = FKeywords;
    extras.NoPrintScaling = !FPrintScaling;
    extras.PdfA = FPdfA;
    extras.Protect = !FUserPassword.isEmpty() || !FOwnerPassword.isEmpty();
    extras.Permissions = {FUserPassword, FOwnerPassword, FAllowPrint,
                          FAllowModify,  FAllowCopy,     FAllowAnnotate};
    return extras;
  }

  bool FBackground = true;
  bool FJpegPictures = false;
  bool FOutline = true;
  bool FPrintScaling = true;
  bool FPdfA = false;
  QString FTitle, FAuthor, FSubject, FKeywords;
  QString FUserPassword, FOwnerPassword;
  bool FAllowPrint = true;
  bool FAllowModify = true;
  bool FAllowCopy = true;
  bool FAllowAnnotate = true;

  std::unique_ptr<QTemporaryFile> FTemp;
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FPainter;
  PdfPageMap FPages;
  PdfSpool<PdfExtras::Link> FLinks;  // as painted, their jumps not resolved yet
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxPDFExport() {
  return std::make_unique<TfrxPDFExport>();
}

}  // namespace zarvel
