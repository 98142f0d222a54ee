/*
 * Writes grid sheets as OpenDocument tables in two passes over the same rows. OdfStyles goes first
 * and gives each distinct style a name; OdfTableWriter then writes the tables and finds those
 * names by building the same style XML again. The style pass therefore has to be complete before
 * the writer starts, and both must be made for the same kind of document, text or spreadsheet.
 * WriteOdfPackage finally puts the finished parts into the zip container with their manifest.
 */
#include "kit/export/odf_tables.h"

#include "base/exception.h"
#include "kit/export/xml_text.h"
#include "kit/export/zip_package.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>

#include <cmath>

namespace zarvel {

// Declares the prefixes for a part's root element. A prefix used in the XML built below but absent
// here would make the part unreadable to a namespace-aware parser.
const char* const kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.2\"";

namespace {

QString Esc(const QString& s) { return XmlText(s); }
QString Color(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }
// Report pixels are 96 to the inch and points 72, so 100 px become "75.00pt". Rounding to two
// decimals also lets sizes that differ by less share one style, because styles are compared as
// text.
QString Pt(double px) { return QString::number(px * 0.75, 'f', 2) + QStringLiteral("pt"); }

QString Border(const grid::BorderLine& b) {
  if (b.style == grid::LineStyle::None) return QStringLiteral("none");
  // The dash-dot variants have no counterpart in this list and fall back to "dashed".
  const char* style = b.style == grid::LineStyle::Double  ? "double"
                      : b.style == grid::LineStyle::Dot   ? "dotted"
                      : b.style == grid::LineStyle::Solid ? "solid"
                                                          : "dashed";
  // The lower limit of half a pixel keeps a line of zero width from vanishing.
  return QStringLiteral("%1 %2 %3")
      .arg(Pt(std::max(b.width, 0.5)), QLatin1String(style), Color(b.color));
}

QString TextProperties(const grid::CellStyle& s) {
  QString x =
      QStringLiteral(
          "<style:text-properties fo:font-family=\"%1\" fo:font-size=\"%2pt\" fo:color=\"%3\"")
          .arg(Esc(s.fontName), QString::number(s.fontSize), Color(s.fontColor));
  if (s.bold) x += QLatin1String(" fo:font-weight=\"bold\"");
  if (s.italic) x += QLatin1String(" fo:font-style=\"italic\"");
  if (s.underline)
    x += QLatin1String(
        " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
        "style:text-underline-color=\"font-color\"");
  if (s.strikeOut) x += QLatin1String(" style:text-line-through-style=\"solid\"");
  return x + QLatin1String("/>");
}

QString ParagraphProperties(const grid::CellStyle& s) {
  // The order must follow the values of hAlign, which index this array.
  const char* align[] = {"start", "end", "center", "justify"};
  return QStringLiteral("<style:paragraph-properties fo:text-align=\"%1\"/>")
      .arg(QLatin1String(align[int(s.hAlign)]));
}

// A number style for a spreadsheet format code ("#,##0.00", "0.000", "0.00E+00", "dd.mm.yyyy
// hh:mm").
QString NumberStyleXml(const QString& name, const QString& code, bool date) {
  if (!date) {
    // Counts the zeros directly after the first point: "#,##0.00" gives 2, and "0.00E+00" also
    // gives 2 because the count stops at "E". A code without a point has no decimals.
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
      for (qsizetype i = dot + 1; i < code.size() && code[i] == QLatin1Char('0'); ++i) ++decimals;
    const bool grouping = code.contains(QLatin1Char(','));
    // Exponent codes return here, so grouping plays no part in them.
    if (code.contains(QLatin1Char('E')))
      return QStringLiteral(
                 "<number:number-style style:name=\"%1\"><number:scientific-number "
                 "number:decimal-places=\"%2\" "
                 "number:min-integer-digits=\"1\" "
                 "number:min-exponent-digits=\"2\"/></number:number-style>")
          .arg(name)
          .arg(decimals);
    return QStringLiteral(
               "<number:number-style style:name=\"%1\"><number:number number:decimal-places=\"%2\" "
               "number:min-integer-digits=\"1\"%3/></number:number-style>")
        .arg(name)
        .arg(decimals)
        .arg(grouping ? QStringLiteral(" number:grouping=\"true\"") : QString());
  }
  QString body;
  bool afterHour = false;
  // Each turn takes one run of the same letter, in either case, and writes one element for it; j
  // marks where the run ends.
  for (qsizetype i = 0; i < code.size();) {
    const QChar c = code[i].toLower();
    qsizetype j = i;
    while (j < code.size() && code[j].toLower() == c) ++j;
    const int n = static_cast<int>(j - i);
    // Two or more letters ask for the padded form: "dd" shows 05 where "d" shows 5. Years are the
    // exception below, since "yy" already means the short form and only "yyyy" the long one.
    const QString longShort = n >= 2 ? QStringLiteral(" number:style=\"long\"") : QString();
    if (c == QLatin1Char('d'))
      body += QStringLiteral("<number:day") + longShort + QStringLiteral("/>");
    else if (c == QLatin1Char('y'))
      body += QStringLiteral("<number:year") +
              (n >= 4 ? QStringLiteral(" number:style=\"long\"") : QString()) +
              QStringLiteral("/>");
    else if (c == QLatin1Char('m'))
      body += (afterHour ? QStringLiteral("<number:minutes") : QStringLiteral("<number:month")) +
              longShort + QStringLiteral("/>");
    else if (c == QLatin1Char('h'))
      body += QStringLiteral("<number:hours") + longShort + QStringLiteral("/>");
    else if (c == QLatin1Char('s'))
      body += QStringLiteral("<number:seconds") + longShort + QStringLiteral("/>");
    else if (c == QLatin1Char('"')) {
      // A run of equal characters means nothing for a quote, so j is set again to the closing
      // quote. The text between the quotes is taken whole, and ++j then steps past the closing
      // one.
      j = code.indexOf(QLatin1Char('"'), i + 1);
      if (j < 0) j = code.size() - 1;
      body += QStringLiteral("<number:text>") + Esc(code.mid(i + 1, j - i - 1)) +
              QStringLiteral("</number:text>");
      ++j;
    } else {
      body +=
          QStringLiteral("<number:text>") + Esc(code.mid(i, n)) + QStringLiteral("</number:text>");
    }
    // Hours set the flag, and a colon or blank after them keeps it. In "dd.mm.yyyy hh:mm" the
    // first "mm" is thus written as the month and the second as minutes.
    if (c == QLatin1Char('h'))
      afterHour = true;
    else if (c != QLatin1Char(':') && c != QLatin1Char('m'))
      afterHour = afterHour && c == QLatin1Char(' ');
    i = j;
  }
  return QStringLiteral("<number:date-style style:name=\"%1\">%2</number:date-style>")
      .arg(name, body);
}

}  // namespace

// The table's key is the style's whole XML with "@NAME@" in place of the name, so two equal styles
// meet in one entry; with the real name inside, they would never compare equal. Names count up
// within a table ("co1", "co2"), and each table needs its own prefix to keep them apart. FXml
// keeps the order of first use.
QString OdfStyles::Name(QHash<QString, QString>& table, const QString& prefix, const QString& xml) {
  auto it = table.find(xml);
  if (it != table.end()) return *it;
  const QString name = prefix + QString::number(table.size() + 1);
  table.insert(xml, name);
  QString element = xml;
  element.replace(QLatin1String("@NAME@"), name);
  FXml.push_back(element);
  return name;
}

void OdfStyles::BeginSheet(int, std::span<const double> widths) {
  for (double w : widths)
    Name(FColumns, QStringLiteral("co"),
         QStringLiteral("<style:style style:name=\"@NAME@\" "
                        "style:family=\"table-column\"><style:table-column-properties "
                        "style:column-width=\"%1\"/></style:style>")
             .arg(Pt(w)));
}

// The first page of a sheet starts without a break. The flag is used up by the next Row.
void OdfStyles::BeginPage(int, int firstRow) { FBreakNext = firstRow > 0; }

namespace {

// Yields the inner XML of a cell style, which also serves as its key. In text documents font and
// alignment are left out, because they go into a paragraph style; cells that differ only in those
// then share one cell style.
QString CellKey(const grid::GridObject& o, bool textDocument) {
  const grid::CellStyle& s = o.style;
  // ODF takes the angle from 0 to 359, so a rotation of -90 is written as 270.
  QString x =
      QStringLiteral(
          "<style:table-cell-properties fo:border-left=\"%1\" fo:border-top=\"%2\" "
          "fo:border-right=\"%3\" "
          "fo:border-bottom=\"%4\" fo:padding=\"0.75pt\" style:vertical-align=\"%5\"%6%7%8/>")
          .arg(Border(s.left), Border(s.top), Border(s.right), Border(s.bottom),
               QLatin1String(s.vAlign == grid::VAlign::Top      ? "top"
                             : s.vAlign == grid::VAlign::Bottom ? "bottom"
                                                                : "middle"),
               s.fill ? QStringLiteral(" fo:background-color=\"%1\"").arg(Color(*s.fill))
                      : QString(),
               !textDocument && s.wrap ? QStringLiteral(" fo:wrap-option=\"wrap\"") : QString(),
               !textDocument && s.rotation ? QStringLiteral(" style:rotation-angle=\"%1\"")
                                                 .arg(((s.rotation % 360) + 360) % 360)
                                           : QString());
  if (!textDocument) x += ParagraphProperties(s) + TextProperties(s);
  return x;
}

}  // namespace

void OdfStyles::Row(int, double height, std::span<const grid::GridCell> cells) {
  // A page break belongs to the row style, so a row that opens a page gets a different style from
  // an equally high row inside it. Text documents break pages with a paragraph instead.
  Name(FRows, QStringLiteral("ro"),
       QStringLiteral(
           "<style:style style:name=\"@NAME@\" "
           "style:family=\"table-row\"><style:table-row-properties "
           "style:row-height=\"%1\" style:use-optimal-row-height=\"false\"%2/></style:style>")
           .arg(Pt(height), FBreakNext && !FTextDocument
                                ? QStringLiteral(" fo:break-before=\"page\"")
                                : QString()));
  FBreakNext = false;
  for (const grid::GridCell& c : cells) {
    const grid::GridObject& o = *c.object;
    QString dataStyle;
    // The number style has to be named before the cell style, since its name becomes part of the
    // cell style's XML. Text cells and cells in the general format have none.
    if (o.kind != grid::CellKind::Text && !o.numberFormat.isEmpty() && !FTextDocument)
      dataStyle = Name(FNumbers, QStringLiteral("N"),
                       NumberStyleXml(QStringLiteral("@NAME@"), o.numberFormat,
                                      o.kind == grid::CellKind::DateTime));
    Name(FCells, QStringLiteral("ce"),
         QStringLiteral(
             "<style:style style:name=\"@NAME@\" style:family=\"table-cell\"%1>%2</style:style>")
             .arg(dataStyle.isEmpty()
                      ? QString()
                      : QStringLiteral(" style:data-style-name=\"%1\"").arg(dataStyle),
                  CellKey(o, FTextDocument)));
    if (FTextDocument)
      Name(FParagraphs, QStringLiteral("P"),
           QStringLiteral(
               "<style:style style:name=\"@NAME@\" style:family=\"paragraph\">%1%2</style:style>")
               .arg(ParagraphProperties(o.style), TextProperties(o.style)));
  }
}

// Builds the same string as Row and looks it up. The two must be changed together: if they differ
// by one character, the lookup finds nothing and returns an empty name.
QString OdfStyles::CellStyle(const grid::GridObject& o) const {
  QString dataStyle;
  if (o.kind != grid::CellKind::Text && !o.numberFormat.isEmpty() && !FTextDocument)
    dataStyle = FNumbers.value(NumberStyleXml(QStringLiteral("@NAME@"), o.numberFormat,
                                              o.kind == grid::CellKind::DateTime));
  return FCells.value(
      QStringLiteral(
          "<style:style style:name=\"@NAME@\" style:family=\"table-cell\"%1>%2</style:style>")
          .arg(dataStyle.isEmpty() ? QString()
                                   : QStringLiteral(" style:data-style-name=\"%1\"").arg(dataStyle),
               CellKey(o, FTextDocument)));
}

QString OdfStyles::ParagraphStyle(const grid::GridObject& o) const {
  // Has to match the paragraph XML in Row. Paragraph styles are collected for text documents only.
  return FParagraphs.value(
      QStringLiteral(
          "<style:style style:name=\"@NAME@\" style:family=\"paragraph\">%1%2</style:style>")
          .arg(ParagraphProperties(o.style), TextProperties(o.style)));
}

QString OdfStyles::RowStyle(double height, bool pageBreak) const {
  // Must stay the same as the row XML in Row, including the condition for the break.
  return FRows.value(
      QStringLiteral(
          "<style:style style:name=\"@NAME@\" "
          "style:family=\"table-row\"><style:table-row-properties "
          "style:row-height=\"%1\" style:use-optimal-row-height=\"false\"%2/></style:style>")
          .arg(Pt(height), pageBreak && !FTextDocument ? QStringLiteral(" fo:break-before=\"page\"")
                                                       : QString()));
}

QString OdfStyles::ColumnStyle(double width) const {
  return FColumns.value(
      QStringLiteral("<style:style style:name=\"@NAME@\" "
                     "style:family=\"table-column\"><style:table-column-properties "
                     "style:column-width=\"%1\"/></style:style>")
          .arg(Pt(width)));
}

QString OdfStyles::AutomaticStyles() const {
  QString x = QStringLiteral("<office:automatic-styles>\n");
  // These two have fixed names because OpenTable refers to them directly.
  if (FTextDocument)
    x += QLatin1String(
        "<style:style style:name=\"PageBreak\" "
        "style:family=\"paragraph\"><style:paragraph-properties "
        "fo:break-before=\"page\"/></style:style>\n"
        "<style:style style:name=\"Grid\" style:family=\"table\"><style:table-properties "
        "table:align=\"left\"/></style:style>\n");
  // In order of first use, a number style comes before the cell styles that name it.
  for (const QString& s : FXml) x += s + QStringLiteral("\n");
  return x + QLatin1String("</office:automatic-styles>\n");
}

OdfTableWriter::OdfTableWriter(QIODevice& device, const OdfStyles& styles, bool textDocument,
                               bool pageBreaks)
    : FDevice(device), FStyles(styles), FTextDocument(textDocument), FPageBreaks(pageBreaks) {}

void OdfTableWriter::Write(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  if (FDevice.write(bytes) != bytes.size())
    throw Exception(QStringLiteral("Cannot write the document: %1").arg(FDevice.errorString()));
}

void OdfTableWriter::OpenTable() {
  QString x;
  // An empty paragraph carries the break between two page tables. FTables is still the number of
  // tables before this one, so the first gets no break.
  if (FTextDocument && FTables > 0) x += QLatin1String("<text:p text:style-name=\"PageBreak\"/>\n");
  x += QStringLiteral("<table:table table:name=\"%1%2\"%3>\n")
           .arg(FTextDocument ? QStringLiteral("Страница") : QStringLiteral("Лист"))
           .arg(++FTables)
           .arg(FTextDocument ? QStringLiteral(" table:style-name=\"Grid\"") : QString());
  // Every table repeats the column definitions, so BeginSheet must have set the widths by now.
  for (double w : FWidths)
    x += QStringLiteral("<table:table-column table:style-name=\"%1\"/>\n")
             .arg(FStyles.ColumnStyle(w));
  Write(x);
  FTableOpen = true;
  // Cell spans do not reach from one table into the next.
  std::fill(FCoveredUntil.begin(), FCoveredUntil.end(), -1);
}

void OdfTableWriter::CloseTable() {
  // Lets BeginPage call this before the first table without writing a stray end tag.
  if (!FTableOpen) return;
  Write(QStringLiteral("</table:table>\n"));
  FTableOpen = false;
}

void OdfTableWriter::BeginSheet(int sheet, std::span<const double> widths) {
  FSheet = sheet;
  FWidths.assign(widths.begin(), widths.end());
  // One entry per column: the last row that a spanning cell above still covers, or -1 for none.
  FCoveredUntil.assign(FWidths.size(), -1);
  // A spreadsheet has one table per sheet. A text document has one per page, opened by BeginPage.
  if (!FTextDocument) OpenTable();
}

void OdfTableWriter::BeginPage(int, int firstRow) {
  if (FTextDocument) {
    CloseTable();
    OpenTable();
  } else {
    // Kept until the next Row, which asks for a row style with the break.
    FBreakNext = FPageBreaks && firstRow > 0;
  }
}

void OdfTableWriter::Row(int row, double height, std::span<const grid::GridCell> cells) {
  QString x = QStringLiteral("<table:table-row table:style-name=\"%1\">")
                  .arg(FStyles.RowStyle(height, FBreakNext));
  FBreakNext = false;
  const int columns = static_cast<int>(FWidths.size());
  std::size_t next = 0;
  // Every column position must be accounted for, by a cell, a covered cell or an empty one. With
  // four columns and one cell at column 1 spanning two, the row holds an empty cell, the cell, a
  // covered cell and an empty cell. The cells must come in ascending column order: one whose
  // column has been passed would never match and would hold back those after it.
  for (int col = 0; col < columns;) {
    if (next < cells.size() && cells[next].col == col) {
      const grid::GridCell& c = cells[next++];
      const grid::GridObject& o = *c.object;
      x += QStringLiteral("<table:table-cell table:style-name=\"%1\"").arg(FStyles.CellStyle(o));
      if (c.colSpan > 1 || c.rowSpan > 1)
        x += QStringLiteral(" table:number-columns-spanned=\"%1\" table:number-rows-spanned=\"%2\"")
                 .arg(c.colSpan)
                 .arg(c.rowSpan);
      if (o.kind == grid::CellKind::Number) {
        x += QStringLiteral(" office:value-type=\"float\" office:value=\"%1\"")
                 .arg(QString::number(o.number, 'g', 15));
      } else if (o.kind == grid::CellKind::DateTime) {
        // Reverses ParseDateSerial: 45356.75 gives day 45356 and 18:00. floor, unlike truncation,
        // also suits dates before the origin: -0.25 is 18:00 on the day before. The remainder
        // keeps the rounded milliseconds below a full day, which QTime would not accept.
        const double days = std::floor(o.number);
        const QDateTime when(
            QDate(1899, 12, 30).addDays(static_cast<qint64>(days)),
            QTime::fromMSecsSinceStartOfDay(
                static_cast<int>(std::lround((o.number - days) * 86400000.0)) % 86400000));
        x += QStringLiteral(" office:value-type=\"date\" office:date-value=\"%1\"")
                 .arg(when.toString(Qt::ISODate));
      } else {
        x += QLatin1String(" office:value-type=\"string\"");
      }
      x += QLatin1Char('>');
      const QString para =
          FTextDocument
              ? QStringLiteral("<text:p text:style-name=\"%1\">").arg(FStyles.ParagraphStyle(o))
              : QStringLiteral("<text:p>");
      // Each line becomes a paragraph of its own. Empty text still yields one empty paragraph,
      // since split returns one empty string for it.
      const QStringList lines = o.text.split(QLatin1Char('\n'));
      // References to report pages ("@") and anchors ("#") are written as plain text.
      const bool link = !o.url.isEmpty() && !o.url.startsWith(QLatin1Char('@')) &&
                        !o.url.startsWith(QLatin1Char('#'));
      for (const QString& line : lines) {
        // Readers collapse a run of blanks into one, so the second of each pair becomes an
        // element: "a  b" turns into "a <text:s/>b". Escaping comes first, or it would escape that
        // element too.
        QString body = Esc(line).replace(QLatin1String("  "), QLatin1String(" <text:s/>"));
        if (link)
          body = QStringLiteral("<text:a xlink:type=\"simple\" xlink:href=\"%1\">%2</text:a>")
                     .arg(Esc(o.url), body);
        x += para + body + QStringLiteral("</text:p>");
      }
      x += QLatin1String("</table:table-cell>");
      for (int k = 1; k < c.colSpan; ++k) x += QLatin1String("<table:covered-table-cell/>");
      // A cell in row 5 with a row span of 3 marks its columns up to row 7, so rows 6 and 7 write
      // covered cells there and row 8 is free again.
      for (int k = 0; k < c.colSpan && col + k < columns; ++k)
        FCoveredUntil[col + k] = row + c.rowSpan - 1;
      col += c.colSpan;
    } else if (FCoveredUntil[col] >= row && FCoveredUntil[col] != -1 && col < columns) {
      x += QLatin1String("<table:covered-table-cell/>");
      ++col;
    } else {
      x += QLatin1String("<table:table-cell/>");
      ++col;
    }
  }
  x += QLatin1String("</table:table-row>\n");
  Write(x);
}

// In a text document the table of the last page is still open at this point, since otherwise only
// the next BeginPage closes one.
void OdfTableWriter::EndSheet() {
  if (!FTextDocument)
    CloseTable();
  else if (FTableOpen)
    CloseTable();
}

void WriteOdfPackage(QIODevice& device, const QString& mimeType,
                     const std::vector<OdfPart>& parts) {
  std::vector<ZipPart> members;
  members.reserve(parts.size() + 2);
  // ODF wants "mimetype" as the first entry and uncompressed, so that the type can be read without
  // unpacking. It is the only member whose last field is true.
  members.push_back({QStringLiteral("mimetype"), {}, mimeType.toUtf8(), true});
  QString manifest = QStringLiteral(
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                         "manifest:version=\"1.2\">\n"
                         " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                         "manifest:media-type=\"%1\"/>\n")
                         .arg(mimeType);
  for (const OdfPart& part : parts) {
    // Parts are given by the path of a file, while the mimetype and the manifest are passed as
    // bytes.
    members.push_back({part.name, part.filePath, {}, false});
    // Name and media type are inserted without escaping, so they must already be fit for an XML
    // attribute.
    manifest +=
        QStringLiteral(
            " <manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>\n")
            .arg(part.name, part.mediaType);
  }
  manifest += QLatin1String("</manifest:manifest>\n");
  // Added last, once every part has been listed in it.
  members.push_back({QStringLiteral("META-INF/manifest.xml"), {}, manifest.toUtf8(), false});
  WriteZipPackage(device, members);
}

}  // namespace zarvel
