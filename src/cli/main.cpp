// zarvel-cli: the command-line tool for scripts; see `zarvel-cli --help`.

#include "cli/cli.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
  // A reader that went away makes writes fail (and the command exit 1) instead of killing the
  // process silently.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication application(argc, argv);
  zarvel::cli::Streams streams{std::cout, std::cerr};
  return zarvel::cli::RunCli(QCoreApplication::arguments().mid(1), streams);
}
