#pragma once

#include <QIODevice>
#include <QString>

#include <QFile>

#include <functional>

namespace zarvel {

// Every file the program saves (templates, prepared reports, exports) goes through this, so that
// at every moment either the previous file or the complete new one is at `fileName`:
// - `write` fills a temporary file "<fileName>.tmp" beside the target; the temporary is flushed to
//   disk and renamed over the target only when `write` returned and every byte was written. On any
//   failure the temporary is removed, the target is left as it was and the error is raised.
// - The temporary's name depends only on the target, so a save that was killed half way leaves a
//   file that the next save of the same target removes.
// - An existing target that is not a regular file (a folder, a FIFO, a device) is refused before
//   anything is written; a symbolic link is followed and the file it names is replaced.
// - The new file keeps an existing target's permission bits; a new target gets the usual ones.
// Raises Exception "Cannot create file \"<name>\". <reason>" or "Cannot write file ..." and passes
// on whatever `write` raises.
void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice& file)>& write);

// The same save in steps, for writers that produce their file over time (the export filters):
// the constructor refuses a special target and opens the temporary, the caller writes to Device(),
// Commit puts the complete file in place. Destroying it without a Commit (an export that failed or
// raised) removes the temporary and leaves the target as it was. The rules and errors are those of
// SaveFileAtomically; writes are buffered.
class AtomicFileSave {
public:
  explicit AtomicFileSave(const QString& fileName);
  ~AtomicFileSave();
  AtomicFileSave(const AtomicFileSave&) = delete;
  AtomicFileSave& operator=(const AtomicFileSave&) = delete;

  QIODevice& Device() { return FTemp; }
  // Flushes the temporary to disk and renames it over the target; raises on failure, after which
  // the target is as it was. Nothing may be written after it.
  void Commit();

private:
  QString FFileName;  // as given, for messages
  QString FTarget;    // a link resolved to the file it names
  QByteArray FTempBytes;
  QFile FTemp;
  bool FCommitted = false;
};

// The temporary a save of `fileName` writes to before it replaces the target.
QString SaveTemporaryName(const QString& fileName);

}  // namespace zarvel
