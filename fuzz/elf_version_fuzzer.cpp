// The version-note reader on arbitrary bytes: it must never read outside the image, whatever the
// header and section fields claim.
#include "base/elf_version_note.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::ReadElfVersionNote(QByteArrayView(data, qsizetype(size)));
  return 0;
}
