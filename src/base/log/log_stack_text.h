#pragma once

#include <QString>

namespace zarvel {

// The current thread's call stack, one line per frame separated by CR LF, innermost first:
//   "<module>+0x<offset in module> (<routine>+0x<offset in routine>) [0x<address>]"
// with the routine part left out when the module's symbols do not name it (routines of an
// executable are named only when it exports its symbols). `skipFrames` frames are left out,
// counting this routine's own frame as the first.
QString CurrentStackText(int skipFrames);

}  // namespace zarvel
