#pragma once

#include <QString>

namespace zarvel {

class TfrxFont;

// How a text object lays out its text, as far as its size depends on it.
struct TextBox {
  double Width = 0;  // the object's width, pixels
  double GapX = 2;
  double GapY = 1;
  double LineSpacing = 2;
  bool WordWrap = true;
};

// Height in pixels (at 96 per inch) the text needs in the box: its lines, wrapped at the box's
// inner width when WordWrap is on, each as high as the font's line plus LineSpacing, and the
// gaps above and below. An empty text needs the gaps only.
double MeasureTextHeight(const TfrxFont& font, const QString& text, const TextBox& box);

// Width in pixels of the text's widest line plus the gaps on both sides.
double MeasureTextWidth(const TfrxFont& font, const QString& text, const TextBox& box);

}  // namespace zarvel
