/*
 * Turns one report object into the grid object that the exports lay out. CellOfObject turns away
 * what is not a view, is invisible or is the page background, hands line objects to LineOfView and
 * makes a cell of the other views. PageRect places both kinds, FillCellStyle gives a cell its
 * look, and a memo's text is typed by TypeCell with what FormatOf takes from its display format.
 * No state is kept between calls.
 */
#include "kit/export/grid/object_cells.h"

#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/graphic_data.h"
#include "kit/export/grid/typed_cells.h"

#include <QBuffer>

#include <utility>

namespace zarvel::grid {

namespace {

// Several frame styles share Dot, so the source style cannot be told from the result; a style not
// listed becomes Solid, so a drawn line never loses its stroke here.
LineStyle StyleOf(TfrxFrameStyle style) {
  switch (style) {
    case TfrxFrameStyle::fsDash: return LineStyle::Dash;
    case TfrxFrameStyle::fsDot:
    case TfrxFrameStyle::fsAltDot:
    case TfrxFrameStyle::fsSquare: return LineStyle::Dot;
    case TfrxFrameStyle::fsDashDot: return LineStyle::DashDot;
    case TfrxFrameStyle::fsDashDotDot: return LineStyle::DashDotDot;
    case TfrxFrameStyle::fsDouble: return LineStyle::Double;
    default: return LineStyle::Solid;
  }
}

BorderLine LineOf(const TfrxFrameLine& line, bool drawn) {
  BorderLine b;
  // A side that is not drawn keeps the initial BorderLine, whatever style, width and colour the
  // frame stores for it.
  if (!drawn) return b;
  b.style = StyleOf(line.Style());
  b.width = line.Width();
  b.color = ColorToRgb(line.Color()).value_or(qRgb(0, 0, 0));
  return b;
}

void FillStyle(const TfrxComponent& obj, CellStyle& style) {
  const TfrxFont& font = obj.Font();
  style.fontName = font.Name();
  // A negative height is a size in pixels at 96 to the inch: -16 gives 12 points.
  style.fontSize = -font.Height() * 72.0 / 96.0;
  // A positive height is taken by its magnitude, so 16 also gives 12 points; height 0 gives 10,
  // which keeps the size above zero.
  if (style.fontSize <= 0) style.fontSize = font.Height() > 0 ? font.Height() * 72.0 / 96.0 : 10;
  style.bold = font.Style().Contains(TFontStyle::fsBold);
  style.italic = font.Style().Contains(TFontStyle::fsItalic);
  style.underline = font.Style().Contains(TFontStyle::fsUnderline);
  style.strikeOut = font.Style().Contains(TFontStyle::fsStrikeOut);
  style.fontColor = ColorToRgb(font.Color()).value_or(qRgb(0, 0, 0));
}

DisplayFormat FormatOf(const TfrxCustomMemoView& memo) {
  DisplayFormat f;
  const TfrxFormat& d = memo.DisplayFormat();
  switch (d.Kind()) {
    case TfrxFormatKind::fkNumeric: f.kind = DisplayFormat::Kind::Numeric; break;
    case TfrxFormatKind::fkDateTime: f.kind = DisplayFormat::Kind::DateTime; break;
    case TfrxFormatKind::fkBoolean: f.kind = DisplayFormat::Kind::Boolean; break;
    default: f.kind = DisplayFormat::Kind::Text; break;
  }
  // Texts and Booleans are typed by their shown text alone.
  if (f.kind == DisplayFormat::Kind::Text || f.kind == DisplayFormat::Kind::Boolean) return f;
  f.formatStr = d.FormatStr();
  f.decimalSeparator = d.DecimalSeparator();
  f.thousandSeparator = d.ThousandSeparator();
  return f;
}

// A horizontal or vertical line object as the grid sees it; a diagonal one has no place there.
std::optional<GridObject> LineOfView(const TfrxView& view) {
  if (OrdProp(view, "Diagonal", 0) != 0) return std::nullopt;
  const TfrxFrame& frame = view.Frame();
  const std::optional<QRgb> color = ColorToRgb(frame.Color());
  // Unlike a cell's border in LineOf, which falls back to black, a line object without a colour is
  // dropped.
  if (!color || frame.Width() <= 0) return std::nullopt;
  GridObject line;
  // A line stored with width -200 and height 0 would fail the comparison below and come out
  // vertical; normalized, it is 200 wide and horizontal.
  QRectF rect = PageRect(view).normalized();
  // A line that is not diagonal runs along its longer side from its top left corner.
  if (rect.width() >= rect.height()) {
    line.line = LineKind::Horizontal;
    // A 200 by 3 line becomes 200 by 0 at its top edge. RenderTextMatrix skips rectangles without
    // height or width, so line objects do not show there.
    rect.setHeight(0);
  } else {
    line.line = LineKind::Vertical;
    rect.setWidth(0);
  }
  line.rect = rect;
  line.stroke.style = StyleOf(frame.Style());
  line.stroke.width = frame.Width();
  line.stroke.color = *color;
  return line;
}

// The picture as a PNG file: a PNG graphic as it is stored, others encoded; empty when there is
// no picture.
QByteArray PngOf(const TfrxGraphic& graphic) {
  // Stored bytes are passed on only when they also gave an image; otherwise the result is empty.
  if (graphic.ClassName() == QLatin1String("TPngImage") && !graphic.Image().isNull())
    return graphic.Data();
  QByteArray png;
  if (graphic.Image().isNull()) return png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  graphic.Image().save(&buffer, "PNG");
  return png;
}

}  // namespace

// Adds up offsets through the parents and stops before the page, whose own position is left out: a
// memo at top 5 in a band at top 200 gives 205. Width and height are taken as stored, so they may
// be negative.
QRectF PageRect(const TfrxComponent& obj) {
  double x = obj.Left(), y = obj.Top();
  for (const TfrxComponent* p = obj.Parent(); p && !ObjectAs<TfrxPage>(*p); p = p->Parent()) {
    x += p->Left();
    y += p->Top();
  }
  return QRectF(x, y, obj.Width(), obj.Height());
}

namespace {

// How the object's cell looks: font, fill, frame lines, alignment, wrapping and turn.
void FillCellStyle(const TfrxView& view, const TfrxCustomMemoView* memo, CellStyle& style) {
  FillStyle(view, style);
  // With another brush the initial fill stays; a solid brush with "no colour" gives an empty fill.
  if (view.BrushStyle() == TBrushStyle::bsSolid) style.fill = ColorToRgb(view.Color());
  // Read through the constant view: the frame of an object that never changed it is not made.
  const TfrxFrame& frame = view.Frame();
  const TfrxFrameTypes typ = frame.Typ();
  style.left = LineOf(frame.LeftLine(), typ.Contains(TfrxFrameType::ftLeft));
  style.right = LineOf(frame.RightLine(), typ.Contains(TfrxFrameType::ftRight));
  style.top = LineOf(frame.TopLine(), typ.Contains(TfrxFrameType::ftTop));
  style.bottom = LineOf(frame.BottomLine(), typ.Contains(TfrxFrameType::ftBottom));
  // Views that are not memos keep the initial alignment, wrapping and rotation.
  if (!memo) return;
  switch (memo->HAlign()) {
    case TfrxHAlign::haRight: style.hAlign = HAlign::Right; break;
    case TfrxHAlign::haCenter: style.hAlign = HAlign::Center; break;
    case TfrxHAlign::haBlock: style.hAlign = HAlign::Justify; break;
    default: style.hAlign = HAlign::Left; break;
  }
  switch (memo->VAlign()) {
    case TfrxVAlign::vaBottom: style.vAlign = VAlign::Bottom; break;
    case TfrxVAlign::vaCenter: style.vAlign = VAlign::Center; break;
    default: style.vAlign = VAlign::Top; break;
  }
  style.wrap = memo->WordWrap();
  style.rotation = memo->Rotation();
}

}  // namespace

std::optional<GridObject> CellOfObject(const TfrxComponent& obj, CellParts parts) {
  const auto* view = ObjectAs<TfrxView>(obj);
  if (!view || !obj.Visible() || obj.Name() == QLatin1String("_pagebackground"))
    return std::nullopt;
  // Returns before `parts` is looked at, so a line has its stroke even when no style is asked for.
  if (ObjectAs<TfrxCustomLineView>(*view)) return LineOfView(*view);
  const auto* memo = ObjectAs<TfrxCustomMemoView>(*view);
  GridObject cell;
  cell.rect = PageRect(obj);
  if (parts.style) FillCellStyle(*view, memo, cell.style);
  cell.url = view->URL();
  if (memo) {
    cell.text = memo->Text();
    // WrapText splits at '\n' alone, so a '\r' left before it would count towards the line's
    // width.
    if (cell.text.contains(QLatin1Char('\r')))
      cell.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Must follow the text: besides the format, the cell is all that TypeCell is given.
    TypeCell(cell, FormatOf(*memo));
  } else if (const auto* picture = ObjectAs<TfrxPictureView>(*view); picture && parts.picture) {
    // Without parts.picture the object still yields its cell, with the same rectangle but no
    // bytes.
    cell.picture = PngOf(PictureGraphic(picture->Picture()));
  }
  return cell;
}

}  // namespace zarvel::grid
