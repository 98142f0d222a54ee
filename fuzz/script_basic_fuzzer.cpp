// The BasicScript parser on arbitrary text (see script_fuzz_common.h).
#include "script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zarvel::script::fuzzing::FuzzScript(zarvel::script::ScriptLanguage::Basic, data, size);
}
