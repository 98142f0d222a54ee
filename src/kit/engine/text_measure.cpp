/*
 * Measures memo text for the layout: its height, its width and the number of characters that fit a
 * given height. With a GUI application each measurement is handed to the page drawing's own
 * functions; otherwise it is estimated from the font's height. The estimates share the paragraph
 * split and the character width, so a change to either moves all three results.
 */
#include "kit/engine/text_measure.h"

#include "fp3/property_access.h"
#include "fr3/classes/views.h"
#include "kit/draw/page_drawing.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace zarvel {

namespace {

// Fonts need a GUI application. A library user with only a core application (or none) still gets
// a layout: a fixed estimate of 0.55 of the font's height per character and 1.15 per line.
bool FontsAvailable() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QStringList Paragraphs(const QString& text) {
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(u'\r', u'\n');
  return normal.split(u'\n');
}

double CharWidth(const TfrxCustomMemoView& memo) { return std::abs(memo.Font().Height()) * 0.55; }

}  // namespace

double MeasureTextHeight(const TfrxCustomMemoView& memo) {
  if (FontsAvailable()) return MemoTextHeight(memo);
  const double gapY = FloatProp(memo, "GapY", 1);
  if (memo.Text().isEmpty()) return 2 * gapY;
  const double inner = memo.Width() - 2 * memo.GapX();
  const bool wrap = OrdProp(memo, "WordWrap", 1) != 0;
  double lines = 0;
  // An empty paragraph still takes one line. With a font height of 20 a character is 11 wide, so
  // 30 characters in an inner width of 100 need ceil(330 / 100) = 4 lines.
  for (const QString& paragraph : Paragraphs(memo.Text()))
    lines += wrap && inner > 0
                 ? std::max(1.0, std::ceil(paragraph.size() * CharWidth(memo) / inner))
                 : 1.0;
  return lines * (std::abs(memo.Font().Height()) * 1.15 + FloatProp(memo, "LineSpacing", 2)) +
         2 * gapY;
}

int MeasureFittingLength(const TfrxCustomMemoView& memo, double height) {
  if (FontsAvailable()) return MemoFittingLength(memo, height);
  const double lineHeight =
      std::abs(memo.Font().Height()) * 1.15 + FloatProp(memo, "LineSpacing", 2);
  int lines = static_cast<int>((height - 2 * FloatProp(memo, "GapY", 1)) / lineHeight);
  const double inner = memo.Width() - 2 * memo.GapX();
  const bool wrap = OrdProp(memo, "WordWrap", 1) != 0;
  // Without wrapping a line holds 2^30 characters, so a paragraph counts as one line.
  const int perLine =
      wrap && inner > 0 ? std::max(1, static_cast<int>(inner / CharWidth(memo))) : 1 << 30;
  const QString& text = memo.Text();
  int length = 0;
  for (const QString& paragraph : Paragraphs(text)) {
    // Rounds up: at 9 characters per line, 30 characters need (30 + 8) / 9 = 4 lines. With 2 lines
    // left, the cut falls after 2 * 9 = 18 characters of this paragraph.
    const int needed =
        std::max<int>(1, (static_cast<int>(paragraph.size()) + perLine - 1) / perLine);
    if (needed > lines)
      return length + std::min<int>(static_cast<int>(paragraph.size()), lines * perLine);
    lines -= needed;
    length += static_cast<int>(paragraph.size());
    // The line break after the paragraph, as the text writes it.
    if (text.mid(length, 2) == QLatin1String("\r\n"))
      length += 2;
    else if (length < text.size())
      length += 1;
  }
  return static_cast<int>(text.size());
}

double MeasureTextWidth(const TfrxCustomMemoView& memo) {
  if (FontsAvailable()) return MemoTextWidth(memo);
  double widest = 0;
  for (const QString& paragraph : Paragraphs(memo.Text()))
    widest = std::max(widest, paragraph.size() * CharWidth(memo));
  return widest + 2 * memo.GapX();
}

}  // namespace zarvel
