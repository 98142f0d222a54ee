// TIFF pictures of the pages: one file with a page (directory) per exported page, in colour or
// black and white (CCITT group 4), written page by page so memory stays flat for any length.

#include "base/exception.h"
#include "kit/export/export_output.h"
#include "kit/export/picture_export.h"

#include <QTemporaryFile>

#include <tiffio.h>

#include <cmath>
#include <vector>

namespace zarvel {

namespace {

// Writes page images through libtiff into a temporary file and copies the finished file to the
// export output, since libtiff is given a path here and the output is a device. For a single file,
// Start opens the TIFF, WritePage adds a directory to it and Finish closes and copies it. For
// separate files, WritePage goes through the whole cycle for its one page. The TIFF has to be
// closed before the copy, because closing writes out what libtiff still holds.
class TiffFile {
public:
  explicit TiffFile(const QString& path) : FTiff(TIFFOpen(path.toLocal8Bit().constData(), "w")) {
    if (!FTiff) throw Exception(QStringLiteral("Cannot create the TIFF file %1").arg(path));
  }
  ~TiffFile() { Close(); }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  // Clearing the handle makes a second call harmless, so the destructor can follow an explicit
  // Close.
  void Close() {
    if (FTiff) TIFFClose(FTiff);
    FTiff = nullptr;
  }

  // Tags come first, then the rows from top to bottom, then the directory that ends the page. Rows
  // are read as QRgb, so the image must have 32 bits per pixel.
  void WritePage(const QImage& image, bool monochrome, int pageNumber, int pageCount) {
    const int width = image.width();
    const int height = image.height();
    TIFFSetField(FTiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(FTiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(FTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(FTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Dots per metre become whole dots per inch: 11811 * 0.0254 = 299.9994, stored as 300.
    const float dpi = static_cast<float>(std::lround(image.dotsPerMeterX() * 0.0254));
    TIFFSetField(FTiff, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(FTiff, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(FTiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    if (pageCount > 0)
      TIFFSetField(FTiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pageNumber),
                   static_cast<uint16_t>(pageCount));
    TIFFSetField(FTiff, TIFFTAG_SOFTWARE, "Zarvel");
    std::vector<unsigned char> row;
    if (monochrome) {
      TIFFSetField(FTiff, TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(FTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
      // A zero bit is white here, so a cleared row is blank and only dark pixels need setting.
      TIFFSetField(FTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(FTiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      TIFFSetField(FTiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
      // Rounded up to whole bytes: 10 pixels take 2 bytes.
      row.resize(static_cast<std::size_t>((width + 7) / 8));
    } else {
      TIFFSetField(FTiff, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(FTiff, TIFFTAG_SAMPLESPERPIXEL, 3);
      TIFFSetField(FTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(FTiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
      // The predictor tag belongs to the compression codec, so it can be set only after the
      // compression.
      TIFFSetField(FTiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
      // The default strip height depends on the bytes per row, so the width, bits and samples must
      // be set before this call.
      TIFFSetField(FTiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(FTiff, 0));
      row.resize(static_cast<std::size_t>(width) * 3);
    }
    for (int y = 0; y < height; ++y) {
      const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      if (monochrome) {
        // The buffer is reused and bits are only added to it, so black pixels of the previous row
        // would remain without this.
        std::fill(row.begin(), row.end(), 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        for (int x = 0; x < width; ++x)
          if (qGray(pixels[x]) < 128)
            row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
      } else {
        for (int x = 0; x < width; ++x) {
          row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(qRed(pixels[x]));
          row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
          row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
        }
      }
      if (TIFFWriteScanline(FTiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
        throw Exception(QStringLiteral("Cannot write the TIFF picture"));
    }
    if (!TIFFWriteDirectory(FTiff))
      throw Exception(QStringLiteral("Cannot write the TIFF picture"));
  }

private:
  TIFF* FTiff;
};

// Copies a finished temporary file to the filter's output.
void CopyTo(QTemporaryFile& source, ExportOutput& output) {
  QFile file(source.fileName());
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read %1").arg(source.fileName()));
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(1 << 20);
    if (output.Device().write(chunk) != chunk.size())
      throw Exception(
          QStringLiteral("Cannot write the picture: %1").arg(output.Device().errorString()));
  }
  // Reached only after the last block is written; an exception above leaves the output
  // uncommitted.
  output.Commit();
}

class TfrxTIFFExport final : public PictureExport {
public:
  TfrxTIFFExport() {
    AddOption(QStringLiteral("Monochrome"), QStringLiteral("black and white pages (CCITT group 4)"),
              FMonochrome);
  }
  QString ClassName() const override { return QStringLiteral("TfrxTIFFExport"); }
  QString DefaultExt() const override { return QStringLiteral(".tif"); }
  QString Description() const override { return QStringLiteral("Рисунок TIFF"); }

  bool Start() override {
    if (!PictureExport::Start()) return false;
    if (!SeparateFiles()) OpenTemp(FTemp, FTiff);
    return true;
  }

  void Finish() override {
    PictureExport::Finish();
    if (!FTiff) return;
    // The temporary file must still exist for the copy below, so FTemp is released last.
    FTiff->Close();
    FTiff.reset();
    if (!Failed()) {
      ExportOutput output(*this);
      CopyTo(*FTemp, output);
    }
    FTemp.reset();
  }

protected:
  void WriteImage(QIODevice&, const QImage&) override {}  // pages are written by WritePage

  void WritePage(QImage&& image, int index) override {
    if (FTiff) {
      // A page count of 0 leaves the page number tag out.
      FTiff->WritePage(image, FMonochrome, 0, 0);
      return;
    }
    std::unique_ptr<QTemporaryFile> temp;
    std::unique_ptr<TiffFile> tiff;
    OpenTemp(temp, tiff);
    tiff->WritePage(image, FMonochrome, 0, 1);
    tiff->Close();
    ExportOutput output(SeparateFileName(index));
    CopyTo(*temp, output);
  }

private:
  // Opening creates the file under a unique name, and closing it lets libtiff open it by path. The
  // file is deleted with its QTemporaryFile object, so temp must outlive tiff.
  static void OpenTemp(std::unique_ptr<QTemporaryFile>& temp, std::unique_ptr<TiffFile>& tiff) {
    temp = std::make_unique<QTemporaryFile>();
    if (!temp->open())
      throw Exception(
          QStringLiteral("Cannot create a temporary file: %1").arg(temp->errorString()));
    temp->close();
    tiff = std::make_unique<TiffFile>(temp->fileName());
  }

  bool FMonochrome = false;
  // Declared before FTiff so that it is destroyed after it: the TIFF is closed before its file is
  // removed.
  std::unique_ptr<QTemporaryFile> FTemp;
  std::unique_ptr<TiffFile> FTiff;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxTIFFExport() {
  return std::make_unique<TfrxTIFFExport>();
}

}  // namespace zarvel
