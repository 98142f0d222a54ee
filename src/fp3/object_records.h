#pragma once

#include <QString>

#include <functional>

namespace zarvel {

class TfrxComponent;
class TfrxXMLSerializer;

// Object records: the text form of one report object inside a prepared page. A record holds only
// what differs from the object's source object, as pieces ` name="value"` in a fixed order:
// floating-point values in the general format with the locale's decimal separator (written only
// when they moved by more than 0.0001), integers and colours in decimal, Booleans "1"/"0",
// enumerations as ordinals, sets as bit masks, texts escaped.

// Component styles, as the prepared pages store reads them.
enum TfrxComponentStyle : unsigned {
  csContainer = 1u << 0,       // holds other objects (cross tables)
  csPreviewVisible = 1u << 1,  // appears in prepared pages
  csDefaultDiff = 1u << 2,     // its record carries its full text instead of a difference
};
unsigned ComponentStyle(const TfrxComponent& obj);

// The base difference: position and size ("t" always for bands), visibility, the font pieces when
// the object does not take its parent's font, ParentFont and Tag.
QString BaseDiff(const TfrxComponent& obj, const TfrxComponent& source);

// The difference of the object's class (view, frame, memo, shape, dot-matrix, group header,
// picture). Writing a memo's difference moves its last-paragraph-break flag into its
// first-paragraph-break flag; `storePicture` is called for a picture object before its
// difference is made, so that its ImageIndex is current.
QString Diff(TfrxComponent& obj, const TfrxComponent& source,
             const std::function<void(TfrxComponent&)>& storePicture);

// The object's full text (its attributes as the serializer writes them, without the leading
// blank), then, when a source is given, a blank and the base difference against it. A null band
// also carries "l" and "t".
QString AllDiff(TfrxXMLSerializer& serializer, TfrxComponent& obj, const TfrxComponent* source);

}  // namespace zarvel
