/*
 * Writes a sheet's drawing XML and its relationships side by side, each through its own Spool. The
 * constructor puts the opening markup into both, Add appends an anchor to one and the relationship
 * it refers to into the other, and Finish adds the closing tags. Finish comes last and once, as it
 * closes both files.
 */
#include "kit/export/xlsx/drawing_part.h"

#include "kit/export/xlsx/package_names.h"

#include <QDir>

#include <cmath>

namespace zarvel::xlsx {

namespace {

constexpr double kEmuPerPixel = 9525;  // English metric units of a pixel at 96 dpi

// Rounds to a whole unit, since the format takes integers here: 10 pixels give 95250.
QByteArray Emu(double pixels) { return QByteArray::number(std::llround(pixels * kEmuPerPixel)); }

}  // namespace

DrawingPart::DrawingPart(const QString& folder, int sheet)
    : FAnchors(QDir(folder).filePath(QStringLiteral("drawing%1.xml").arg(sheet)),
               QStringLiteral("drawing of sheet %1").arg(sheet)),
      FRelations(QDir(folder).filePath(QStringLiteral("drawing%1.xml.rels").arg(sheet)),
                 QStringLiteral("drawing relationships of sheet %1").arg(sheet)) {
  FAnchors.Append(
      kXmlHead +
      QByteArray(
          "<xdr:wsDr "
          "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"") +
      kRelationshipsNamespace + "\">");
  FRelations.Append(kRelationshipsHead);
}

void DrawingPart::Add(int row, int col, QSizeF size, int media) {
  // The counter goes up first and is read again below: the first picture gets relationship rId1,
  // name "Picture 1" and shape id 2.
  const QByteArray n = QByteArray::number(++FPictures);
  const QByteArray ext = "cx=\"" + Emu(size.width()) + "\" cy=\"" + Emu(size.height()) + "\"";
  FAnchors.Append("<xdr:oneCellAnchor><xdr:from><xdr:col>" + QByteArray::number(col) +
                  "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + QByteArray::number(row) +
                  "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext " + ext +
                  "/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + QByteArray::number(FPictures + 1) +
                  "\" name=\"Picture " + n +
                  "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr>"
                  "</xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId" +
                  n +
                  "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>"
                  "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
                  "</xdr:pic><xdr:clientData/></xdr:oneCellAnchor>");
  // The id must match the r:embed above. A picture shown twice gets two relationships that lead to
  // the same media file.
  FRelations.Append(Relationship("rId" + n, kImageRelationship,
                                 "../media/image" + QByteArray::number(media) + ".png"));
}

std::pair<QString, QString> DrawingPart::Finish() {
  FAnchors.Append("</xdr:wsDr>");
  FRelations.Append(kRelationshipsTail);
  // Closing flushes the buffers, so the paths returned name complete files.
  FAnchors.Close();
  FRelations.Close();
  return {FAnchors.Path(), FRelations.Path()};
}

}  // namespace zarvel::xlsx
