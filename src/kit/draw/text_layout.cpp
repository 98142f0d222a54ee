// Layout of text objects: paragraphs, word wrap, alignment, gaps and spacing in layout units.

#include "kit/draw/text_layout.h"

#include "fp3/property_access.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/classes/views.h"
#include "kit/draw/html_tags.h"
#include "kit/draw/view_painting.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace zarvel {

// Turns a stored text object into positioned glyph lines, then measures or paints those lines
// without laying them out again. ReadMemoStyle gathers the font, colour and options into a plain
// style, and the MemoTextLayout constructor does all the line breaking from it. The measuring and
// painting methods only read the finished paragraphs and the fixed line height. Inside, lengths
// are report pixels times kLayoutScale, so results are divided by it on the way out.
QFont LayoutFont(const TfrxFont& font) {
  QFont result(font.Name().isEmpty() ? QStringLiteral("Arial") : font.Name());
  // The sign of Height is dropped, so -13 gives 13 × 16 = 208 pixels. The lower bound of 1 is
  // there because Qt rejects a pixel size of zero.
  result.setPixelSize(std::max(1, int(std::lround(std::abs(font.Height()) * kLayoutScale))));
  const TFontStyles style = font.Style();
  if (style.Contains(TFontStyle::fsBold)) result.setWeight(QFont::Bold);
  result.setItalic(style.Contains(TFontStyle::fsItalic));
  result.setUnderline(style.Contains(TFontStyle::fsUnderline));
  result.setStrikeOut(style.Contains(TFontStyle::fsStrikeOut));
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setKerning(false);
  return result;
}

MemoTextStyle ReadMemoStyle(const TfrxCustomMemoView& memo) {
  MemoTextStyle s;
  s.Text = memo.Text();
  const TfrxFont* font = &memo.Font();
  // The cast yields null for a missing sub-object or one of another type, and the object's own
  // font then stays. An active highlight replaces the text colour too, since the colour is read
  // from the chosen font.
  if (const auto* highlight = dynamic_cast<const TfrxHighlight*>(SubObjectProp(memo, "Highlight"));
      highlight && highlight->Active()) {
    font = &highlight->Font();
  }
  s.Font = LayoutFont(*font);
  s.Color = ToQColor(font->Color());
  s.HAlign = int(OrdProp(memo, "HAlign", 0));
  s.VAlign = int(OrdProp(memo, "VAlign", 0));
  s.WordWrap = OrdProp(memo, "WordWrap", 1) != 0;
  s.RightToLeft = OrdProp(memo, "RTLReading", 0) != 0;
  s.HtmlTags = OrdProp(memo, "AllowHTMLTags", 0) != 0;
  s.Underlines = OrdProp(memo, "Underlines", 0) != 0;
  s.GapX = FloatProp(memo, "GapX", 2);
  s.GapY = FloatProp(memo, "GapY", 1);
  s.LineSpacing = FloatProp(memo, "LineSpacing", 2);
  s.ParagraphGap = FloatProp(memo, "ParagraphGap", 0);
  s.CharSpacing = FloatProp(memo, "CharSpacing", 0);
  s.Rotation = int(OrdProp(memo, "Rotation", 0));
  // Spacing is enlarged like the glyphs: 1.5 report pixels become 24 layout units.
  if (s.CharSpacing != 0)
    s.Font.setLetterSpacing(QFont::AbsoluteSpacing, s.CharSpacing * kLayoutScale);
  return s;
}

namespace {

Qt::Alignment HorizontalAlignment(int hAlign) {
  switch (hAlign) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

// Makes one QTextLayout per source line and stacks their wrapped lines at a constant pitch, with y
// running on across paragraphs.
MemoTextLayout::MemoTextLayout(const MemoTextStyle& style, double width) : FColor(style.Color) {
  const QFontMetricsF metrics(style.Font);
  FAscent = metrics.ascent();
  FLineHeight = metrics.height() + style.LineSpacing * kLayoutScale;

  TaggedText tagged;
  if (style.HtmlTags)
    tagged = ParseHtmlTags(style.Text);
  else
    tagged.Plain = style.Text;
  // Positions in the shown text map back to the source only without tags; with tags the fitting
  // length is reported in shown characters.
  const QString& text = tagged.Plain;

  QTextOption option;
  // Qt mirrors left and right in right-to-left text; AlignAbsolute keeps the stored side as it is.
  option.setAlignment(HorizontalAlignment(style.HAlign) |
                      (style.RightToLeft ? Qt::AlignAbsolute : Qt::Alignment()));
  // A word wider than the box is broken inside the word; without wrapping each paragraph stays on
  // one line, even past the width.
  option.setWrapMode(style.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::NoWrap);
  option.setTextDirection(style.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  option.setUseDesignMetrics(true);

  const double lineWidth = std::max(0.0, width) * kLayoutScale;
  // Capped at the line width so the first line's remaining width cannot go negative. A width of
  // 100 with a gap of 20 gives 1600 and 320, leaving 1280 for the first line.
  const double indent = std::clamp(style.ParagraphGap * kLayoutScale, 0.0, lineWidth);
  double y = 0;
  int start = 0;
  // The <= lets empty text, or text ending in a line break, still produce an empty paragraph, so
  // "a\n" counts as two lines.
  while (start <= text.size()) {
    int end = int(text.indexOf(u'\n', start));
    if (end < 0) end = int(text.size());
    int stop = end;
    if (stop > start && text[stop - 1] == u'\r') --stop;
    auto layout = std::make_unique<QTextLayout>(text.mid(start, stop - start), style.Font);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> formats;
    for (const QTextLayout::FormatRange& range : tagged.Formats) {
      // Formats are positioned in the whole text, so each is cut to this paragraph and rebased.
      // For a paragraph at 3 to 8, a range from 1 of length 5 becomes start 0, length 3.
      const int from = std::max(range.start, start),
                to = std::min(range.start + range.length, stop);
      if (from < to) formats.append({from - start, to - from, range.format});
    }
    if (!formats.isEmpty()) layout->setFormats(formats);
    layout->beginLayout();
    bool first = true;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      const double x = first ? indent : 0;
      // The width must be set before the position, because it is what fills the line and makes its
      // ascent known.
      line.setLineWidth(lineWidth - x);
      // Puts each baseline at y + FAscent, even when a line holds a taller font. In right-to-left
      // text x stays 0 and the shortened width leaves the indent at the right edge.
      line.setPosition(QPointF(style.RightToLeft ? 0 : x, y + FAscent - line.ascent()));
      y += FLineHeight;
      first = false;
    }
    layout->endLayout();
    FParagraphs.push_back({std::move(layout), start});
    if (end == text.size()) break;
    start = end + 1;
  }
}

MemoTextLayout::~MemoTextLayout() = default;

int MemoTextLayout::LineCount() const {
  int count = 0;
  for (const Paragraph& p : FParagraphs) count += p.Layout->lineCount();
  return count;
}

double MemoTextLayout::NaturalWidth() const {
  double widest = 0;
  for (const Paragraph& p : FParagraphs)
    for (int i = 0; i < p.Layout->lineCount(); ++i) {
      const QTextLine line = p.Layout->lineAt(i);
      // Adding x counts the first-line indent of left-to-right text as part of the width.
      widest = std::max(widest, line.x() + line.naturalTextWidth());
    }
  return widest / kLayoutScale;
}

int MemoTextLayout::FittingLength(double height) const {
  // The small addition keeps a height of exactly n lines from rounding down to n - 1. With a line
  // height of 288, a height of 40 gives 640 / 288, so 2 lines.
  const int fits = int(std::floor(height * kLayoutScale / FLineHeight + 1e-9));
  int lines = 0;
  int length = 0;
  for (const Paragraph& p : FParagraphs) {
    for (int i = 0; i < p.Layout->lineCount(); ++i) {
      if (lines == fits) return length;
      const QTextLine line = p.Layout->lineAt(i);
      // Counts up to the end of this line but not the line break after it: for "ab\r\ncd" with one
      // line fitting the result is 2, and a caller going on from there has to step over the break.
      length = p.SourceStart + line.textStart() + line.textLength();
      ++lines;
    }
  }
  return FParagraphs.empty()
             ? 0
             : FParagraphs.back().SourceStart + int(FParagraphs.back().Layout->text().size());
}

QRectF MemoTextLayout::InkRect() const {
  QRectF ink;
  for (const Paragraph& p : FParagraphs)
    for (QGlyphRun run : p.Layout->glyphRuns()) {
      // A line's run comes with the box of its advances and the font's ascent and descent; without
      // it the run measures its glyphs' outlines, which may reach past that box.
      ink |= run.boundingRect();
      run.setBoundingRect(QRectF());
      ink |= run.boundingRect();
    }
  return QRectF(ink.topLeft() / kLayoutScale, ink.size() / kLayoutScale);
}

void MemoTextLayout::Paint(QPainter& painter, QPointF topLeft) const {
  // The transform and pen are put back by hand: a save and restore would cost devices that
  // record states (PDF) a state change more per text.
  const QTransform transform = painter.transform();
  const QPen pen = painter.pen();
  // The move comes before the scaling because topLeft is in report pixels; afterwards it would be
  // shrunk 16 times.
  painter.translate(topLeft);
  painter.scale(1 / kLayoutScale, 1 / kLayoutScale);
  painter.setPen(FColor);
  // All paragraphs draw at the same origin, as their lines already carry their own y.
  for (const Paragraph& p : FParagraphs) p.Layout->draw(&painter, QPointF(0, 0));
  painter.setTransform(transform);
  painter.setPen(pen);
}

void MemoTextLayout::PaintRulings(QPainter& painter, QPointF topLeft, double width,
                                  double height) const {
  const double step = FLineHeight / kLayoutScale;
  // A negative line spacing can bring the step to zero or below, and the loop would then never
  // end.
  if (step <= 0) return;
  painter.save();
  // Width 0 is a cosmetic pen, one device pixel wide at any zoom.
  painter.setPen(QPen(FColor, 0));
  for (double y = step; y <= height + 1e-6; y += step)
    painter.drawLine(QLineF(topLeft.x(), topLeft.y() + y, topLeft.x() + width, topLeft.y() + y));
  painter.restore();
}

}  // namespace zarvel
