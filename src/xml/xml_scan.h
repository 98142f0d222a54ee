#pragma once

// Private to the XML layer: bulk byte searches the reader's inner loop is built on. Each looks at
// 32 (or 16) bytes per step; results are exact, the speed is what differs between the variants.

#include <cstddef>

namespace zarvel::detail {

// The first "<" or ">" in [p, end), or end.
const char* FindAngleBracket(const char* p, const char* end);

// The first place in [p, end) where the lazy-loading marker stands: a blank, "ld" in any case,
// "=", a double quote, "0" and a double quote. Returns end when there is none.
const char* FindUnloadMarker(const char* p, const char* end);

}  // namespace zarvel::detail
