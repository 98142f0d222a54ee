/*
 * Replaces a file by writing a temporary beside it and renaming that over the target. The
 * constructor resolves links, checks the target and opens the temporary; the caller fills it
 * through Device(); Commit pushes the data to disk, renames and then syncs the folder. FCommitted
 * tells the destructor whether a temporary is still there to remove. SaveFileAtomically runs these
 * steps in one call.
 */
#include "base/file_save.h"

#include "base/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvel {
namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void Fail(const char* what, const QString& fileName, const QString& reason) {
  throw Exception(QStringLiteral("%1 \"%2\". %3")
                      .arg(QLatin1String(what), QDir::toNativeSeparators(fileName), reason));
}

// The file a save replaces: a symbolic link is followed to the file it names, so the link stays.
QString ResolveTarget(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.isSymLink()) return fileName;
  // The canonical path is empty when the link leads to no existing file; the save then works on
  // the link's own path.
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? fileName : canonical;
}

// Opens a new temporary, removing what an interrupted earlier save of the same target left.
int CreateTemporary(const QByteArray& name) {
  // O_EXCL makes the open fail if the name reappears after the unlink, so one more round is tried.
  // When both fail, errno still holds EEXIST for the caller's message.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ::unlink(name.constData());
    const int handle =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  return -1;
}

void SyncFolder(const QString& fileName) {
  const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
  const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);  // the rename reaches the disk; a failure here loses nothing already saved
  ::close(handle);
}

}  // namespace

QString SaveTemporaryName(const QString& fileName) {
  return ResolveTarget(fileName) + QStringLiteral(".tmp");
}

AtomicFileSave::AtomicFileSave(const QString& fileName)
    : FFileName(fileName), FTarget(ResolveTarget(fileName)) {
  const QByteArray targetBytes = QFile::encodeName(FTarget);
  struct stat previous {};
  const bool replacing = ::stat(targetBytes.constData(), &previous) == 0;
  if (replacing && !S_ISREG(previous.st_mode))
    Fail("Cannot create file", fileName, QStringLiteral("It is not a regular file."));

  const QString tempName = FTarget + QStringLiteral(".tmp");
  FTempBytes = QFile::encodeName(tempName);
  const int handle = CreateTemporary(FTempBytes);
  if (handle < 0) Fail("Cannot create file", tempName, SystemError(errno));
  // A constructor that throws never reaches the destructor, so the handle and the temporary are
  // released here by hand.
  if (!FTemp.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(handle);
    ::unlink(FTempBytes.constData());
    Fail("Cannot create file", tempName, FTemp.errorString());
  }
  // The mode given to open is cut down by the umask, so the old file's bits are set explicitly;
  // the mask drops the file-type bits.
  if (replacing) ::fchmod(handle, previous.st_mode & 07777);
}

AtomicFileSave::~AtomicFileSave() {
  if (FCommitted) return;
  FTemp.close();
  ::unlink(FTempBytes.constData());
}

void AtomicFileSave::Commit() {
  // Qt's own buffer must reach the kernel before fsync, which sees only what was handed to the
  // descriptor. The error test also catches a write that failed earlier.
  if (!FTemp.flush() || FTemp.error() != QFileDevice::NoError)
    Fail("Cannot write file", FFileName, FTemp.errorString());
  // EINVAL means the file does not support syncing, which is not a failed write.
  if (::fsync(FTemp.handle()) != 0 && errno != EINVAL)
    Fail("Cannot write file", FFileName, SystemError(errno));
  FTemp.close();
  if (::rename(FTempBytes.constData(), QFile::encodeName(FTarget).constData()) != 0)
    Fail("Cannot create file", FFileName, SystemError(errno));
  // From here the temporary's name no longer belongs to this save, so the destructor must not
  // unlink it.
  FCommitted = true;
  SyncFolder(FTarget);
}

void SaveFileAtomically(const QString& fileName,
                        const std::function<void(QIODevice& file)>& write) {
  AtomicFileSave save(fileName);
  // If the callback raises, unwinding destroys the save uncommitted, which removes the temporary.
  write(save.Device());
  save.Commit();
}

}  // namespace zarvel
