#pragma once

#include "fp3/export_filter.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

class QIODevice;

namespace zarvel {

// What the picture exports (BMP, JPEG, TIFF, GIF) share: each exported page is painted on an
// image at the chosen resolution. With SeparateFiles page N (1-based) goes to "name.N.ext";
// without it the pages go into one file, one under another (formats with pages of their own,
// TIFF, override WritePage to keep one page each).
class PictureExport : public TfrxCustomExportFilter {
public:
  PictureExport();

  bool Start() override;
  void StartPage(TfrxReportPage& page, int index) override;
  void ExportObject(TfrxComponent& obj) override;
  void FinishPage(TfrxReportPage& page, int index) override;
  void Finish() override;

  int Resolution() const { return FResolution; }

protected:
  // Writes one picture in the format to an open device; raises Exception on failure.
  virtual void WriteImage(QIODevice& device, const QImage& image) = 0;
  // The tallest picture the format can hold (pages one under another must fit).
  virtual int MaxHeight() const { return 65500; }
  // A painted page; the default keeps it for the combined file or writes its separate file.
  virtual void WritePage(QImage&& image, int index);
  // The combined file is written; the default puts the kept pages one under another.
  virtual void WriteCombined();
  // "name.N.ext" for page index `index` (0-based) of the file name.
  QString SeparateFileName(int index) const;
  bool SeparateFiles() const { return FSeparateFiles; }

private:
  int FResolution = 96;
  bool FSeparateFiles = false;
  QImage FImage;
  QPainter FPainter;
  std::vector<QImage> FPages;
};

}  // namespace zarvel
