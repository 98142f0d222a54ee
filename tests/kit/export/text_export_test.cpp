// The two text forms: simple text (reading order) and the character matrix.

#include "kit/export/grid/text_matrix.h"
#include "table_sample.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zarvel {
namespace {

grid::GridObject Framed(double l, double t, double r, double b, const QString& text,
                        grid::HAlign align = grid::HAlign::Left) {
  grid::GridObject o;
  o.rect = QRectF(QPointF(l, t), QPointF(r, b));
  o.text = text;
  o.style.hAlign = align;
  o.style.left = o.style.top = o.style.right = o.style.bottom = {grid::LineStyle::Solid, 1, 0};
  return o;
}

// A two-by-two framed table: neighbouring frames share their lines and meet in junction
// characters; right-aligned text ends at the frame.
TEST(TextMatrix, FramedTableSharesLines) {
  std::vector<grid::GridObject> objects = {
      Framed(0, 0, 48, 20, "Имя"), Framed(48, 0, 96, 20, "Сумма", grid::HAlign::Right),
      Framed(0, 20, 48, 40, "Чай"), Framed(48, 20, 96, 40, "12,50", grid::HAlign::Right)};
  grid::MatrixOptions options;
  options.frames = true;
  EXPECT_EQ(grid::RenderTextMatrix(objects, options),
            (QStringList{"┌─────┬─────┐", "│Имя  │Сумма│", "├─────┼─────┤", "│Чай  │12,50│",
                         "└─────┴─────┘"}));
  options.asciiFrames = true;
  EXPECT_EQ(grid::RenderTextMatrix(objects, options).first(), "+-----+-----+");
  options.frames = false;
  EXPECT_EQ(grid::RenderTextMatrix(objects, options),
            (QStringList{"Имя    Сумма", "Чай    12,50"}));
}

// Rows of report lines map to text lines without gaps, however the pixel heights round; a wide gap
// keeps its empty lines; a text wraps inside its box and its row grows to show every line.
TEST(TextMatrix, LinesFollowTheLayout) {
  auto text = [](double l, double t, double r, double b, const QString& s) {
    grid::GridObject o;
    o.rect = QRectF(QPointF(l, t), QPointF(r, b));
    o.text = s;
    return o;
  };
  std::vector<grid::GridObject> objects;
  for (int i = 0; i < 4; ++i)
    objects.push_back(text(0, i * 18.9, 80, (i + 1) * 18.9, QString::number(i)));
  objects.push_back(text(0, 4 * 18.9 + 48, 48, 4 * 18.9 + 80, "один два три четыре"));
  EXPECT_EQ(grid::RenderTextMatrix(objects, {}),
            (QStringList{"0", "1", "2", "3", "", "", "", "один", "два", "три", "четыре"}));
}

// A damaged file may place objects billions of pixels away or at positions that are no numbers:
// the page stays within its largest size (what lies beyond is cut off) and keeps its other texts.
TEST(TextMatrix, FarObjectsAreCutOff) {
  auto text = [](double l, double t, double w, double h, const QString& s) {
    grid::GridObject o;
    o.rect = QRectF(l, t, w, h);
    o.text = s;
    return o;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const bool frames : {false, true}) {
    grid::MatrixOptions options;
    options.frames = frames;
    const QStringList lines = grid::RenderTextMatrix(
        std::vector<grid::GridObject>{text(0, 0, 80, 16, "близко"), text(2e9, 0, 80, 16, "справа"),
                                      text(0, 2e9, 80, 16, "внизу"), text(nan, 20, 80, 16, "nan"),
                                      text(1e300, 1e300, 1e300, 1e300, "далеко")},
        options);
    qsizetype widest = 0;
    for (const QString& line : lines) widest = std::max(widest, line.size());
    EXPECT_LE(widest, 4096) << frames;
    EXPECT_LE(lines.size() * widest, qsizetype(1) << 25) << frames;
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("близко")) << frames;
  }
  // A page of usual width keeps far more lines: one that grew a million pixels downwards loses
  // nothing.
  const QStringList tall = grid::RenderTextMatrix(
      std::vector<grid::GridObject>{text(0, 0, 80, 16, "начало"), text(0, 1e6, 80, 16, "конец")},
      {});
  EXPECT_EQ(tall.size(), 62501);
  EXPECT_EQ(tall.last(), QStringLiteral("конец"));
}

QString ReadAll(const QString& file, const char* codec = nullptr) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  if (!codec) return QString::fromUtf8(bytes);
  // Decoded with the C library through Python, to check against an independent table.
  return test::RunPython(
      QStringLiteral("import sys; sys.stdout.buffer.write(open(sys.argv[1],'rb').read()"
                     ".decode(sys.argv[2]).encode('utf-8'))"),
      {file, QString::fromLatin1(codec)});
}

TEST(TextExport, MatrixPagesEndWithFormFeeds) {
  test::TableSample sample(2, 2);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.txt"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 14, file, {"Frames=true", "Encoding=cp866"}));
  const QString text = ReadAll(file, "cp866");
  const QStringList pages = text.split(QLatin1Char('\f'));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_TRUE(pages[2].isEmpty());
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Счёт № 17")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("│Товар")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Итого")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("31.12.2026")));
}

TEST(SimpleTextExport, TextsInReadingOrder) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("invoice.txt"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 13, file));
  EXPECT_EQ(ReadAll(file),
            QStringLiteral("Счёт № 17\r\n№ Товар Кол-во Сумма\r\n1 Чай; \"Слон\" 1 1 000,50\r\n"
                           "\fСчёт № 17\r\n№ Товар Кол-во Сумма\r\n2 Чай; \"Слон\" 1 2 001,00\r\n"
                           "Итого 3 001,50\r\n31.12.2026\r\n"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 13, file + "1251",
                                 {"Encoding=cp1251", "PageBreaks=false"}));
  EXPECT_TRUE(ReadAll(file + "1251", "cp1251").startsWith(QStringLiteral("Счёт № 17\r\n")));
  EXPECT_FALSE(ReadAll(file + "1251", "cp1251").contains(QLatin1Char('\f')));
}

}  // namespace
}  // namespace zarvel
