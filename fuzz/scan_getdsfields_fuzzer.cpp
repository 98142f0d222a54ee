// Raw bytes into GetDSFields through its C interface: no input may crash the scan, leak, or let an
// error escape the C boundary (an escaping exception would end the fuzzer).
#include "capi/zarvel.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return 0;
  char16_t* result = nullptr;
  GetDSFields(data, static_cast<std::int32_t>(size), &result);
  ZarvelFree(result);
  return 0;
}
