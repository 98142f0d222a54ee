// Memory readings of the running process for the benchmarks' memory rows.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace zarvel::bench {

// The value of a line of /proc/self/status in KiB, by its name without the colon ("VmRSS",
// "VmHWM"); 0 when the line is missing.
inline long StatusKilobytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
        line[field.size()] == ':')
      return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

inline double StatusMegabytes(std::string_view field) {
  return static_cast<double>(StatusKilobytes(field)) / 1024.0;
}

// Starts a new peak ("VmHWM") from the current resident size, so that what follows is measured
// apart from what came before; false where the kernel does not allow it.
inline bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace zarvel::bench
