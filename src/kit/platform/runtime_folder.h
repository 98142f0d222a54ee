#pragma once

namespace zarvel {

// Gives the process a private runtime folder when the session names none (XDG_RUNTIME_DIR unset,
// as under cron, ssh without a login session or a service manager): "zarvel-runtime-UID" in the
// temporary folder, owned by this user and closed to everybody else. Without one the GUI toolkit
// picks such a folder itself but says so on standard error, which scripts calling us read for our
// own messages. A folder of that name that is not a real folder, belongs to somebody else or is
// open to others is not used; the toolkit's own rules then apply. Call before the toolkit starts.
void UsePrivateRuntimeFolder();

}  // namespace zarvel
