#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>
#include <span>
#include <string_view>
#include <utility>

namespace zarvel::cli {

// Exit codes of zarvel-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // an output could not be written, or an internal error
inline constexpr int kExitBadInput =
    2;  // an input file is missing, unreadable, malformed or of another kind
inline constexpr int kExitUsage = 64;  // the command line is wrong (EX_USAGE of sysexits)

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
  // The command reads its options itself (several, repeated): every argument after the command's
  // name reaches it as an operand, "--help" included.
  bool OwnOptions = false;
};

// How many characters of a message a command prints at most: messages may echo input (a class
// name, an attribute value), which must not flood the terminal.
inline constexpr qsizetype kMaxMessageLength = 200;

// `text` on one line (control characters as blanks), cut to kMaxMessageLength characters with
// "..." behind when it was longer.
QString Abbreviated(const QString& text);
// "zarvel-cli: FILE: message" on Err, the message abbreviated.
void PrintError(Streams& streams, const QString& fileName, const QString& message);

// The sub-commands.
int RunCheck(const Invocation& invocation, Streams& streams);
int RunFields(const Invocation& invocation, Streams& streams);
int RunEval(const Invocation& invocation, Streams& streams);
int RunExport(const Invocation& invocation, Streams& streams);
int RunRender(const Invocation& invocation, Streams& streams);
int RunPrepare(const Invocation& invocation, Streams& streams);
int RunText(const Invocation& invocation, Streams& streams);
int RunInfoReport(const Invocation& invocation, Streams& streams);

// Runs zarvel-cli with the arguments after the program name and returns the exit code.
int RunCli(const QStringList& arguments, Streams& streams);

}  // namespace zarvel::cli
