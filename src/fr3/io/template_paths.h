#pragma once

#include <QString>

namespace zarvel {

// Parent-template paths. Stored paths may come from Windows: a backslash is read as a separator.
// Absolute means: begins with a separator, with two backslashes, or with a drive letter and colon.
bool IsAbsoluteTemplatePath(const QString& path);
// `path` with every backslash turned into "/".
QString NormalizeTemplatePath(const QString& path);
// Where the parent template of a report loaded from `reportFileName` is read from: an absolute
// path as it is; a relative one in the folder of `reportFileName` when a file exists there, else in
// `applicationDir`.
QString ResolveParentTemplatePath(const QString& parentReport, const QString& reportFileName,
                                  const QString& applicationDir);
// The ParentReport value stored when saving to `targetFileName`: an absolute path becomes relative
// to the target's folder (with "/" separators); a relative one is kept.
QString RelativeParentTemplatePath(const QString& parentReport, const QString& targetFileName);
// InheritFromTemplate's expansion: a path of two characters or more that begins with "." or a
// separator becomes an absolute, clean path; others stay.
QString ExpandTemplatePath(const QString& path);
// What tells two names of one template file apart from two files: the canonical path, or the
// absolute one while the file does not exist.
QString TemplateFileKey(const QString& fileName);

}  // namespace zarvel
