#pragma once

#include <QString>

// The texts attached to the "System information" and "Memory statistic" log entries: a few
// "Name = value" lines separated by CR LF, from uname, the operating system's description and
// /proc. A figure that cannot be read is left out.
namespace zarvel {

QString SystemInformationText();
QString MemoryStatisticText();

}  // namespace zarvel
