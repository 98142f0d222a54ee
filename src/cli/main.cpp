// zarvel-cli: the command-line tool for scripts; see `zarvel-cli --help`.

#include "cli/cli.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  // Exports paint pages, which needs the GUI toolkit with fonts but never a window: it runs on
  // the offscreen platform unless the caller names one. The other commands need only the core.
  // The toolkit sees only the program name there, so no argument is taken for one of its options.
  std::unique_ptr<QCoreApplication> application;
  QStringList arguments;
  int toolkitArgc = 1;
  if (argc > 1 && std::strcmp(argv[1], "export") == 0) {
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(toolkitArgc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
    arguments = QCoreApplication::arguments().mid(1);
  }
  zarvel::cli::Streams streams{std::cout, std::cerr};
  return zarvel::cli::RunCli(arguments, streams);
}
