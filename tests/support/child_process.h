#pragma once

// Runs our executables as a person or a script would, for the tests that go through them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace zarvel::test {

struct ProcessRun {
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

// The path of one of the project's executables in the build folder.
inline QString BinPath(const char* name) {
  return QStringLiteral(ZARVEL_BIN_DIR "/") + QString::fromUtf8(name);
}

// The caller's environment with a private runtime folder when it has none, as a desktop session
// has: without one the GUI toolkit warns on standard error, which the tests read.
inline QProcessEnvironment SessionEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (environment.value(QStringLiteral("XDG_RUNTIME_DIR")).isEmpty()) {
    static const QTemporaryDir runtime;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  }
  return environment;
}

// SessionEnvironment() without a display, as a server or a batch job runs the program.
inline QProcessEnvironment HeadlessEnvironment() {
  QProcessEnvironment environment = SessionEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  return environment;
}

// How RunProcess starts a program; by default in the caller's folder and SessionEnvironment(),
// with an empty standard input.
struct RunOptions {
  QString WorkingDir;
  std::optional<QProcessEnvironment> Environment;
  QByteArray Input;    // written to standard input, which is then closed
  QString InputFile;   // standard input read from this file instead of Input
  QString OutputFile;  // standard output written to this file; ProcessRun::Out stays empty
  int TimeoutMs = 60000;
};

// Runs `program` and waits for it to end. A run that takes longer than the time-out is killed and
// fails the test (exit code -1, no output); so does a crash.
inline ProcessRun RunProcess(const QString& program, const QStringList& arguments,
                             const RunOptions& options = {}) {
  QProcess process;
  if (!options.WorkingDir.isEmpty()) process.setWorkingDirectory(options.WorkingDir);
  process.setProcessEnvironment(options.Environment ? *options.Environment : SessionEnvironment());
  if (!options.InputFile.isEmpty()) process.setStandardInputFile(options.InputFile);
  if (!options.OutputFile.isEmpty()) process.setStandardOutputFile(options.OutputFile);
  process.start(program, arguments);
  ProcessRun run;
  if (!process.waitForStarted()) {
    ADD_FAILURE() << program.toStdString() << " did not start";
    return run;
  }
  if (options.InputFile.isEmpty()) {
    process.write(options.Input);
    process.closeWriteChannel();
  }
  if (!process.waitForFinished(options.TimeoutMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not end: " << arguments.join(' ').toStdString();
    return run;
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << arguments.join(' ').toStdString();
  run.ExitCode = process.exitCode();
  run.Out = process.readAllStandardOutput();
  run.Err = process.readAllStandardError();
  return run;
}

}  // namespace zarvel::test
