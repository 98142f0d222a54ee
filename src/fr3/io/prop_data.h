#pragma once

#include <QString>

#include <string_view>

namespace zarvel {

class TfrxComponent;
class TfrxPersistent;
class TfrxXMLSerializer;

// The binary property data layer as the serializer sees it: an object's non-published (defined)
// properties travel in one "PropData" attribute (with the object's name prefix) as hexadecimal
// text. The serializer calls the handler installed on it, or the process default.
//
// The default handler is the binary property data layer (fr3/io/defined_properties.h), which reads
// the data into the objects' defined properties and writes it from them. The keep handler instead
// keeps each PropData value verbatim on the object it was read into (TfrxPersistent::KeptPropData)
// and writes it back unchanged; one object's data must go through one of the two, not both.
class TfrxPropDataHandler {
public:
  virtual ~TfrxPropDataHandler() = default;

  // The attribute value (hexadecimal digits) for `obj`'s defined properties, or empty for no
  // attribute (none, or equal to the ancestor's). Called after the published properties.
  virtual QString WritePropData(TfrxXMLSerializer& serializer, TfrxPersistent& obj,
                                TfrxPersistent* ancestor) = 0;
  // Reads one PropData value (raw attribute text, never unescaped) into `obj`. Errors inside the
  // data end this attribute silently; the handler must not let them escape.
  virtual void ReadPropData(TfrxXMLSerializer& serializer, TfrxPersistent& obj,
                            std::string_view value) = 0;
  // The reference phase of a read: begins before a tree or a text is applied (with the component
  // references are resolved against) and ends after the serializer resolved its own references.
  virtual void BeginReferences(TfrxXMLSerializer&, TfrxComponent* /*root*/) {}
  virtual void EndReferences(TfrxXMLSerializer&, bool /*resolve*/) {}
};

// The handler that keeps PropData values verbatim (see above).
TfrxPropDataHandler& frxKeepPropDataHandler();
// The handler new serializers use: the binary property data layer (frxBinaryPropDataHandler) unless
// another is installed. Install once, at start-up, before serializers run (not synchronised).
TfrxPropDataHandler& frxDefaultPropDataHandler();
void frxSetDefaultPropDataHandler(TfrxPropDataHandler* handler);  // none restores the binary layer

}  // namespace zarvel
