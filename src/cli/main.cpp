// zarvel-cli: the command-line tool for scripts; see `zarvel-cli --help`.

#include "cli/cli.h"
#include "kit/draw/page_drawing.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  // Drawing needs fonts and so a GUI application, which never opens a window here: without a
  // display it runs on the offscreen platform. Other commands stay free of the GUI.
  std::unique_ptr<QCoreApplication> application;
  // Preparing lays out text with the same fonts.
  const auto needsFonts = [](const char* command) {
    for (const char* name : {"render", "prepare", "text", "info-report"})
      if (std::strcmp(command, name) == 0) return true;
    return false;
  };
  if (argc > 1 && needsFonts(argv[1])) {
    zarvel::UseProjectFontConfig(argv[0]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  zarvel::cli::Streams streams{std::cout, std::cerr};
  return zarvel::cli::RunCli(QCoreApplication::arguments().mid(1), streams);
}
