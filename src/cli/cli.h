#pragma once

#include <QFile>
#include <QMap>
#include <QStringList>

#include <ostream>
#include <string_view>

namespace zarvel::cli {

// Exit codes of zarvel-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;   // an internal error
inline constexpr int kExitBadInput = 2;  // an input file is missing, unreadable or malformed
inline constexpr int kExitUsage = 64;    // the command line is wrong (EX_USAGE of sysexits)

// Where a command writes: results to `Out`, messages to `Err`.
struct Streams {
  std::ostream& Out;
  std::ostream& Err;
};

// What a command was given: its operands and the values of its options by option name
// ("--password" -> "secret"). An option that was not given is absent.
struct Invocation {
  QStringList Operands;
  QMultiMap<QString, QString> Options;

  // The values of a repeatable option in the order given.
  QStringList Values(const QString& option) const;
};

// One sub-command: adding a command is one function and one row of the table in cli.cpp.
struct Command {
  std::string_view Name;
  std::string_view Operands;  // e.g. "FILE", shown in the usage
  std::string_view Summary;   // one line for --help
  int MinOperands;
  int MaxOperands;
  // Runs with the operands (count already checked) and returns the exit code. Errors the system
  // raises (zarvel::Exception) may leave it: the caller prints their message and exits with
  // kExitBadInput.
  int (*Run)(const Invocation& invocation, Streams& streams);
  // Options that take a value, each written "--name VALUE" or "--name=VALUE"; shown in the usage.
  // Several options are separated by blanks ("--page --dpi"), their helps by "|".
  std::string_view ValueOption = {};
  std::string_view ValueOptionHelp = {};
};

// Opens an input file for reading; on failure says why on Err ("zarvel-cli: cannot read ...") and
// returns false, and the command ends with kExitBadInput.
bool OpenInputFile(QFile& file, Streams& streams);

// The sub-commands.
int RunCheck(const Invocation& invocation, Streams& streams);
int RunFields(const Invocation& invocation, Streams& streams);
int RunRender(const Invocation& invocation, Streams& streams);
int RunPrepare(const Invocation& invocation, Streams& streams);
int RunText(const Invocation& invocation, Streams& streams);
int RunInfoReport(const Invocation& invocation, Streams& streams);

// Runs zarvel-cli with the arguments after the program name and returns the exit code.
int RunCli(const QStringList& arguments, Streams& streams);

}  // namespace zarvel::cli
