#pragma once

#include "cli/cli.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

namespace zarvel::cli {

// The input file of a command, opened once: a regular file stays open and is read from its start
// as often as the command needs; "-" (standard input, where the command allows it) is read whole
// into memory first. Devices, FIFOs, sockets and folders are refused before they are opened, so
// nothing blocks on them or reads them forever.
class InputFile {
public:
  // Opens `name`; on failure prints why ("zarvel-cli: NAME: ...") and returns false.
  bool Open(const QString& name, bool allowStandardInput, Streams& streams);

  // The opened input, positioned at its start.
  QIODevice& Rewound();
  // The name as given on the command line ("-" for standard input).
  const QString& Name() const { return FName; }
  // The file's path for finding files beside it (relative parent templates); empty for standard
  // input.
  QString Path() const { return FDevice == &FFile ? FName : QString(); }

private:
  bool ReadStandardInput(Streams& streams);

  QString FName;
  QFile FFile;
  QByteArray FBytes;
  QBuffer FBuffer;
  QIODevice* FDevice = nullptr;
};

}  // namespace zarvel::cli
