// Text objects: fill, laid-out text (rotated, aligned, clipped) and frame; their measuring.

#include "fp3/property_access.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/classes/views.h"
#include "kit/draw/text_layout.h"
#include "kit/draw/view_painting.h"

#include <QPainter>

#include <cmath>

namespace zarvel {

namespace {

// Angles in whole degrees counter-clockwise, 0 to 359.
int NormalAngle(int rotation) {
  const int angle = rotation % 360;
  return angle < 0 ? angle + 360 : angle;
}

// The text of a memo as shown on a page: the page total and copy placeholders filled in.
QString ShownText(const QString& text, const DrawPageOptions& options) {
  if (!text.contains(u'[')) return text;
  QString shown = text;
  shown.replace(QStringLiteral("[TotalPages#]"), QString::number(std::max(1, options.TotalPages)));
  shown.replace(QStringLiteral("[CopyName#]"), QString::number(options.CopyNo));
  return shown;
}

void PaintMemoText(const ViewPaint& paint, TfrxCustomMemoView& memo, MemoTextStyle style) {
  style.Text = ShownText(style.Text, paint.Options);
  const int angle = NormalAngle(style.Rotation);
  const bool sideways = angle == 90 || angle == 270;
  if (angle % 90 != 0) {
    // Slanted text is one block per line, centred on the object's centre.
    style.WordWrap = false;
    style.HAlign = 2;
    style.VAlign = 2;
  }
  const double width = sideways ? memo.Height() : memo.Width();
  const double height = sideways ? memo.Width() : memo.Height();
  const double boxWidth = width - 2 * style.GapX;
  const double boxHeight = height - 2 * style.GapY;
  if (style.Text.isEmpty() && !style.Underlines) return;

  const MemoTextLayout layout(style, boxWidth);
  double dy = 0;
  if (style.VAlign == 1)
    dy = boxHeight - layout.Height();
  else if (style.VAlign == 2)
    dy = (boxHeight - layout.Height()) / 2;

  // In the painter's frame below, centred on the object and turned with the text, the object
  // spans the `width` x `height` rectangle around the origin. Vector devices record every clip
  // (PDF: a clip path and the state around it), so there text that stays inside goes without
  // one; on pictures a clip costs less than measuring the glyphs.
  const QPointF box(-width / 2 + style.GapX, -height / 2 + style.GapY);
  const QRectF object(-width / 2, -height / 2, width, height);
  const auto leaves = [&] {
    const QRectF ink = layout.InkRect().translated(box + QPointF(0, dy));
    return !ink.isEmpty() && !object.contains(ink);
  };
  const bool clip =
      OrdProp(memo, "Clipped", 1) != 0 && angle % 90 == 0 && (!paint.Options.Vector || leaves());
  QPainter& p = paint.Painter;
  p.save();
  if (clip) p.setClipRect(paint.Rect, Qt::IntersectClip);
  p.translate(paint.Rect.center());
  p.scale(paint.ScaleX, paint.ScaleY);
  if (angle != 0) p.rotate(-angle);
  if (style.Underlines) layout.PaintRulings(p, box, boxWidth, boxHeight);
  layout.Paint(p, box + QPointF(0, dy));
  p.restore();
}

TColor MemoFillColor(TfrxCustomMemoView& memo) {
  if (const auto* highlight = dynamic_cast<const TfrxHighlight*>(SubObjectProp(memo, "Highlight"));
      highlight && highlight->Active() && highlight->Color() != clNone)
    return highlight->Color();
  return memo.Color();
}

}  // namespace

// The order decides what covers what, with the frame on top. The cast relies on DrawView having
// checked the class.
void PaintMemo(const ViewPaint& paint, TfrxView& view) {
  auto& memo = static_cast<TfrxCustomMemoView&>(view);
  PaintShadow(paint, memo.Frame());
  PaintFill(paint, MemoFillColor(memo), static_cast<TBrushStyle>(OrdProp(memo, "BrushStyle", 0)));
  PaintMemoText(paint, memo, ReadMemoStyle(memo));
  PaintFrame(paint, memo.Frame());
}

void PaintDotMatrixMemo(const ViewPaint& paint, TfrxView& view) {
  auto& memo = static_cast<TfrxCustomMemoView&>(view);
  MemoTextStyle style = ReadMemoStyle(memo);
  // A dot-matrix printer has one fixed-pitch face; FontStyle bits: bold, italic, underline.
  const auto fontStyle = OrdProp(memo, "FontStyle", 0);
  style.Font.setFamily(QStringLiteral("Courier New"));
  style.Font.setBold(fontStyle & 1);
  style.Font.setItalic(fontStyle & 2);
  style.Font.setUnderline(fontStyle & 4);
  style.GapX = 0;
  style.GapY = 0;
  style.LineSpacing = 0;
  PaintMemoText(paint, memo, style);
  PaintFrame(paint, memo.Frame());
}

double MemoTextHeight(const TfrxCustomMemoView& memo) {
  const MemoTextStyle style = ReadMemoStyle(memo);
  if (style.Text.isEmpty()) return 2 * style.GapY;
  const MemoTextLayout layout(style, memo.Width() - 2 * style.GapX);
  return layout.Height() + 2 * style.GapY;
}

double MemoTextWidth(const TfrxCustomMemoView& memo) {
  MemoTextStyle style = ReadMemoStyle(memo);
  style.WordWrap = false;
  style.ParagraphGap = std::max(0.0, style.ParagraphGap);
  // The huge width stands for no limit. A negative ParagraphGap counts as 0 here, while painting
  // keeps it.
  const MemoTextLayout layout(style, 1e6);
  return layout.NaturalWidth() + 2 * style.GapX;
}

int MemoFittingLength(const TfrxCustomMemoView& memo, double height) {
  const MemoTextStyle style = ReadMemoStyle(memo);
  const MemoTextLayout layout(style, memo.Width() - 2 * style.GapX);
  // Both gaps come off the height first, as the layout covers the text alone: 100 with a GapY of 2
  // leaves 96.
  return layout.FittingLength(height - 2 * style.GapY);
}

}  // namespace zarvel
