/*
 * Builds the system description and the memory figures as "name = value" lines. Values come from
 * Qt, uname and /proc, and pass through AddLine, which leaves out a line whose value is empty. A
 * source that cannot be read therefore shortens the report instead of stopping it.
 */
#include "base/log/log_system_info.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <sys/utsname.h>

#include <thread>

namespace zarvel {

using namespace Qt::StringLiterals;

namespace {

// The value of the first "key: value" line of a /proc text file (the value trimmed), or empty.
QString ProcField(const char* path, QByteArrayView key) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype colon = line.indexOf(':');
    // Keys are trimmed because /proc/cpuinfo pads them with tabs. That file repeats its keys for
    // each processor, and the first match answers for all. Only the first colon separates, so a
    // value may contain more.
    if (colon > 0 && line.first(colon).trimmed() == key)
      return QString::fromUtf8(line.sliced(colon + 1).trimmed());
  }
  return {};
}

void AddLine(QStringList& lines, const char* name, const QString& value) {
  if (!value.isEmpty()) lines << QString::fromLatin1(name) + u" = "_s + value;
}

}  // namespace

QString SystemInformationText() {
  QStringList lines;
  AddLine(lines, "Operating system", QSysInfo::prettyProductName());
  utsname names{};
  if (uname(&names) == 0) {
    AddLine(lines, "Kernel",
            QString::fromUtf8(names.sysname) + u' ' + QString::fromUtf8(names.release) + u' ' +
                QString::fromUtf8(names.version));
    AddLine(lines, "Machine", QString::fromUtf8(names.machine));
  }
  AddLine(lines, "Processor", ProcField("/proc/cpuinfo", "model name"));
  // The library returns 0 when the count is unknown, and the line is then left out.
  if (const unsigned count = std::thread::hardware_concurrency())
    AddLine(lines, "Processors", QString::number(count));
  AddLine(lines, "Physical memory", ProcField("/proc/meminfo", "MemTotal"));
  return lines.join(u"\r\n");
}

QString MemoryStatisticText() {
  QStringList lines;
  // Figures keep the unit the kernel writes, as in "5120 kB". Each call reads its file anew, so
  // the values are not one single snapshot.
  AddLine(lines, "Virtual size", ProcField("/proc/self/status", "VmSize"));
  AddLine(lines, "Resident size", ProcField("/proc/self/status", "VmRSS"));
  AddLine(lines, "Peak resident size", ProcField("/proc/self/status", "VmHWM"));
  AddLine(lines, "Physical memory", ProcField("/proc/meminfo", "MemTotal"));
  AddLine(lines, "Available memory", ProcField("/proc/meminfo", "MemAvailable"));
  return lines.join(u"\r\n");
}

}  // namespace zarvel
