#include "kit/engine/text_measure.h"

#include "fr3/classes/sub_objects.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace zarvel {

namespace {

// Fonts need a GUI application; without one (a library user with only a core application) the
// measures fall back to a fixed estimate per character so that the run still lays out.
bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont ToQFont(const TfrxFont& font) {
  QFont result(font.Name());
  result.setPixelSize(std::max(1, std::abs(font.Height())));
  const unsigned style = font.Style().Mask();
  result.setBold(style & 1);
  result.setItalic(style & 2);
  result.setUnderline(style & 4);
  result.setStrikeOut(style & 8);
  // Measures must not depend on the screen: no hinting, fractional advances.
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setStyleStrategy(QFont::ForceOutline);
  return result;
}

QStringList Lines(const QString& text) {
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(u'\r', u'\n');
  return normal.split(u'\n');
}

double EstimateLines(const QString& line, double charWidth, double innerWidth, bool wordWrap) {
  if (!wordWrap || innerWidth <= 0) return 1;
  return std::max(1.0, std::ceil(line.size() * charWidth / innerWidth));
}

}  // namespace

double MeasureTextHeight(const TfrxFont& font, const QString& text, const TextBox& box) {
  if (text.isEmpty()) return 2 * box.GapY;
  const double innerWidth = box.Width - 2 * box.GapX;
  const QStringList lines = Lines(text);
  if (!FontsAvailable()) {
    const double pixels = std::abs(font.Height());
    double count = 0;
    for (const QString& line : lines) count += EstimateLines(line, pixels * 0.55, innerWidth, box.WordWrap);
    return count * (pixels * 1.15 + box.LineSpacing) + 2 * box.GapY;
  }
  const QFont qfont = ToQFont(font);
  const QFontMetricsF metrics(qfont);
  const double lineHeight = metrics.height() + box.LineSpacing;
  int count = 0;
  QTextOption option;
  option.setWrapMode(box.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  for (const QString& line : lines) {
    if (line.isEmpty() || !box.WordWrap) {
      ++count;
      continue;
    }
    QTextLayout layout(line, qfont);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
      QTextLine textLine = layout.createLine();
      if (!textLine.isValid()) break;
      textLine.setLineWidth(std::max(1.0, innerWidth));
      ++count;
    }
    layout.endLayout();
  }
  return count * lineHeight + 2 * box.GapY;
}

double MeasureTextWidth(const TfrxFont& font, const QString& text, const TextBox& box) {
  const QStringList lines = Lines(text);
  double widest = 0;
  if (!FontsAvailable()) {
    for (const QString& line : lines) widest = std::max<double>(widest, line.size() * std::abs(font.Height()) * 0.55);
  } else {
    const QFontMetricsF metrics(ToQFont(font));
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest + 2 * box.GapX;
}

}  // namespace zarvel
