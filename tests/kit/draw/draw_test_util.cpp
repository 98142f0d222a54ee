/*
 * Loads prepared reports, draws their pages into images and judges those images against stored
 * reference pictures. A test gets a LoadedReport from a file or from bytes, hands its pages to
 * RenderPage, and passes the image to MatchReference, whose verdict rests on DifferingShare.
 * InkBounds serves tests that ask where something was drawn rather than how it looks.
 */
#include "draw_test_util.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include <cstdlib>

namespace {

// Every drawing test uses the project's font configuration, set before the test program's
// application loads its first font, so pictures are the same on every machine.
const bool kProjectFonts = [] {
  // The last argument replaces a value already in the environment, so a developer's own font setup
  // cannot change the pictures.
  setenv("FONTCONFIG_FILE", ZARVEL_SOURCE_DIR "/resources/fonts/fonts.conf", 1);
  return true;
}();

}  // namespace

namespace zarvel::test {

QString DrawFixture(const QString& name) { return QStringLiteral(ZARVEL_FIXTURES "/draw/") + name; }

LoadedReport LoadPrepared(const QString& fileName) {
  LoadedReport loaded;
  loaded.Report = std::make_unique<TfrxReport>();
  // The pages are built on a reference to the report, so the report comes first. LoadedReport
  // declares Report before Pages, which destroys the pages before the report.
  loaded.Pages = std::make_unique<TfrxPreviewPages>(*loaded.Report);
  loaded.Pages->LoadFromFile(fileName, true);
  return loaded;
}

LoadedReport LoadPreparedBytes(const QByteArray& bytes) {
  LoadedReport loaded;
  loaded.Report = std::make_unique<TfrxReport>();
  loaded.Pages = std::make_unique<TfrxPreviewPages>(*loaded.Report);
  // QBuffer needs a non-const array; the copy is declared before the buffer and so outlives it.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  loaded.Pages->LoadFromStream(buffer);
  return loaded;
}

QImage RenderPage(TfrxPreviewPages& pages, int index, int dpi, const DrawPageOptions& base) {
  const QPoint size = pages.GetPageSize(index);
  const double scale = dpi / 96.0;
  // Rounds up so that a partly covered last pixel is kept: a page 378 pixels wide at 300 dpi gives
  // 378 * 3.125 = 1181.25, so 1182.
  QImage image(int(std::ceil(size.x() * scale)), int(std::ceil(size.y() * scale)),
               QImage::Format_RGB32);
  // A new QImage holds uninitialized memory.
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPageOptions options = base;
  // The scale always follows `dpi`; the other settings of `base` are kept.
  options.ScaleX = options.ScaleY = scale;
  DrawPage(pages, index, painter, options);
  return image;
}

double DifferingShare(const QImage& actual, const QImage& expected, int channelTolerance) {
  // Pictures of different sizes count as wholly different, which also keeps the loops below inside
  // both images.
  if (actual.size() != expected.size()) return 1;
  const QImage a = actual.convertToFormat(QImage::Format_RGB32);
  const QImage e = expected.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* le = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (std::abs(qRed(la[x]) - qRed(le[x])) > channelTolerance ||
          std::abs(qGreen(la[x]) - qGreen(le[x])) > channelTolerance ||
          std::abs(qBlue(la[x]) - qBlue(le[x])) > channelTolerance)
        ++differing;
    }
  }
  return double(differing) / (double(a.width()) * a.height());
}

QString MatchReference(const QImage& actual, const QString& name) {
  const QString path = DrawFixture(QStringLiteral("reference/") + name);
  // Update mode returns before any comparison, so a test then fails here only when the file cannot
  // be written.
  if (qEnvironmentVariable("ZARVEL_UPDATE_REFERENCES") == u"1") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return actual.save(path, "PNG") ? QString() : QStringLiteral("cannot write ") + path;
  }
  const QImage expected(path);
  if (expected.isNull()) return QStringLiteral("no reference picture ") + path;
  const double share = DifferingShare(actual, expected, kChannelTolerance);
  if (share <= kAllowedShare) return {};
  // Keep what was drawn and where it differs, for a person to look at.
  const QString out = QStringLiteral(ZARVEL_BIN_DIR "/draw-failures/");
  QDir().mkpath(out);
  actual.save(out + name, "PNG");
  if (actual.size() == expected.size()) {
    // The map marks every unequal pixel red, even within the tolerance, so it can show more than
    // the share counts.
    QImage diff = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < diff.height(); ++y)
      for (int x = 0; x < diff.width(); ++x)
        diff.setPixel(x, y,
                      diff.pixel(x, y) == e.pixel(x, y) ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
    diff.save(out + QStringLiteral("diff-") + name, "PNG");
  }
  return QStringLiteral(
             "%1: %2% of the pixels differ (%3% allowed), or the size (%4x%5, expected %6x%7); see "
             "%8")
      .arg(name)
      .arg(share * 100, 0, 'f', 2)
      .arg(kAllowedShare * 100)
      .arg(actual.width())
      .arg(actual.height())
      .arg(expected.width())
      .arg(expected.height())
      .arg(out);
}

QRect InkBounds(const QImage& image) {
  // Stays a null rectangle when all pixels are white, so callers can test isValid().
  QRect bounds;
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) != 0xFFFFFF) bounds |= QRect(x, y, 1, 1);
  }
  return bounds;
}

}  // namespace zarvel::test
