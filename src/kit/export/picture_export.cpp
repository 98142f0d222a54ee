/*
 * Paints each exported page on its own image at the chosen resolution, then writes it at once
 * under a numbered name or keeps it until Finish, which stacks the kept pages into one picture.
 * The painter is active from StartPage to FinishPage, and ExportObject does nothing outside that
 * span. WriteImage, left to the derived class, encodes the finished image. Files go through
 * ExportOutput, whose Commit is reached only when WriteImage has not thrown.
 */
#include "kit/export/picture_export.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "kit/export/export_output.h"
#include "kit/export/object_painter.h"

#include <QFileInfo>

#include <cmath>

namespace zarvel {

PictureExport::PictureExport() {
  AddOption(QStringLiteral("Resolution"),
            QStringLiteral("dots per inch of the pictures (default 96)"), FResolution);
  AddOption(QStringLiteral("SeparateFiles"), QStringLiteral("one file per page, named name.N.ext"),
            FSeparateFiles);
}

bool PictureExport::Start() {
  if (FResolution < 10 || FResolution > 2400)
    throw Exception(QStringLiteral("Resolution %1 is out of range (10-2400)").arg(FResolution));
  if (FSeparateFiles && FileName().isEmpty())
    throw Exception(QStringLiteral("Separate picture files need a file name"));
  FPages.clear();
  return true;
}

void PictureExport::StartPage(TfrxReportPage& page, int /*index*/) {
  const double dotsPerMm = FResolution / 25.4;
  // An A4 page at 96 dpi is 794 x 1123 dots; the minimum of one dot keeps a tiny page from giving
  // a null image.
  const int width = std::max(1, static_cast<int>(std::lround(page.PaperWidth() * dotsPerMm)));
  const int height = std::max(1, static_cast<int>(std::lround(page.PaperHeight() * dotsPerMm)));
  if (!FSeparateFiles) {
    // Checked before painting, so a too long export fails before it has used much memory.
    qint64 total = height;
    // Summed in 64 bits, so the total cannot overflow. With the default limit of 65500 dots, 58
    // pages of 1123 dots fit (65134) and the 59th is refused.
    for (const QImage& kept : FPages) total += kept.height();
    if (total > MaxHeight())
      throw Exception(
          QStringLiteral("The pages do not fit into one picture (%1 dots high at most); "
                         "export them as separate files")
              .arg(MaxHeight()));
  }
  FImage = QImage(width, height, QImage::Format_RGB32);
  if (FImage.isNull())
    throw Exception(
        QStringLiteral("The page is too large for a picture at %1 dpi").arg(FResolution));
  const int dotsPerMeter = static_cast<int>(std::lround(FResolution / 0.0254));
  FImage.setDotsPerMeterX(dotsPerMeter);
  FImage.setDotsPerMeterY(dotsPerMeter);
  FImage.fill(Qt::white);
  FPainter.begin(&FImage);
  FPainter.setRenderHint(QPainter::Antialiasing, true);
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void PictureExport::ExportObject(TfrxComponent& obj) {
  if (!FPainter.isActive()) return;
  PaintExportedObject(FPainter, obj, FResolution / 96.0, false,
                      PreviewPages() ? PreviewPages()->Count() : 1);
}

void PictureExport::FinishPage(TfrxReportPage& /*page*/, int index) {
  if (!FPainter.isActive()) return;
  // The painter must let go of the image before it is moved away.
  FPainter.end();
  if (Failed()) return;
  WritePage(std::move(FImage), index);
  FImage = QImage();
}

void PictureExport::WritePage(QImage&& image, int index) {
  if (FSeparateFiles) {
    ExportOutput output(SeparateFileName(index));
    WriteImage(output.Device(), image);
    output.Commit();
    return;
  }
  FPages.push_back(std::move(image));
}

void PictureExport::Finish() {
  if (FPainter.isActive()) FPainter.end();
  if (!Failed() && !FSeparateFiles && !FPages.empty()) WriteCombined();
  FPages.clear();
}

void PictureExport::WriteCombined() {
  int width = 0;
  int height = 0;
  for (const QImage& page : FPages) {
    // The widest page sets the width; narrower ones stand at the left with white beside them.
    width = std::max(width, page.width());
    height += page.height();
  }
  QImage combined(width, height, QImage::Format_RGB32);
  if (combined.isNull()) throw Exception(QStringLiteral("Not enough memory for the picture"));
  combined.setDotsPerMeterX(FPages.front().dotsPerMeterX());
  combined.setDotsPerMeterY(FPages.front().dotsPerMeterY());
  combined.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is encoded.
    QPainter painter(&combined);
    int y = 0;
    for (QImage& page : FPages) {
      painter.drawImage(0, y, page);
      y += page.height();
      // Each page is freed once it is copied, so the pages are not all held until the file is
      // written.
      page = QImage();
    }
  }
  ExportOutput output(*this);
  WriteImage(output.Device(), combined);
  output.Commit();
}

QString PictureExport::SeparateFileName(int index) const {
  const QString name = FileName();
  const qsizetype slash = name.lastIndexOf(u'/');
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString number = QStringLiteral(".%1").arg(index + 1);
  // "out/a.gif" with index 0 gives "out/a.1.gif". A dot in a folder name does not count: "v1.2/a"
  // gets ".1" and the default extension at its end.
  if (dot > slash) return name.left(dot) + number + name.mid(dot);
  return name + number + DefaultExt();
}

}  // namespace zarvel
