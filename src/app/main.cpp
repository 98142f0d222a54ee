// zarvel: opens a report template in the designer, a prepared report in the preview, or exports
// either without a window, as the command line chooses.

#include "app/display.h"
#include "app/entry_routine.h"
#include "app/launch_modes.h"
#include "app/report_host.h"
#include "kit/draw/page_drawing.h"
#include "kit/platform/runtime_folder.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
  const QStringList arguments = zarvel::CommandLineArguments(argc, argv);
  // The mode is chosen once, before the toolkit starts: whether it opens windows decides how the
  // toolkit is started, and the entry routine then dispatches this same mode.
  const zarvel::LaunchMode mode = zarvel::ChooseLaunchMode(arguments);
  // Without a display the interactive modes end here, an ordinary end with exit code 0.
  if (!zarvel::ApplyDisplayPlan(zarvel::PlanDisplay(mode, zarvel::CurrentDisplayEnvironment())))
    return 0;

  // The toolkit sees only the program name, so no argument of ours is taken for one of its options.
  // Exports and windows measure text with the project's fonts, so pages look alike everywhere.
  zarvel::UseProjectFontConfig(argv[0]);
  zarvel::UsePrivateRuntimeFolder();
  int toolkitArgc = 1;
  QApplication application(toolkitArgc, argv);
  return zarvel::RunEntryRoutine(
      mode, arguments, [] { return std::make_unique<zarvel::TFRImportDataModule>(); }, std::cerr);
}
