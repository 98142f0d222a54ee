// Feeds arbitrary PropData attribute texts to the binary property data readers: hexadecimal
// decoding, the entry walk, generic values and both collection forms. Damaged data must end in
// EBinaryDataError, never in a crash, a hang or a read outside the data.
#include "fr3/io/binary_coding.h"
#include "fr3/io/binary_collection.h"
#include "fr3/io/binary_value_stream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace zarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray stream;
  HexToStream(std::string_view(reinterpret_cast<const char*>(data), size), stream);

  // Entries as the PropData reader walks them: a name, then one value of any kind.
  try {
    TfrxBinaryReader reader(stream);
    while (!reader.AtEnd()) {
      reader.ReadName();
      if (reader.NextValue() == TValueType::vaList ||
          reader.NextValue() == TValueType::vaCollection) {
        const qsizetype start = reader.Position();
        try {
          ReadCollectionData(reader);
        } catch (const EBinaryDataError&) {
          reader.SetPosition(start);
          reader.SkipValue();
        }
      } else {
        reader.ReadValue();
      }
    }
  } catch (const EBinaryDataError&) {}
  return 0;
}
