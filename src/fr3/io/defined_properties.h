#pragma once

#include "fr3/io/graphic_data.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>

namespace zarvel {

class TfrxComponent;
class TfrxPersistent;
class TfrxPicture;
class TfrxXMLSerializer;

// The defined (non-published) properties of the stored classes and the PropData attribute that
// carries them, in the order they are written within one object (inherited ones first):
//
//   every component          "Left", "Top"       its design position, when not 0 (kept as read)
//   TfrxReport               "Datasets"          collection of TfrxDataSetItem, always
//                            "Variables"         collection of TfrxVariable, always
//                            "Style"             collection of TfrxStyleItem, always
//   TfrxDialogComponent      "pLeft", "pTop"     Left and Top rounded, when in a report
//   TfrxCustomQuery          "Parameters"        collection of parameter items, always
//   TfrxCustomCrossView      "Memos"             binary: the cross table's memo document, always
//   TfrxRichView             "RichEdit"          binary: the RTF text, always
//   TfrxOLEView              "OLE"               binary: the OLE object, when present
//   TfrxChartView            "Chart", "ChartElevation", "SeriesData", always
//   picture sub-objects      "Data"              the graphic (see TfrxGraphic), when present
//
// Values of classes whose behaviour lies outside this library (queries, cross tables, rich text,
// OLE objects, charts) and design positions are kept exactly as read and written back unchanged.

// The binary property data layer as the serializer's PropData handler: the process default of
// every serializer (see frxDefaultPropDataHandler), so no caller installs it.
class TfrxPropDataHandler;
TfrxPropDataHandler& frxBinaryPropDataHandler();

// Reads one PropData value (hexadecimal text) into `obj`. Entries naming a published property of
// the object set it; entries naming a defined property are read by it. A name nobody takes, a value
// of an unexpected type or any other error ends the reading of this attribute silently; what was
// read before stays.
void ReadPropData(TfrxXMLSerializer& serializer, TfrxPersistent& obj, std::string_view hexValue);

// The PropData value of `obj` (the hexadecimal stream), or empty when no defined property has
// data or when the stream's CRC-32 equals that of the ancestor's defined properties.
QString WritePropData(TfrxXMLSerializer& serializer, const TfrxPersistent& obj,
                      const TfrxPersistent* ancestor);

// The binary stream of the defined properties of `obj` (empty when none has data).
QByteArray DefinedPropertiesStream(TfrxXMLSerializer* serializer, const TfrxPersistent& obj,
                                   const TfrxPersistent* ancestor);

// The graphic of a picture sub-object (empty when it has none), and setting it (an empty graphic
// removes it).
TfrxGraphic PictureGraphic(const TfrxPicture& picture);
void SetPictureGraphic(TfrxPicture& picture, const TfrxGraphic& graphic);

// The value bytes (type byte included) of a defined property kept as read, or empty when the
// object keeps none of that name.
QByteArray KeptDefinedValue(const TfrxPersistent& obj, std::string_view name);
void SetKeptDefinedValue(TfrxPersistent& obj, std::string_view name, const QByteArray& valueBytes);

}  // namespace zarvel
