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
  for (const QString& paragraph : Paragraphs(memo.Text()))
    lines += wrap && inner > 0
                 ? std::max(1.0, std::ceil(paragraph.size() * CharWidth(memo) / inner))
                 : 1.0;
  return lines * (std::abs(memo.Font().Height()) * 1.15 + FloatProp(memo, "LineSpacing", 2)) +
         2 * gapY;
}

double MeasureTextWidth(const TfrxCustomMemoView& memo) {
  if (FontsAvailable()) return MemoTextWidth(memo);
  double widest = 0;
  for (const QString& paragraph : Paragraphs(memo.Text()))
    widest = std::max(widest, paragraph.size() * CharWidth(memo));
  return widest + 2 * memo.GapX();
}

}  // namespace zarvel
