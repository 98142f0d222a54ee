#include "cli/input_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvel::cli {

namespace {

// Standard input is read whole; more than a 32-bit count of bytes is no template of any kind (and
// GetDSFields could not take it), so reading stops there instead of growing without end.
constexpr qint64 kMaxStandardInput = std::numeric_limits<std::int32_t>::max();

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

bool InputFile::Open(const QString& name, bool allowStandardInput, Streams& streams) {
  FName = name;
  if (name == u"-") {
    if (!allowStandardInput) {
      PrintError(streams, name, QStringLiteral("standard input cannot be used here"));
      return false;
    }
    return ReadStandardInput(streams);
  }
  // Looked at before opening: opening a FIFO for reading would wait for a writer.
  struct stat info {};
  const QByteArray path = QFile::encodeName(name);
  if (::stat(path.constData(), &info) != 0) {
    PrintError(streams, name, QStringLiteral("cannot read: ") + SystemError(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    PrintError(streams, name,
               S_ISDIR(info.st_mode)
                   ? QStringLiteral("cannot read: it is a folder")
                   : QStringLiteral("cannot read: not a regular file (use - for standard input)"));
    return false;
  }
  FFile.setFileName(name);
  if (!FFile.open(QIODevice::ReadOnly)) {
    PrintError(streams, name, QStringLiteral("cannot read: ") + FFile.errorString());
    return false;
  }
  FDevice = &FFile;
  return true;
}

bool InputFile::ReadStandardInput(Streams& streams) {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) {
    PrintError(streams, FName, QStringLiteral("cannot read standard input: ") + SystemError(errno));
    return false;
  }
  // A terminal is read until end of input; other devices (/dev/zero) would never end.
  if ((S_ISCHR(info.st_mode) && !::isatty(STDIN_FILENO)) || S_ISBLK(info.st_mode) ||
      S_ISDIR(info.st_mode)) {
    PrintError(streams, FName,
               QStringLiteral("cannot read standard input: it is a device, not a file or a pipe"));
    return false;
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      PrintError(streams, FName,
                 QStringLiteral("cannot read standard input: ") + SystemError(errno));
      return false;
    }
    if (FBytes.size() + got > kMaxStandardInput) {
      PrintError(streams, FName, QStringLiteral("standard input is too large"));
      return false;
    }
    FBytes.append(chunk, got);
  }
  FBuffer.setBuffer(&FBytes);
  FBuffer.open(QIODevice::ReadOnly);
  FDevice = &FBuffer;
  return true;
}

QIODevice& InputFile::Rewound() {
  FDevice->seek(0);
  return *FDevice;
}

}  // namespace zarvel::cli
