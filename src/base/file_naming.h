#pragma once

#include <QDateTime>
#include <QString>

// Small file-name and text helpers shared by the export paths and the diagnostics. None of them
// raises on ordinary input and none keeps state, so they may be called from any thread.
namespace zarvel {

// The first of F, "<folder/name> - копия (1)<.ext>", "... (2)...", ... that names no existing file
// (a link is followed to its target; a folder of that name does not count). Only checks, creates
// nothing: another process may still take the returned name before the caller uses it.
QString MakeUniqueCopyName(const QString& fileName);

// The extension of the path's last part, from its last dot on (".fr3" of "a.b/report.fr3"); empty
// when that part has no dot. Only "/" separates parts.
QString FileExtension(const QString& path);

// The text without the characters \ / : * ? " < > | ; every other character, blanks and trailing
// dots included, is kept.
QString RemoveInvalidFileNameChars(const QString& text);

// The file version our own executables carry, as "major.minor.release.build"; "0.0.0.0" for a
// file without one, a file that is not an executable of ours, or no file at all.
QString FileVersionText(const QString& fileName);

// A file time (100-ns intervals since 1601-01-01 UTC) as local time in the system locale's short
// date, a blank and its long time; at exactly midnight the time part is left out.
QString LocalFileTimeText(qint64 fileTime);

// A moment as a file time (100-ns intervals since 1601-01-01 UTC); 0 for an invalid moment.
qint64 FileTimeFromDateTime(const QDateTime& moment);

// The text made safe for a double-quoted XML attribute that holds a link: blank, double quote,
// ampersand, less-than and greater-than are encoded; existing escapes are encoded again.
QString EncodeLinkTarget(const QString& text);

}  // namespace zarvel
