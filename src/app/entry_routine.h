#pragma once

#include "app/launch_modes.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

namespace zarvel {

using LaunchHostFactory = std::function<std::unique_ptr<LaunchHost>()>;

// The program's own steps around one launch mode, in this order: the logging session is created
// and started, the host is created, the mode runs, the host is freed, the logging session is
// destroyed. Needs the application object. Returns the process exit code: 0 at every ordinary end,
// whatever the mode did; 1 when an error escapes (a zarvel::Exception or std::exception), after
// its message went to `errors` and, when windows can be shown, to a message box. The host and the
// logging session are released before the error is shown.
int RunEntryRoutine(LaunchMode mode, const QStringList& arguments,
                    const LaunchHostFactory& createHost, std::ostream& errors);

}  // namespace zarvel
