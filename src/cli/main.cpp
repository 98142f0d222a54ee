// zarvel-cli: the command-line tool for scripts; see `zarvel-cli --help`.

#include "cli/cli.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  zarvel::cli::Streams streams{std::cout, std::cerr};
  return zarvel::cli::RunCli(QCoreApplication::arguments().mid(1), streams);
}
