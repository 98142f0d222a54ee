#include "kit/export/grid/object_spool.h"

#include "base/exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel::grid {
namespace {

// An object with every member away from its default, so a member the spool forgets or mixes up
// with another shows.
GridObject Everything() {
  GridObject o;
  o.rect = QRectF(1.5, 2.25, 300.125, 40.5);
  o.kind = CellKind::DateTime;
  o.text = QStringLiteral("Итого\n12,5 €");
  o.number = 45291.75;
  o.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm");
  o.url = QStringLiteral("https://example.org/счёт?id=7");
  o.picture = QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
  o.line = LineKind::Vertical;
  o.stroke = BorderLine{LineStyle::DashDotDot, 2.5, qRgb(1, 2, 3)};
  CellStyle& s = o.style;
  s.fontName = QStringLiteral("Times New Roman");
  s.fontSize = 13.5;
  s.bold = s.italic = s.underline = s.strikeOut = true;
  s.wrap = false;
  s.fontColor = qRgb(200, 10, 20);
  s.fill = qRgb(250, 240, 0);
  s.left = BorderLine{LineStyle::Solid, 1, qRgb(9, 9, 9)};
  s.top = BorderLine{LineStyle::Dash, 1.5, qRgb(8, 8, 8)};
  s.right = BorderLine{LineStyle::Dot, 2, qRgb(7, 7, 7)};
  s.bottom = BorderLine{LineStyle::Double, 3, qRgb(6, 6, 6)};
  s.hAlign = HAlign::Justify;
  s.vAlign = VAlign::Center;
  s.rotation = 270;
  return o;
}

TEST(ObjectSpool, ObjectsComeBackAsTheyWent) {
  GridObject transparent = Everything();
  transparent.style.fill.reset();
  transparent.text.clear();
  transparent.picture.clear();
  // Pages repeat styles: objects of one style share its entry and keep their own members.
  GridObject sameStyle = GridObject{};
  sameStyle.text = QStringLiteral("другой");
  sameStyle.rect = QRectF(5, 6, 7, 8);
  // Members stored only when set, one at a time, so that one stored under another's mark shows.
  GridObject typed, linked, pictured, line;
  typed.number = 42.5;
  linked.url = QStringLiteral("https://example.org/");
  pictured.picture = QByteArray("\x89PNG", 4);
  line.line = LineKind::Horizontal;
  line.stroke.width = 3;
  const std::vector<std::vector<GridObject>> pages = {
      {},
      {GridObject{}},
      {typed, linked, pictured, line, GridObject{}},
      {Everything(), transparent, GridObject{}},
      {Everything(), GridObject{}, transparent, sameStyle, Everything(), GridObject{}}};
  for (const std::vector<GridObject>& page : pages) {
    QByteArray bytes;
    AppendObjects(page, bytes);
    EXPECT_EQ(ReadObjects(bytes), page) << page.size() << " objects";
  }
}

// A page of more styles than are searched for repeats comes back whole, and what is written
// depends on the objects alone: a fill that was set and taken away leaves nothing behind.
TEST(ObjectSpool, ManyStylesAndNoStaleBytes) {
  std::vector<GridObject> page;
  for (int i = 0; i < 100; ++i) {
    GridObject o = Everything();
    o.style.fontSize = 6 + i % 40;
    page.push_back(o);
  }
  QByteArray bytes;
  AppendObjects(page, bytes);
  EXPECT_EQ(ReadObjects(bytes), page);

  // Two objects whose different fills were taken away.
  GridObject first = Everything();
  first.style.fill.reset();
  GridObject second = Everything();
  second.style.fill = qRgb(1, 2, 3);
  second.style.fill.reset();
  QByteArray firstBytes, secondBytes;
  AppendObjects(std::vector<GridObject>{first}, firstBytes);
  AppendObjects(std::vector<GridObject>{second}, secondBytes);
  EXPECT_EQ(firstBytes, secondBytes);
}

// Pages follow one another in one spool; each is read from its own start.
TEST(ObjectSpool, PagesReadFromTheirOffsets) {
  QByteArray bytes;
  AppendObjects(std::vector<GridObject>{GridObject{}}, bytes);
  const qsizetype second = bytes.size();
  AppendObjects(std::vector<GridObject>{Everything(), Everything()}, bytes);
  EXPECT_EQ(ReadObjects(QByteArrayView(bytes).first(second)),
            std::vector<GridObject>{GridObject{}});
  EXPECT_EQ(ReadObjects(QByteArrayView(bytes).sliced(second)),
            (std::vector<GridObject>{Everything(), Everything()}));
}

TEST(ObjectSpool, CutBytesRaise) {
  QByteArray bytes;
  AppendObjects(std::vector<GridObject>{Everything()}, bytes);
  for (const qsizetype kept : {qsizetype(0), qsizetype(3), bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(ReadObjects(QByteArrayView(bytes).first(kept)), Exception) << kept;
}

}  // namespace
}  // namespace zarvel::grid
