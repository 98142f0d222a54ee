/*
 * Converts collections between the binary property stream and plain item data. Writing produces
 * one form, a list holding one short list per item text, while reading looks at the first type
 * byte and takes either that form or the older one, whose items carry named values. Texts of the
 * older form are unescaped as each value is read, nested lists included. Both reading paths
 * consume the closing vaNull, so the reader ends up at whatever follows the collection.
 */
#include "fr3/io/binary_collection.h"

namespace zarvel {

namespace {

bool IsText(TValueType type) {
  return type == TValueType::vaString || type == TValueType::vaLString ||
         type == TValueType::vaWString || type == TValueType::vaUTF8String;
}

void TranslateTexts(TfrxStreamValue& value) {
  if (IsText(value.Type)) value.Text = TranslateLegacyEscapes(value.Text);
  for (TfrxStreamValue& element : value.List) TranslateTexts(element);
}

std::vector<TfrxLegacyCollectionItem> ReadLegacyItems(TfrxBinaryReader& reader) {
  std::vector<TfrxLegacyCollectionItem> items;
  while (!reader.EndOfList()) {
    TfrxLegacyCollectionItem item;
    const TValueType next = reader.NextValue();
    // Without an order number the item's vaList comes at once, and Order stays empty.
    if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32)
      item.Order = reader.ReadInteger();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
      QString name = reader.ReadName();
      TfrxStreamValue value = reader.ReadValue();
      TranslateTexts(value);
      item.Properties.emplace_back(std::move(name), std::move(value));
    }
    reader.ReadListEnd();
    items.push_back(std::move(item));
  }
  reader.ReadListEnd();
  return items;
}

}  // namespace

void WriteCollectionTexts(TfrxBinaryWriter& writer, const QStringList& itemTexts) {
  writer.WriteListBegin();
  for (const QString& text : itemTexts) {
    writer.WriteListBegin();
    writer.WriteString(text);
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
}

TfrxCollectionData ReadCollectionData(TfrxBinaryReader& reader) {
  TfrxCollectionData data;
  if (reader.NextValue() == TValueType::vaCollection) {
    // The older form has no vaList after its type byte, so only that byte is stepped over before
    // the items.
    reader.SetPosition(reader.Position() + 1);
    data.Legacy = true;
    data.LegacyItems = ReadLegacyItems(reader);
    return data;
  }
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    reader.ReadListBegin();
    data.Texts.append(reader.ReadString());
    reader.ReadListEnd();
  }
  reader.ReadListEnd();
  return data;
}

// Codes 1, 65 become the single character 193; the extra step of the index keeps the 65 from being
// copied as well.
QString TranslateLegacyEscapes(const QString& text) {
  if (!text.contains(QChar(1))) return text;
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QChar(1) && i + 1 < text.size()) {
      result.append(QChar(static_cast<char16_t>(text[i + 1].unicode() + 128)));
      ++i;
    } else {
      result.append(text[i]);
    }
  }
  return result;
}

}  // namespace zarvel
