// JPEG pictures of the pages.

#include "base/exception.h"
#include "kit/export/picture_export.h"

#include <QImageWriter>

namespace zarvel {

namespace {

// Adds only the quality setting and the encoding step; the rest of the export comes from
// PictureExport.
class TfrxJPEGExport final : public PictureExport {
public:
  TfrxJPEGExport() {
    AddOption(QStringLiteral("JPEGQuality"), QStringLiteral("JPEG quality 1-100 (default 90)"),
              FQuality);
  }
  QString ClassName() const override { return QStringLiteral("TfrxJPEGExport"); }
  QString DefaultExt() const override { return QStringLiteral(".jpg"); }
  QString Description() const override { return QStringLiteral("Рисунок JPEG"); }

  bool Start() override {
    // Checked before the base class starts, so a bad value such as 0 or 101 raises without
    // beginning the export.
    if (FQuality < 1 || FQuality > 100)
      throw Exception(QStringLiteral("JPEG quality %1 is out of range (1-100)").arg(FQuality));
    return PictureExport::Start();
  }

protected:
  void WriteImage(QIODevice& device, const QImage& image) override {
    // The format is named explicitly because the writer gets a bare device, with no file extension
    // from which to choose one.
    QImageWriter writer(&device, "jpeg");
    writer.setQuality(FQuality);
    if (!writer.write(image))
      throw Exception(QStringLiteral("Cannot write the picture: %1").arg(writer.errorString()));
  }

private:
  int FQuality = 90;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxJPEGExport() {
  return std::make_unique<TfrxJPEGExport>();
}

}  // namespace zarvel
