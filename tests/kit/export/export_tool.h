#pragma once

#include <QProcess>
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
  QProcess process;
  process.start(program, arguments);
  ToolRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    run.Err = QStringLiteral("%1 did not finish").arg(program);
    return run;
  }
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace zarvel::test
