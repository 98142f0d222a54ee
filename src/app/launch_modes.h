#pragma once

#include "base/file_naming.h"

#include <QString>
#include <QStringList>

namespace zarvel {

// The operations the launch modes call on the report host; TFRImportDataModule implements them,
// tests substitute a recorder.
class LaunchHost {
public:
  virtual ~LaunchHost() = default;
  // Opens a template in the designer; returns when the designer closes or the file cannot load.
  virtual void StartDesign(const QString& FileFR3) = 0;
  // Opens a prepared report in the preview; an empty name shows the information report.
  virtual void StartPreview(const QString& FileFP3) = 0;
  // Batch export; true when an export file was written.
  virtual bool DoAction(const QString& FileName, const QString& OutputDir,
                        const QString& ExportType) = 0;
};

// What one process does, chosen from its command line.
enum class LaunchMode {
  InfoReport,   // no argument: the information report in the preview
  Design,       // one existing file with the extension ".fr3" (any letter case)
  Preview,      // one existing file with the extension ".fp3" (any letter case)
  BatchExport,  // three arguments: input file, output folder, export type
  Idle,         // anything else: the process ends at once with exit code 0
};

// FileExtension (base/file_naming.h) upper-cased by ASCII rules: only a..z change, so non-Latin
// letters keep their case.
QString UpperCaseExtension(const QString& path);

// The arguments after the program name, decoded as the toolkit decodes them (local 8-bit, which
// is UTF-8 here).
QStringList CommandLineArguments(int argc, const char* const* argv);

// The mode for the arguments that follow the program name. A one-argument launch is Design or
// Preview only when it names an existing file (a link to one counts; a folder does not).
LaunchMode ChooseLaunchMode(const QStringList& arguments);
// The designer and the preview open windows; the other modes never do.
bool NeedsDisplay(LaunchMode mode);
// Calls the host operation of `mode` with the arguments (the result of DoAction is not used).
void DispatchLaunch(LaunchMode mode, const QStringList& arguments, LaunchHost& host);

}  // namespace zarvel
