#pragma once

#include <QIODevice>
#include <QString>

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

// The temporary a save of `fileName` writes to before it replaces the target.
QString SaveTemporaryName(const QString& fileName);

}  // namespace zarvel
