#pragma once

#include "base/log/log_kit.h"
#include "base/log/log_kvx_session.h"

// The program's two process-wide logging objects and the four routines the entry routine calls
// around everything else, in this order:
//   LogSessionCreate(); LogSessionStart(AppLogKit()->Enabled()); ... LogSessionDestroy();
// Call them from one thread; the objects themselves may then be used from any thread.
namespace zarvel {

// Creates the kit (application name: the executable's file name; connection string
// mem(astext="true", indent="true"), so the log is kept in memory as text) and the session
// "REzozir" on it, HardLog off. Logging stays disabled.
void LogSessionCreate();
// Unless `alreadyEnabled`, enables logging and records the process entry and, between the
// enter and leave entries of this routine, the environment details at the first start since
// the program loaded, only the memory statistics at a later one.
void LogSessionStart(bool alreadyEnabled);
// Records the process leave and disables logging; what the log holds stays until drained.
void LogSessionStop();
// Stops, then frees the kit and its session; undrained entries are lost.
void LogSessionDestroy();

// The kit and the session; nullptr before LogSessionCreate and after LogSessionDestroy.
LogKit* AppLogKit();
TkvxSiSession* AppLogSession();

}  // namespace zarvel
