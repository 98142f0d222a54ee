/*
 * Builds an XLSX package from sheets that are finished one at a time. BeginSheet opens a
 * SheetPart, EndSheet stores the paths of its finished files in FSheets, and Write closes the last
 * sheet, builds the small parts in memory and hands everything to WriteZipPackage. A sheet's
 * position in FSheets plus one is its number in file names, sheetId and relationship ids, so the
 * functions that loop over FSheets must keep numbering alike. Cells and pictures must be
 * registered before Write, which reads the style table and the picture count.
 */
#include "kit/export/xlsx/workbook.h"

#include "base/exception.h"
#include "kit/export/xlsx/package_names.h"
#include "kit/export/xml_text.h"
#include "kit/export/zip_package.h"

#include <QDateTime>

namespace zarvel::xlsx {

namespace {

const char* const kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kOfficeType = "application/vnd.openxmlformats-officedocument.";

// Part names in the content types list start with a slash, while the same names in the zip do not,
// so the slash is added here.
QByteArray Override(const QByteArray& part, const char* type) {
  return "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
}

// The QByteArray makes the plus a concatenation; two plain char pointers could not be added.
QByteArray OfficeType(const char* type) { return kOfficeType + QByteArray(type); }

// Relationship ids are local to their own .rels part, so rId1 here does not clash with the rId1 of
// the first sheet in WorkbookRelations.
QByteArray PackageRelations() {
  return kRelationshipsHead + Relationship("rId1", "officeDocument", "xl/workbook.xml") +
         QByteArray(
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
             "2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>") +
         Relationship("rId3", "extended-properties", "docProps/app.xml") + kRelationshipsTail;
}

// The name goes in as it is and must be a valid tag; only the text is escaped, so "A&B" becomes
// "A&amp;B".
QByteArray Element(const char* name, const QString& text) {
  QByteArray x = QByteArray("<") + name + ">";
  AppendXmlText(x, text);
  return x + "</" + name + ">";
}

QByteArray CoreProperties(const QString& title, const QString& author) {
  // One UTC reading serves both created and modified, so they are equal; for UTC, Qt::ISODate ends
  // the time with "Z", the zone that W3CDTF requires.
  const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
  return kXmlHead +
         QByteArray(
             "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
             "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
             "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">") +
         (title.isEmpty() ? QByteArray() : Element("dc:title", title)) +
         Element("dc:creator", author) + Element("cp:lastModifiedBy", author) +
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now +
         "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
         "</dcterms:modified></cp:coreProperties>";
}

QByteArray AppProperties() {
  return kXmlHead + QByteArray(
                        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "extended-properties\"><Application>Zarvel</Application></Properties>");
}

}  // namespace

// FDir is declared before FMedia and so is built first, which lets FMedia take its path. The check
// in the body runs only after both exist.
Workbook::Workbook(QString sheetWord) : FSheetWord(std::move(sheetWord)), FMedia(FDir.path()) {
  if (!FDir.isValid())
    throw Exception(QStringLiteral("Cannot create a temporary folder for the workbook"));
}

// EndSheet must run first: it adds the previous sheet to FSheets, and the new number is that size
// plus one. The returned reference points into FSheet and dangles after the next BeginSheet,
// EndSheet or Write.
SheetPart& Workbook::BeginSheet(std::span<const double> columnWidths, bool gridLines) {
  EndSheet();
  return FSheet.emplace(FDir.path(), int(FSheets.size()) + 1, columnWidths, gridLines);
}

void Workbook::EndSheet() {
  // With no sheet open this does nothing, so BeginSheet and Write can call it unconditionally.
  if (!FSheet) return;
  FSheets.push_back(FSheet->Finish());
  FSheet.reset();
}

QByteArray Workbook::ContentTypes() const {
  QByteArray x =
      kXmlHead +
      QByteArray(
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Default Extension=\"png\" ContentType=\"image/png\"/>") +
      Override("xl/workbook.xml", OfficeType("spreadsheetml.sheet.main+xml")) +
      Override("xl/styles.xml", OfficeType("spreadsheetml.styles+xml")) +
      Override("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml") +
      Override("docProps/app.xml", OfficeType("extended-properties+xml"));
  const QByteArray sheetType = OfficeType("spreadsheetml.worksheet+xml");
  const QByteArray drawingType = OfficeType("drawing+xml");
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    const QByteArray n = QByteArray::number(qsizetype(i + 1));
    x += Override("xl/worksheets/sheet" + n + ".xml", sheetType);
    // A drawing takes its sheet's number, so numbers may have gaps: if only sheet 3 has pictures,
    // the one drawing is drawing3.xml. Write tests the same field, which keeps this list and the
    // package in step.
    if (!FSheets[i].drawing.isEmpty())
      x += Override("xl/drawings/drawing" + n + ".xml", drawingType);
  }
  return x + "</Types>";
}

QByteArray Workbook::WorkbookXml() const {
  QByteArray x = kXmlHead + QByteArray("<workbook xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" +
                 kRelationshipsNamespace + "\"><bookViews><workbookView/></bookViews><sheets>";
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    const QByteArray n = QByteArray::number(qsizetype(i + 1));
    x += "<sheet name=\"";
    AppendXmlText(x, FSheetWord + QString::fromLatin1(n));
    x += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
  }
  return x + "</sheets></workbook>";
}

QByteArray Workbook::WorkbookRelations() const {
  QByteArray x = kRelationshipsHead;
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    const QByteArray n = QByteArray::number(qsizetype(i + 1));
    x += Relationship("rId" + n, kWorksheetRelationship, "worksheets/sheet" + n + ".xml");
  }
  // The styles take the first id after the sheets: with three sheets they get rId4, leaving rId1
  // to rId3 equal to the sheet numbers that WorkbookXml refers to.
  x += Relationship("rId" + QByteArray::number(qsizetype(FSheets.size() + 1)), kStylesRelationship,
                    "styles.xml");
  return x + kRelationshipsTail;
}

void Workbook::Write(QIODevice& device, const QString& title, const QString& author) {
  EndSheet();
  // A workbook must have at least one sheet. Going through BeginSheet gives the empty one a real
  // file and an FSheets entry, so the code below needs no special case.
  if (FSheets.empty()) {
    BeginSheet({}, true);
    EndSheet();
  }
  // These parts are built only now because three of them list FSheets, which is complete once the
  // last sheet has ended. Each fills `bytes` and leaves the path empty; the sheet parts below do
  // the reverse.
  std::vector<ZipPart> parts = {
      {QStringLiteral("[Content_Types].xml"), {}, ContentTypes(), false},
      {QStringLiteral("_rels/.rels"), {}, PackageRelations(), false},
      {QStringLiteral("docProps/app.xml"), {}, AppProperties(), false},
      {QStringLiteral("docProps/core.xml"), {}, CoreProperties(title, author), false},
      {QStringLiteral("xl/workbook.xml"), {}, WorkbookXml(), false},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), {}, WorkbookRelations(), false},
      {QStringLiteral("xl/styles.xml"), {}, FStyles.Xml(), false},
  };
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    const SheetPart::Files& f = FSheets[i];
    const QString n = QString::number(i + 1);
    parts.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), f.sheet, {}, false});
    if (!f.sheetRelations.isEmpty())
      parts.push_back({QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(n),
                       f.sheetRelations,
                       {},
                       false});
    if (f.drawing.isEmpty()) continue;
    parts.push_back({QStringLiteral("xl/drawings/drawing%1.xml").arg(n), f.drawing, {}, false});
    parts.push_back({QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(n),
                     f.drawingRelations,
                     {},
                     false});
  }
  // Pictures are compressed already.
  for (int m = 1; m <= FMedia.Count(); ++m)
    parts.push_back({QStringLiteral("xl/media/image%1.png").arg(m), FMedia.Path(m), {}, true});
  WriteZipPackage(device, parts);
}

}  // namespace zarvel::xlsx
