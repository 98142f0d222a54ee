#pragma once

#include "support/child_process.h"

#include <QString>
#include <QStringList>

#include <string>

namespace zarvel::test {

// The result of an outside checker (qpdf, poppler, ImageMagick) run on an export.
struct ToolRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

inline ToolRun RunTool(const QString& program, const QStringList& arguments) {
  const ProcessRun run = RunProcess(program, arguments, {.TimeoutMs = 120000});
  return {run.ExitCode, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

}  // namespace zarvel::test
