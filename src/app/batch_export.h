#pragma once

#include <QString>

namespace zarvel {

// The rules of batch export that do not need the report: reading the export type, placing the
// output folder and naming the output file.

// The export type argument as a number: a decimal integer (sign and surrounding blanks allowed);
// any other text counts as -1, which no filter has.
int ParseExportType(const QString& text);

// The output folder argument with a folder part: an argument containing none of "/", "\" and ":"
// (the empty text included) is placed in `executableDir`, with one "/" between them; any other
// argument, e.g. the relative sub/out, is kept unchanged and resolves against the current folder.
QString ResolveBatchOutputDir(const QString& outputDir, const QString& executableDir);

// The file an export writes: the file-name part of `fileName` with its extension (from the last
// dot) replaced by the default extension of the filter `exportType` (0..15), joined to
// `outputDir` (as ResolveBatchOutputDir gives it, never empty) with exactly one "/", then moved to
// the first free copy name so that an existing file is never overwritten ("sales.pdf" taken ->
// "sales - копия (1).pdf").
QString BatchExportFileName(const QString& fileName, const QString& outputDir, int exportType);

}  // namespace zarvel
