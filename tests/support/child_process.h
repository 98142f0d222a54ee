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

// Runs `program` and waits for it to end. A run that takes over a minute is killed and fails the
// test (exit code -1, no output); so does a crash. Without `environment`, the program runs in
// SessionEnvironment().
inline ProcessRun RunProcess(const QString& program, const QStringList& arguments,
                             const QString& workingDir = QString(),
                             const std::optional<QProcessEnvironment>& environment = std::nullopt) {
  QProcess process;
  if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
  process.setProcessEnvironment(environment ? *environment : SessionEnvironment());
  process.start(program, arguments);
  ProcessRun run;
  if (!process.waitForFinished(60000)) {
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
