// Windows bitmap pictures of the pages.

#include "base/exception.h"
#include "kit/export/picture_export.h"

#include <QImageWriter>

namespace zarvel {

namespace {

class TfrxBMPExport final : public PictureExport {
public:
  QString ClassName() const override { return QStringLiteral("TfrxBMPExport"); }
  QString DefaultExt() const override { return QStringLiteral(".bmp"); }
  QString Description() const override { return QStringLiteral("Рисунок BMP"); }

protected:
  // BMP heights are signed 32-bit, but a picture beyond this is no longer usable anywhere.
  int MaxHeight() const override { return 100000; }
  void WriteImage(QIODevice& device, const QImage& image) override {
    QImageWriter writer(&device, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
      throw Exception(QStringLiteral("Cannot write the picture: %1").arg(writer.errorString()));
  }
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxBMPExport() {
  return std::make_unique<TfrxBMPExport>();
}

}  // namespace zarvel
