#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel {

class TfrxClassInfo;
struct TfrxPropInfo;

// An attribute text read into many objects of one class (the part every record of one source
// object shares): the first object it is read into is read as usual while the plain assignments
// each attribute made are noted, and the further objects of that class get those assignments
// replayed, without scanning, looking up or converting the text again. Reading it into an object
// does what TfrxXMLSerializer::XMLToObj of the text does; attributes that do more than assign a
// converted value (references, binary data, kept unknown attributes, failures) are read anew for
// every object. Copies share the text.
class TfrxPreparedAttributes {
public:
  // `utf8` as the document keeps it.
  explicit TfrxPreparedAttributes(QByteArray utf8);

private:
  friend class TfrxXMLSerializer;
  enum class Action : std::uint8_t {
    Unknown,  // read anew every time
    Nothing,  // the attribute leaves the object as it is
    Left,
    Top,
    Width,
    Height,
    Text,  // of a text object
    Ord,
    Float,
    String,
  };
  struct Step {
    std::string_view Name, Value;  // into FText
    Action Done = Action::Unknown;
    // The sub-objects the name walks, each with the class of the object it led to.
    std::vector<std::pair<const TfrxPropInfo*, const TfrxClassInfo*>> Path;
    bool SharesPath = false;  // Path is the one of the step before
    const TfrxPropInfo* Prop = nullptr;
    std::int64_t Ord = 0;
    double Float = 0;
    QString Text;
  };
  QByteArray FText;
  std::vector<Step> FSteps;
  const TfrxClassInfo* FClass = nullptr;  // of the first object read; none before it
};

}  // namespace zarvel
