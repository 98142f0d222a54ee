/*
 * Streams one worksheet to disk: the constructor writes everything up to the start of the cell
 * data, then BeginRow and the cell methods append to the sheet's spool. Merges and links come at
 * any time between cells but belong after them, so they wait in side spools that are made on first
 * use. Finish copies these in behind the cells, adds breaks and the drawing reference, and closes
 * the files. It must be the last call, made once.
 */
#include "kit/export/xlsx/sheet_part.h"

#include "kit/export/xlsx/package_names.h"
#include "kit/export/xml_text.h"

#include <QDir>

#include <charconv>
#include <cmath>

namespace zarvel::xlsx {

namespace {

constexpr int kMaxLinks = 65530;       // of one sheet, as spreadsheet applications accept
constexpr int kMaxBreaks = 1023;       // row breaks of one sheet
constexpr int kMaxTextLength = 32767;  // characters of one cell

void AppendColumn(QByteArray& out, int col) {
  char letters[4];
  int n = 0;
  // Letters come out last first, in a base 26 without a zero, hence the c - 1. Column 27 starts as
  // c = 28 and gives 'B', then c = 1 gives 'A'; reversed below, that is "AB".
  for (int c = col + 1; c > 0 && n < 4; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
  while (n > 0) out.append(letters[--n]);
}

// A column's width in characters of the default font, whose digits are 7 pixels wide, stored
// truncated to 1/256 of a character as spreadsheet applications store it.
QByteArray ColumnWidth(double pixels) {
  // A negative width counts as 0. For 64 pixels, 64 * 256 / 7 is 2340.57, cut to 2340, and 2340 /
  // 256 gives 9.140625.
  const long px = std::max(0L, std::lround(pixels));
  return XmlNumber(std::floor(double(px) * 256 / 7) / 256);
}

// Tells whether Text must ask for xml:space="preserve", without which a reader may drop blanks at
// the ends of the text.
bool HasEdgeSpace(QStringView text) {
  auto space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  return !text.isEmpty() && (space(text.front()) || space(text.back()));
}

// At most a cell's length, not cutting a surrogate pair.
QStringView CellText(QStringView text) {
  if (text.size() <= kMaxTextLength) return text;
  // When the last unit that fits is the first half of a surrogate pair, the cut falls one earlier,
  // at 32,766, as half a pair cannot be encoded as valid UTF-8.
  const qsizetype cut =
      text[kMaxTextLength - 1].isHighSurrogate() ? kMaxTextLength - 1 : kMaxTextLength;
  return text.first(cut);
}

}  // namespace

SheetPart::SheetPart(const QString& folder, int number, std::span<const double> columnWidths,
                     bool gridLines)
    : FFolder(folder),
      FNumber(number),
      FSheet(QDir(folder).filePath(QStringLiteral("sheet%1.xml").arg(number)),
             QStringLiteral("sheet %1").arg(number)) {
  QByteArray& x = FSheet.Buffer();
  x += kXmlHead;
  x += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"";
  x += kRelationshipsNamespace;
  x += "\"><sheetViews><sheetView";
  if (!gridLines) x += " showGridLines=\"0\"";
  if (number == 1) x += " tabSelected=\"1\"";
  x += " workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  // The format does not allow an empty cols element, so without widths it is left out.
  if (!columnWidths.empty()) {
    x += "<cols>";
    for (std::size_t c = 0; c < columnWidths.size(); ++c) {
      const QByteArray n = QByteArray::number(qsizetype(c + 1));
      x += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + ColumnWidth(columnWidths[c]) +
           "\" customWidth=\"1\"/>";
    }
    x += "</cols>";
  }
  x += "<sheetData>";
  FSheet.Commit();
}

void SheetPart::BeginRow(int row, double height) {
  QByteArray& x = FSheet.Buffer();
  // A row is closed only when the next one starts or in Finish, so cells can be appended in
  // between without knowing which is the last.
  if (FRowOpen) x += "</row>";
  FRowRef = QByteArray::number(row + 1);
  // Heights are stored in points, 0.75 of a pixel at 96 dpi: 20 pixels become 15. Negative heights
  // become 0.
  x += "<row r=\"" + FRowRef + "\" ht=\"" + XmlNumber(0.75 * std::max(0L, std::lround(height))) +
       "\" customHeight=\"1\">";
  FRowOpen = true;
  FSheet.Commit();
}

// Writes only the start of a cell and leaves its tag open, so the caller adds further attributes
// or the closing bracket, and then commits. Column 1 in the third row with format 2 gives <c
// r="B3" s="2". Needs a row begun, as the reference ends with FRowRef.
void SheetPart::Cell(int col, int format) {
  QByteArray& x = FSheet.Buffer();
  x += "<c r=\"";
  AppendColumn(x, col);
  x += FRowRef;
  // Format 0 is the default cell format, which a cell has without naming it.
  if (format > 0) {
    x += "\" s=\"";
    x += QByteArray::number(format);
  }
  x += '"';
}

void SheetPart::Number(int col, int format, double value) {
  if (!std::isfinite(value)) return Blank(col, format);  // no number a cell can hold
  Cell(col, format);
  char digits[32];
  // Gives the shortest digits that read back as the same double, with a decimal point whatever the
  // locale. They take at most 24 characters, so the buffer is large enough.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  QByteArray& x = FSheet.Buffer();
  x += "><v>";
  x.append(digits, end - digits);
  x += "</v></c>";
  FSheet.Commit();
}

void SheetPart::Text(int col, int format, QStringView text) {
  Cell(col, format);
  QByteArray& x = FSheet.Buffer();
  const QStringView kept = CellText(text);
  // Looks at the shortened text, since the cut can leave a blank at the new end.
  x += HasEdgeSpace(kept) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                          : " t=\"inlineStr\"><is><t>";
  AppendXmlText(x, kept);
  x += "</t></is></c>";
  FSheet.Commit();
}

void SheetPart::Blank(int col, int format) {
  Cell(col, format);
  FSheet.Buffer() += "/>";
  FSheet.Commit();
}

namespace {

void AppendRange(QByteArray& x, int firstRow, int firstCol, int lastRow, int lastCol) {
  AppendColumn(x, firstCol);
  x += QByteArray::number(firstRow + 1);
  x += ':';
  AppendColumn(x, lastCol);
  x += QByteArray::number(lastRow + 1);
}

}  // namespace

void SheetPart::Merge(int firstRow, int firstCol, int lastRow, int lastCol) {
  if (!FMerges)
    FMerges.emplace(QDir(FFolder).filePath(QStringLiteral("sheet%1.merges").arg(FNumber)),
                    QStringLiteral("merged cells of sheet %1").arg(FNumber));
  QByteArray& x = FMerges->Buffer();
  x += "<mergeCell ref=\"";
  AppendRange(x, firstRow, firstCol, lastRow, lastCol);
  x += "\"/>";
  FMerges->Commit();
  // Counted here because the list's heading, written in Finish, needs the number before the list
  // itself is copied.
  ++FMergeCount;
}

// Makes the spool with its opening markup on the first call, so whichever of Link and Finish comes
// first starts the part correctly.
Spool& SheetPart::Relations() {
  if (!FRelations) {
    FRelations.emplace(QDir(FFolder).filePath(QStringLiteral("sheet%1.xml.rels").arg(FNumber)),
                       QStringLiteral("relationships of sheet %1").arg(FNumber));
    FRelations->Append(kRelationshipsHead);
  }
  return *FRelations;
}

bool SheetPart::Link(int row, int col, QStringView url) {
  if (FLinkCount >= kMaxLinks) return false;
  if (!FLinks)
    FLinks.emplace(QDir(FFolder).filePath(QStringLiteral("sheet%1.links").arg(FNumber)),
                   QStringLiteral("links of sheet %1").arg(FNumber));
  // The same id ties the hyperlink element to its relationship. Links use rId1 to rIdN without
  // gaps, which lets Finish give the drawing the next one.
  const QByteArray id = "rId" + QByteArray::number(++FLinkCount);
  QByteArray& x = FLinks->Buffer();
  x += "<hyperlink ref=\"";
  AppendColumn(x, col);
  x += QByteArray::number(row + 1) + "\" r:id=\"" + id + "\"/>";
  FLinks->Commit();
  Relations().Append(ExternalRelationship(id, kHyperlinkRelationship, url));
  return true;
}

void SheetPart::Picture(int row, int col, QSizeF size, int media) {
  if (!FDrawing) FDrawing.emplace(FFolder, FNumber);
  FDrawing->Add(row, col, size, media);
}

void SheetPart::Break(int row) {
  if (FBreaks.size() < kMaxBreaks) FBreaks.push_back(row);
}

// The order of the blocks below is the one the worksheet schema prescribes; a reader may reject
// the sheet if they are moved.
SheetPart::Files SheetPart::Finish() {
  if (FRowOpen) FSheet.Append("</row>");
  FSheet.Append("</sheetData>");
  if (FMerges) {
    FSheet.Append("<mergeCells count=\"" + QByteArray::number(FMergeCount) + "\">");
    FSheet.Take(*FMerges);
    FSheet.Append("</mergeCells>");
  }
  if (FLinks) {
    FSheet.Append("<hyperlinks>");
    FSheet.Take(*FLinks);
    FSheet.Append("</hyperlinks>");
  }
  FSheet.Append(
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/>");
  if (!FBreaks.empty()) {
    const QByteArray count = QByteArray::number(qsizetype(FBreaks.size()));
    QByteArray x = "<rowBreaks count=\"" + count + "\" manualBreakCount=\"" + count + "\">";
    // The id is the row as counted from 0, and the break lies above it: a break above row 10,
    // shown as row 11, is written as 10.
    for (int row : FBreaks)
      x += "<brk id=\"" + QByteArray::number(row) + "\" max=\"16383\" man=\"1\"/>";
    FSheet.Append(x + "</rowBreaks>");
  }
  Files files;
  if (FDrawing) {
    // The first id that no link uses: after three links the drawing is rId4, and without links
    // rId1.
    const QByteArray id = "rId" + QByteArray::number(FLinkCount + 1);
    FSheet.Append("<drawing r:id=\"" + id + "\"/>");
    Relations().Append(Relationship(id, kDrawingRelationship,
                                    "../drawings/drawing" + QByteArray::number(FNumber) + ".xml"));
    std::tie(files.drawing, files.drawingRelations) = FDrawing->Finish();
  }
  FSheet.Append("</worksheet>");
  FSheet.Close();
  files.sheet = FSheet.Path();
  // Comes after the drawing block, which may itself create this spool or add to it.
  if (FRelations) {
    FRelations->Append(kRelationshipsTail);
    FRelations->Close();
    files.sheetRelations = FRelations->Path();
  }
  return files;
}

}  // namespace zarvel::xlsx
