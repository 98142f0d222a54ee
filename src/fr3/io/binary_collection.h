#pragma once

#include "fr3/io/binary_value_stream.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace zarvel {

// The collection forms inside property data, at the byte level. The layer that knows the items'
// classes turns item texts into objects and back (defined_properties.h).

// Writes a collection as attribute texts: vaList, then per item vaList, its attribute text, vaNull,
// and a closing vaNull. No items give the two bytes vaList, vaNull.
void WriteCollectionTexts(TfrxBinaryWriter& writer, const QStringList& itemTexts);

// One item of the older collection form: its optional order number and its (name, value) entries,
// names possibly dotted ("Font.Name") for properties of sub-objects.
struct TfrxLegacyCollectionItem {
  std::optional<std::int64_t> Order;
  std::vector<std::pair<QString, TfrxStreamValue>> Properties;
};

// A collection as read: the attribute texts of the current form, or the items of the older form.
struct TfrxCollectionData {
  bool Legacy = false;
  QStringList Texts;
  std::vector<TfrxLegacyCollectionItem> LegacyItems;
};

// Reads either form. The older one (first value vaCollection) has its texts translated with
// TranslateLegacyEscapes; the current one must start with vaList and holds one text per item.
// Raises EBinaryDataError on anything else.
TfrxCollectionData ReadCollectionData(TfrxBinaryReader& reader);

// The older escape form of texts: a character with code 1 followed by another character stands
// for one character whose code is the second one's plus 128. A code 1 at the very end stays.
QString TranslateLegacyEscapes(const QString& text);

}  // namespace zarvel
