/*
 * Turns cell styles into the workbook's style sheet, keeping each distinct font, fill, border,
 * number format and cell format once. CellFormat looks a style up by its key and, if it is new,
 * builds its XML; the parts of that XML are registered in lists of their own and referred to by
 * position. Xml finally writes the lists in the same order, so positions must never change once
 * given. Call it after the last CellFormat, or later formats are missing from it.
 */
#include "kit/export/xlsx/style_table.h"

#include "kit/export/xlsx/package_names.h"

#include "kit/export/xml_text.h"

#include <QHashFunctions>

namespace zarvel::xlsx {

namespace {

constexpr int kFirstCustomNumberFormat = 164;  // ids below are the built-in formats

// An opaque colour element ("color", "fgColor") as "FFRRGGBB".
QByteArray Color(const char* element, QRgb c) {
  // Drops the alpha bits and pads to six digits, since leading zeros would be lost: 0x00FF80
  // prints as "ff80" and ends up as "FF00FF80".
  return QByteArray("<") + element + " rgb=\"FF" +
         QByteArray::number(c & 0xffffff, 16).rightJustified(6, '0').toUpper() + "\"/>";
}

// Black lines and texts are left to the reader's default colour, which is black.
bool Black(QRgb c) { return (c & 0xffffff) == 0; }

const char* BorderStyle(const grid::BorderLine& b) {
  using grid::LineStyle;
  // The format has named weights rather than widths: a solid line of width 1 is thin, 2 is medium
  // and 2.5 is thick. Dashed kinds know only two weights, and dotted and double lines ignore the
  // width.
  const bool thick = b.width >= 2.5, medium = b.width >= 1.5;
  switch (b.style) {
    case LineStyle::None: return nullptr;
    case LineStyle::Dash: return medium ? "mediumDashed" : "dashed";
    case LineStyle::Dot: return "dotted";
    case LineStyle::DashDot: return medium ? "mediumDashDot" : "dashDot";
    case LineStyle::DashDotDot: return medium ? "mediumDashDotDot" : "dashDotDot";
    case LineStyle::Double: return "double";
    case LineStyle::Solid: return thick ? "thick" : medium ? "medium" : "thin";
  }
  return "thin";
}

QByteArray BorderSide(const char* side, const grid::BorderLine& b) {
  const char* style = BorderStyle(b);
  // A side without a line still gets an empty element. With four such sides the border equals the
  // default one byte for byte and shares its index 0.
  if (!style) return QByteArray("<") + side + "/>";
  return QByteArray("<") + side + " style=\"" + style + "\">" +
         (Black(b.color) ? QByteArray() : Color("color", b.color)) + "</" + side + ">";
}

QByteArray FontXml(const grid::CellStyle& s) {
  QByteArray x = "<font>";
  if (s.bold) x += "<b/>";
  if (s.italic) x += "<i/>";
  if (s.strikeOut) x += "<strike/>";
  if (s.underline) x += "<u/>";
  x += "<sz val=\"" + XmlNumber(s.fontSize) + "\"/>";
  if (!Black(s.fontColor)) x += Color("color", s.fontColor);
  x += "<name val=\"";
  AppendXmlText(x, s.fontName);
  return x + "\"/><family val=\"2\"/></font>";
}

QByteArray FillXml(const grid::CellStyle& s) {
  // Same bytes as the first default fill, so cells without a fill share index 0. A black fill is a
  // value of its own and is written out.
  if (!s.fill) return "<fill><patternFill patternType=\"none\"/></fill>";
  // A solid fill shows its foreground colour.
  return "<fill><patternFill patternType=\"solid\">" + Color("fgColor", *s.fill) +
         "<bgColor indexed=\"64\"/></patternFill></fill>";
}

QByteArray BorderXml(const grid::CellStyle& s) {
  return "<border>" + BorderSide("left", s.left) + BorderSide("right", s.right) +
         BorderSide("top", s.top) + BorderSide("bottom", s.bottom) + "<diagonal/></border>";
}

// Cells turn text by -90 to 90 degrees, stored as 0..90 counter-clockwise and 91..180 for
// clockwise turns; other angles take the nearest end.
int TextRotation(int rotation) {
  // The remainder of a negative number is negative in C++, so 360 is added to bring the angle into
  // 0..359.
  const int angle = ((rotation % 360) + 360) % 360;
  // Examples: -30 becomes 330, then -30, and is stored as 120; 135 is held at 90; 200 is held at
  // -90 and stored as 180.
  const int cellAngle = angle <= 90 ? angle : angle >= 270 ? angle - 360 : angle < 180 ? 90 : -90;
  return cellAngle >= 0 ? cellAngle : 90 - cellAngle;
}

QByteArray AlignmentXml(const grid::CellStyle& s, bool multiLine) {
  // Both arrays are indexed by the enum's value, so their order must follow the enums of the cell
  // style; a new alignment needs an entry here too.
  const char* horizontal[] = {"left", "right", "center", "justify"};
  const char* vertical[] = {"top", "bottom", "center"};
  QByteArray x = QByteArray("<alignment horizontal=\"") + horizontal[int(s.hAlign)] +
                 "\" vertical=\"" + vertical[int(s.vAlign)] + "\"";
  if (s.rotation != 0)
    x += " textRotation=\"" + QByteArray::number(TextRotation(s.rotation)) + "\"";
  // A line break in a cell shows as one only when wrapping is on, so text of several lines turns
  // it on by itself.
  if (s.wrap || multiLine) x += " wrapText=\"1\"";
  return x + "/>";
}

// The parts' fixed first elements: the default font, the two fills every workbook starts with,
// no border, and the default cell format.
const char* const kDefaultFont =
    "<font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font>";
const char* const kDefaultFills[] = {"<fill><patternFill patternType=\"none\"/></fill>",
                                     "<fill><patternFill patternType=\"gray125\"/></fill>"};
const char* const kDefaultBorder = "<border><left/><right/><top/><bottom/><diagonal/></border>";
// Used in two lists: as the base style that every format's xfId="0" points to, and as cell format
// 0.
const char* const kDefaultXf =
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";

// The count is taken from the list itself, so it cannot differ from the items written.
void AppendList(QByteArray& x, const char* element, const std::vector<QByteArray>& items) {
  x +=
      QByteArray("<") + element + " count=\"" + QByteArray::number(qsizetype(items.size())) + "\">";
  for (const QByteArray& item : items) x += item;
  x += QByteArray("</") + element + ">";
}

}  // namespace

// Equal keys must hash alike, so a field hashed here must also take part in the key's comparison.
std::size_t StyleTable::KeyHash::operator()(const Key& k) const noexcept {
  const grid::CellStyle& s = k.style;
  auto line = [](const grid::BorderLine& b) {
    return qHashMulti(0, int(b.style), b.width, b.color);
  };
  // The fill enters as colour and presence, which keeps "no fill" apart from a fill whose colour
  // value is 0.
  return qHashMulti(0, s.fontName, s.fontSize, s.bold, s.italic, s.underline, s.strikeOut,
                    s.fontColor, s.fill.value_or(0), s.fill.has_value(), line(s.left), line(s.top),
                    line(s.right), line(s.bottom), int(s.hAlign), int(s.vAlign), s.wrap, s.rotation,
                    k.numberFormat, int(k.kind), k.multiLine);
}

// Gives an element's position in its list, adding it at the end if it is new. Elements are
// compared by their bytes, so equal styles must be written identically to be shared.
int StyleTable::Elements::Index(const QByteArray& element) {
  if (auto found = index.constFind(element); found != index.cend()) return found.value();
  index.insert(element, int(xml.size()));
  xml.push_back(element);
  return int(xml.size()) - 1;
}

// The defaults must be registered before anything else, as their positions have fixed meanings: 0
// in each list, and 0 and 1 for fills. The first coloured fill therefore gets 2.
StyleTable::StyleTable() {
  FFonts.Index(kDefaultFont);
  for (const char* fill : kDefaultFills) FFills.Index(fill);
  FBorders.Index(kDefaultBorder);
  FXfs.Index(kDefaultXf);
}

int StyleTable::CellFormat(const grid::GridObject& o) {
  Key key{o.style, o.numberFormat, o.kind, o.text.contains(QLatin1Char('\n'))};
  // Saves building the XML for a style seen before, which is the usual case for cells of a report.
  if (auto found = FCellFormats.find(key); found != FCellFormats.end()) return found->second;
  // Different keys can give the same XML, for instance a wrapped style with and without a line
  // break in the text; they then share one format.
  const int index = FXfs.Index(CellFormatXml(key));
  FCellFormats.emplace(std::move(key), index);
  return index;
}

QByteArray StyleTable::CellFormatXml(const Key& key) {
  // Stays 0, the general format, when the cell has no number format.
  int numberFormat = 0;
  if (!key.numberFormat.isEmpty()) {
    QByteArray code;
    // Escaped before it is registered, because Xml puts the stored code into an attribute as it
    // is.
    AppendXmlText(code, key.numberFormat);
    // The first custom code gets 164, the second 165; Xml derives the same ids from the positions.
    numberFormat = kFirstCustomNumberFormat + FNumberFormats.Index(code);
  }
  // Each Index call works on a list of its own, so the order in which they are evaluated does not
  // affect the numbers.
  return "<xf numFmtId=\"" + QByteArray::number(numberFormat) + "\" fontId=\"" +
         QByteArray::number(FFonts.Index(FontXml(key.style))) + "\" fillId=\"" +
         QByteArray::number(FFills.Index(FillXml(key.style))) + "\" borderId=\"" +
         QByteArray::number(FBorders.Index(BorderXml(key.style))) +
         "\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" "
         "applyBorder=\"1\" applyAlignment=\"1\">" +
         AlignmentXml(key.style, key.multiLine) + "</xf>";
}

QByteArray StyleTable::Xml() const {
  QByteArray x = kXmlHead;
  x += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // Left out when no cell has a custom number format, as the format does not allow an empty list
  // here.
  if (!FNumberFormats.xml.empty()) {
    std::vector<QByteArray> formats;
    for (std::size_t i = 0; i < FNumberFormats.xml.size(); ++i)
      formats.push_back("<numFmt numFmtId=\"" +
                        QByteArray::number(kFirstCustomNumberFormat + qsizetype(i)) +
                        "\" formatCode=\"" + FNumberFormats.xml[i] + "\"/>");
    AppendList(x, "numFmts", formats);
  }
  // These lists carry no ids: a reader counts the elements, so their order is what the fontId,
  // fillId and borderId values rely on.
  AppendList(x, "fonts", FFonts.xml);
  AppendList(x, "fills", FFills.xml);
  AppendList(x, "borders", FBorders.xml);
  AppendList(x, "cellStyleXfs", {kDefaultXf});
  AppendList(x, "cellXfs", FXfs.xml);
  return x +
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
         "</cellStyles></styleSheet>";
}

}  // namespace zarvel::xlsx
