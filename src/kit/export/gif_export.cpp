// GIF pictures of the pages. Pages with at most 256 colours keep them exactly; others get a
// palette chosen by median cut over their colours.

#include "base/exception.h"
#include "kit/export/picture_export.h"

#include <QHash>
#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <array>

namespace zarvel {

namespace {

// giflib's write callback: the device given to EGifOpen comes back as UserData. A result other
// than the requested length, such as -1 from a failed write, is how giflib learns of the error.
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length) {
  auto* device = static_cast<QIODevice*>(gif->UserData);
  return static_cast<int>(device->write(reinterpret_cast<const char*>(data), length));
}

// Up to 256 colours that represent the image's colours (weighted by use) well: boxes of colours
// are split at the median of their widest channel until there are enough.
std::vector<QRgb> MedianCutPalette(const QHash<QRgb, int>& histogram) {
  struct Entry {
    QRgb color;
    int count;
  };
  std::vector<Entry> colors;
  colors.reserve(static_cast<std::size_t>(histogram.size()));
  for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
    colors.push_back({it.key(), it.value()});
  // A half-open range of `colors`. The boxes partition that vector, so sorting inside one box
  // leaves the others intact.
  struct Box {
    std::size_t begin, end;
  };
  auto channel = [](QRgb c, int ch) { return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c); };
  // Returns the spread of the box's widest channel and stores that channel in `which`; on a tie
  // red wins over green and green over blue.
  auto widest = [&](const Box& b, int& which) {
    int best = -1;
    for (int ch = 0; ch < 3; ++ch) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, channel(colors[i].color, ch));
        hi = std::max(hi, channel(colors[i].color, ch));
      }
      if (hi - lo > best) {
        best = hi - lo;
        which = ch;
      }
    }
    return best;
  };
  std::vector<Box> boxes{{0, colors.size()}};
  while (boxes.size() < 256) {
    std::size_t pick = boxes.size();
    int pickRange = 0, pickChannel = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int ch = 0;
      const int range = widest(boxes[i], ch);
      if (range > pickRange) {
        pickRange = range;
        pick = i;
        pickChannel = ch;
      }
    }
    // No box holds two different colours any more. The histogram's keys are distinct, so each box
    // is then a single colour and its average below is that colour exactly.
    if (pick == boxes.size()) break;
    Box box = boxes[pick];
    std::sort(colors.begin() + static_cast<std::ptrdiff_t>(box.begin),
              colors.begin() + static_cast<std::ptrdiff_t>(box.end),
              [&](const Entry& a, const Entry& b) {
                return channel(a.color, pickChannel) < channel(b.color, pickChannel);
              });
    long long total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += colors[i].count;
    long long running = 0;
    std::size_t split = box.begin + 1;
    // Stopping before the last entry keeps both halves non-empty. With counts 1, 1, 8 the running
    // sum never reaches half of 10, and the split falls before the third entry; with 5, 1, 1 it
    // falls after the first.
    for (std::size_t i = box.begin; i < box.end - 1; ++i) {
      running += colors[i].count;
      split = i + 1;
      if (running * 2 >= total) break;
    }
    boxes[pick] = {box.begin, split};
    boxes.push_back({split, box.end});
  }
  std::vector<QRgb> palette;
  for (const Box& b : boxes) {
    // The mean is weighted by pixel count and rounded down: red 10 used three times and red 20
    // once give 50 / 4 = 12.
    long long r = 0, g = 0, bl = 0, n = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      r += static_cast<long long>(qRed(colors[i].color)) * colors[i].count;
      g += static_cast<long long>(qGreen(colors[i].color)) * colors[i].count;
      bl += static_cast<long long>(qBlue(colors[i].color)) * colors[i].count;
      n += colors[i].count;
    }
    // An image without pixels leaves one empty box, which must not be divided by zero.
    if (n > 0)
      palette.push_back(
          qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(bl / n)));
  }
  return palette;
}

class TfrxGIFExport final : public PictureExport {
public:
  QString ClassName() const override { return QStringLiteral("TfrxGIFExport"); }
  QString DefaultExt() const override { return QStringLiteral(".gif"); }
  QString Description() const override { return QStringLiteral("Рисунок GIF"); }

protected:
  // GIF stores a picture's height in 16 bits.
  int MaxHeight() const override { return 65535; }

  // Counts the colours, reduces them to a palette, maps each distinct colour to one entry and
  // writes a single frame without dithering.
  void WriteImage(QIODevice& device, const QImage& source) override {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> histogram;
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      // RGB32 leaves the top byte without meaning, so it is forced to opaque to give each colour
      // one key. The lookup while writing rows needs the same mask, or it would miss and yield
      // entry 0.
      for (int x = 0; x < image.width(); ++x) ++histogram[line[x] | 0xFF000000u];
    }
    const std::vector<QRgb> palette = MedianCutPalette(histogram);
    // Nearest palette entry of every colour, found once per colour.
    QHash<QRgb, GifByteType> index;
    index.reserve(histogram.size());
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
      int best = 0;
      long long bestDistance = -1;
      for (std::size_t i = 0; i < palette.size(); ++i) {
        const long long dr = qRed(it.key()) - qRed(palette[i]);
        const long long dg = qGreen(it.key()) - qGreen(palette[i]);
        const long long db = qBlue(it.key()) - qBlue(palette[i]);
        // Squared distance with green weighted most and blue least: a difference of 10 costs 400
        // in green but 200 in blue. On a tie the lower palette index stays.
        const long long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDistance < 0 || d < bestDistance) {
          bestDistance = d;
          best = static_cast<int>(i);
        }
      }
      index.insert(it.key(), static_cast<GifByteType>(best));
    }

    // giflib accepts only power-of-two colour maps, so the size is rounded up: 5 colours take 3
    // bits and 8 entries. Even a single colour gets 1 bit.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) throw Exception(QStringLiteral("Not enough memory for the GIF palette"));
    for (int i = 0; i < (1 << bits); ++i) {
      // Slots past the palette are padded with black; no pixel refers to them.
      const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)]
                                                          : qRgb(0, 0, 0);
      map->Colors[i] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                        static_cast<GifByteType>(qBlue(c))};
    }
    int error = 0;
    GifFileType* gif = EGifOpen(&device, WriteToDevice, &error);
    if (!gif) {
      GifFreeMapObject(map);
      throw Exception(QStringLiteral("Cannot write the GIF picture: %1")
                          .arg(QString::fromLatin1(GifErrorString(error))));
    }
    // giflib copies the map here as the global palette, so ours must still be freed below. The
    // null map in the image descriptor makes the frame use the global one.
    bool ok = EGifPutScreenDesc(gif, image.width(), image.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifByteType> row(static_cast<std::size_t>(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        row[static_cast<std::size_t>(x)] = index.value(line[x] | 0xFF000000u);
      ok = EGifPutLine(gif, row.data(), image.width()) == GIF_OK;
    }
    // Read before closing, because closing releases `gif`.
    const int writeError = gif->Error;
    // The close stands first in the condition so that it runs even after a failed write. An
    // earlier write error takes precedence over the close error in the message.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok)
      throw Exception(
          QStringLiteral("Cannot write the GIF picture: %1")
              .arg(QString::fromLatin1(GifErrorString(writeError ? writeError : error))));
  }
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxGIFExport() {
  return std::make_unique<TfrxGIFExport>();
}

}  // namespace zarvel
