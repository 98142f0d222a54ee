// zarvel-cli: the command-line tool for scripts; see `zarvel-cli --help`.

#include "cli/cli.h"
#include "kit/draw/page_drawing.h"
#include "kit/platform/runtime_folder.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  // A reader that went away makes writes fail (and the command exit 1) instead of killing the
  // process silently.
  std::signal(SIGPIPE, SIG_IGN);
  // Drawing and exporting need fonts and so a GUI application, which never opens a window here:
  // it runs on the offscreen platform unless the caller names one (render also uses a display
  // when there is one). The toolkit sees only the program name, so no argument of ours is taken
  // for one of its options. Other commands stay free of the GUI.
  std::unique_ptr<QCoreApplication> application;
  QStringList arguments;
  int toolkitArgc = 1;
  const auto is = [&](const char* command) {
    return argc > 1 && std::strcmp(argv[1], command) == 0;
  };
  const bool render = is("render");
  const bool exporting = is("export");
  // Preparing lays out text with the same fonts, and never needs a display.
  const bool preparing = is("prepare") || is("text") || is("info-report");
  if (render || exporting || preparing) {
    zarvel::UseProjectFontConfig(argv[0]);
    zarvel::UsePrivateRuntimeFolder();
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (exporting || !display))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    application = std::make_unique<QGuiApplication>(toolkitArgc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
    arguments = QCoreApplication::arguments().mid(1);
  }
  zarvel::cli::Streams streams{std::cout, std::cerr};
  return zarvel::cli::RunCli(arguments, streams);
}
