#pragma once

#include <QByteArray>
#include <QStringView>

namespace zarvel::xlsx {

// Names the parts of a workbook package refer to each other by, and what every part starts with.

// The declaration each XML part opens with.
inline constexpr char kXmlHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A number as attribute values write it: up to 15 significant digits, no trailing zeros.
inline QByteArray XmlNumber(double value) { return QByteArray::number(value, 'g', 15); }

inline constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kHyperlinkRelationship[] = "hyperlink";
inline constexpr char kImageRelationship[] = "image";
inline constexpr char kDrawingRelationship[] = "drawing";
inline constexpr char kWorksheetRelationship[] = "worksheet";
inline constexpr char kStylesRelationship[] = "styles";

// The start and end of a relationships part.
inline constexpr char kRelationshipsHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
inline constexpr char kRelationshipsTail[] = "</Relationships>";

// One relationship of a part to an internal target, of an office document type ("image").
QByteArray Relationship(const QByteArray& id, const char* type, const QByteArray& target);
// A relationship to an address outside the package: `url` as an escaped URI reference.
QByteArray ExternalRelationship(const QByteArray& id, const char* type, QStringView url);

}  // namespace zarvel::xlsx
