// zarvel-cli: the command-line tool for scripts; see `zarvel-cli --help`.

#include "cli/cli.h"

#include <QGuiApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  // Preparing reports lays out text with real fonts, which needs a GUI application; without a
  // display it runs on the offscreen platform, so the tool never needs one.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  zarvel::cli::Streams streams{std::cout, std::cerr};
  return zarvel::cli::RunCli(QCoreApplication::arguments().mid(1), streams);
}
