#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace zarvel {

class TfrxCustomMemoView;
class TfrxFont;

// Text is laid out with fonts this many times larger than their size in report pixels and painted
// scaled down, so the layout (and every line break) does not depend on the device or the zoom.
inline constexpr double kLayoutScale = 16;

// A stored font as a layout font: pixel size |Height| × kLayoutScale, its styles, no hinting and
// no kerning (text then keeps the character widths the report was designed with).
QFont LayoutFont(const TfrxFont& font);

// Everything about a text object that decides where its characters go.
struct MemoTextStyle {
  QString Text;  // lines joined by CR LF (or LF)
  QFont Font;    // a layout font
  QColor Color;
  int HAlign = 0;  // TfrxHAlign ordinal
  int VAlign = 0;  // TfrxVAlign ordinal
  bool WordWrap = true;
  bool RightToLeft = false;
  bool HtmlTags = false;
  bool Underlines = false;
  double GapX = 2;
  double GapY = 1;
  double LineSpacing = 2;
  double ParagraphGap = 0;
  double CharSpacing = 0;
  int Rotation = 0;
};

// The style of a text object as stored (its highlight's font when the highlight is active).
MemoTextStyle ReadMemoStyle(const TfrxCustomMemoView& memo);

// The lines of a text laid out in a box of a given width (report pixels, gaps not included).
class MemoTextLayout {
public:
  MemoTextLayout(const MemoTextStyle& style, double width);
  ~MemoTextLayout();
  MemoTextLayout(const MemoTextLayout&) = delete;
  MemoTextLayout& operator=(const MemoTextLayout&) = delete;

  // Height of all lines in report pixels; every line is the font's height plus the line spacing.
  double Height() const { return LineCount() * FLineHeight / kLayoutScale; }
  int LineCount() const;
  // Widest line, report pixels.
  double NaturalWidth() const;
  // Leading characters of the source text on the lines that fit in `height` report pixels.
  int FittingLength(double height) const;

  // The rectangle Paint covers, in report pixels from the top-left of the text box: the boxes of
  // the lines' characters from the font's ascent to its descent (underlines and strike-outs lie
  // within) and every glyph's outline. Empty when there are no glyphs.
  QRectF InkRect() const;

  // Paints the lines with the top-left of the text box (inside the gaps) at `topLeft`, in the
  // painter's current coordinates, which are report pixels.
  void Paint(QPainter& painter, QPointF topLeft) const;
  // Rulings under every line position from the first down to `height` (the Underlines option),
  // across `width`; report pixels.
  void PaintRulings(QPainter& painter, QPointF topLeft, double width, double height) const;

private:
  struct Paragraph {
    std::unique_ptr<QTextLayout> Layout;
    int SourceStart;  // position of its first character in the source text
  };
  std::vector<Paragraph> FParagraphs;
  QColor FColor;
  double FLineHeight = 0;  // layout units
  double FAscent = 0;
};

}  // namespace zarvel
