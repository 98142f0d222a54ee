#pragma once

#include "app/launch_modes.h"

namespace zarvel {

// How the GUI toolkit is started for a launch mode.
enum class DisplayPlan {
  Default,      // a display is named (or QT_QPA_PLATFORM chooses the platform): start as configured
  Offscreen,    // no display, and the mode opens no window: use the offscreen platform
  Unavailable,  // no display, and the mode needs one: say so and end
};

// The platform choice as seen by the process: is a display or an explicit platform named?
struct DisplayEnvironment {
  bool DisplayNamed = false;   // DISPLAY or WAYLAND_DISPLAY is set and not empty
  bool PlatformNamed = false;  // QT_QPA_PLATFORM is set and not empty
};

// Reads DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
DisplayEnvironment CurrentDisplayEnvironment();
DisplayPlan PlanDisplay(LaunchMode mode, const DisplayEnvironment& environment);
// Sets QT_QPA_PLATFORM=offscreen for the Offscreen plan; must run before the application object
// is created. Returns false for the Unavailable plan, after writing the reason to standard error.
bool ApplyDisplayPlan(DisplayPlan plan);

// True when the running application object shows windows on a real display (not the offscreen or
// minimal platform), so a message box can be seen and closed.
bool WindowsCanBeShown();

}  // namespace zarvel
