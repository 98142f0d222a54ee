/*
 * Maps the command line to one launch mode and later to one call on the host. ChooseLaunchMode
 * looks at the argument count first and at the file only when there is a single argument;
 * NeedsDisplay and DispatchLaunch then work from the mode alone, without checking the file again.
 */
#include "app/launch_modes.h"

#include "base/ascii_text.h"

#include <QFileInfo>

namespace zarvel {

QString UpperCaseExtension(const QString& path) {
  QString extension = FileExtension(path);
  // The range test must come before the narrowing cast: U+0461 would otherwise shrink to 0x61, the
  // letter a, and turn into A.
  for (QChar& c : extension)
    if (c.unicode() < 0x80) c = QChar(AsciiUpper(static_cast<char>(c.unicode())));
  return extension;
}

QStringList CommandLineArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

LaunchMode ChooseLaunchMode(const QStringList& arguments) {
  switch (arguments.size()) {
    case 0: return LaunchMode::InfoReport;
    case 1: {
      // isFile follows links: a link to a file counts, a dangling link or a folder does not.
      if (!QFileInfo(arguments[0]).isFile()) return LaunchMode::Idle;
      const QString extension = UpperCaseExtension(arguments[0]);
      if (extension == u".FR3") return LaunchMode::Design;
      if (extension == u".FP3") return LaunchMode::Preview;
      return LaunchMode::Idle;
    }
    case 3: return LaunchMode::BatchExport;
    default: return LaunchMode::Idle;
  }
}

bool NeedsDisplay(LaunchMode mode) {
  return mode == LaunchMode::InfoReport || mode == LaunchMode::Design ||
         mode == LaunchMode::Preview;
}

// The arguments must be the list the mode was chosen from, because at() requires a valid index and
// no count is checked here.
void DispatchLaunch(LaunchMode mode, const QStringList& arguments, LaunchHost& host) {
  switch (mode) {
    case LaunchMode::InfoReport: host.StartPreview(QString()); break;
    case LaunchMode::Design: host.StartDesign(arguments.at(0)); break;
    case LaunchMode::Preview: host.StartPreview(arguments.at(0)); break;
    case LaunchMode::BatchExport:
      host.DoAction(arguments.at(0), arguments.at(1), arguments.at(2));
      break;
    case LaunchMode::Idle: break;
  }
}

}  // namespace zarvel
