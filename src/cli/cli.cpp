/*
 * Turns the argument list into one sub-command call and an exit code. RunCli hands the arguments
 * to RunArguments, which answers the program-wide options itself or looks up the command's row in
 * a constant table. RunCommand then sorts the remaining arguments into operands and option values,
 * checks the operand count, calls the row's function and turns zarvel and standard exceptions into
 * a message and a code. Standard output is flushed and tested last, so a failed write replaces
 * whatever code the command returned.
 */
#include "cli/cli.h"
#include "cli/command_template.h"

#include "base/exception.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace zarvel::cli {

namespace {

// Shared by the prepare and text rows. Names and helps are paired by position, so an option added
// here needs its help at the same place in the text below.
constexpr std::string_view kPrepareOptions = "--data --password --timeout";
constexpr std::string_view kPrepareOptionsHelp =
    "NAME=FILE.csv: sample data for data set NAME (repeatable)|the template's password, when it "
    "has one|"
    "SECONDS: stop preparing after this time";

// The two numbers in a row are the least and greatest operand count. The export row sets
// OwnOptions, so its options count as operands too; its wide range from 0 to 1 << 20 leaves the
// real check to RunExport.
constexpr std::array kCommands{
    Command{"check", "FILE", "read FILE as XML; print its root element, element count and encoding",
            1, 1, &RunCheck},
    Command{"fields", "FILE",
            "list the data sets and fields a template uses (DataSet.Field, each ended by \u2605)",
            1, 1, &RunFields},
    Command{"info", "FILE",
            "print a template's pages, objects per class, data sets, variables, script language "
            "and load errors; for a prepared report (.fp3) its pages with their sizes, outline, "
            "anchors and logical page numbers",
            1, 1, &RunInfo, "--password", "the template's password, when it has one"},
    Command{
        "eval", "EXPRESSION",
        "print the value of a script expression as a text object shows it (exit 2 with "
        "LINE:COLUMN: message on an error)",
        1, 1, &RunEval, "--language --script --report --timeout",
        "PascalScript (default), C++Script, BasicScript or JScript|a script file whose main block "
        "runs first; its globals and routines are in scope|a template whose objects, variables and "
        "data sets (placeholder data) are in scope|stop after this many seconds (exit 2)"},
    Command{"resave", "IN OUT", "load a template or a prepared report (.fp3) and save it again", 2,
            2, &RunResave, "--password", "the template's password, when it has one"},
    Command{"export",
            "IN OUT --format LIST",
            "write a prepared report or a template as PDF, pictures and the other export formats "
            "('export "
            "--help' lists them with their options)",
            0,
            1 << 20,
            &RunExport,
            {},
            {},
            true},
    Command{"render", "IN OUT.png",
            "draw one page of a prepared report (.fp3) as a PNG picture on white paper", 2, 2,
            &RunRender, "--page --dpi",
            "the page to draw, from 1 (default 1)|dots per inch (default 96)"},
    Command{"prepare", "IN.fr3 OUT.fp3",
            "prepare a template into a prepared report; the report's errors are warnings", 2, 2,
            &RunPrepare, kPrepareOptions, kPrepareOptionsHelp},
    Command{"text", "FILE",
            "print the texts of a prepared report, or of a template prepared first: per page a "
            "line '=== page N ===', then 'NAME: text' per visible text object",
            1, 1, &RunText, kPrepareOptions, kPrepareOptionsHelp},
    Command{"info-report", "OUT.fp3", "write the prepared pages of the information report", 1, 1,
            &RunInfoReport},
};

constexpr std::string_view kProgram = "zarvel-cli";

// The comparison is exact and case-sensitive. The result points into the constant table, so it
// stays valid for the whole run; an unknown name gives null.
const Command* FindCommand(const QString& name) {
  for (const Command& command : kCommands)
    if (name == QLatin1StringView(command.Name.data(), static_cast<qsizetype>(command.Name.size())))
      return &command;
  return nullptr;
}

void PrintHelp(std::ostream& out) {
  out << "Usage: " << kProgram << " COMMAND [ARGUMENTS]\n"
      << "       " << kProgram << " --help | --version\n\n"
      << "Works from scripts with report templates (.fr3) and prepared reports (.fp3).\n\n"
      << "Commands:\n";
  // Summaries start in one column, two blanks after the longest synopsis.
  std::size_t width = 0;
  // The 1 is the blank between name and operands, the 2 the gap before the summary. The export row
  // is the longest: 6 + 1 + 20 + 2 = 29, so "check FILE" is padded from 10 to 29 characters.
  for (const Command& command : kCommands)
    width = std::max(width, command.Name.size() + 1 + command.Operands.size() + 2);
  for (const Command& command : kCommands) {
    std::string synopsis = std::string(command.Name) + " " + std::string(command.Operands);
    synopsis.resize(width, ' ');
    out << "  " << synopsis << command.Summary << "\n";
  }
  out << "\nOptions:\n"
      << "  -h, --help      show this help and exit\n"
      << "  -V, --version   show the version and exit\n\n"
      << "'" << kProgram << " COMMAND --help' shows the usage of one command.\n"
      << "FILE may be - for standard input (check, fields, info).\n"
      << "Exit codes: 0 success, 1 output not written or internal error, 2 bad input file, 64 "
         "usage error.\n";
}

// Skipping empty parts makes a command without value options yield an empty list; a plain split
// would yield one empty name and the usage would show an option without a name.
QStringList ValueOptions(const Command& command) {
  return QString::fromUtf8(command.ValueOption.data(), qsizetype(command.ValueOption.size()))
      .split(u' ', Qt::SkipEmptyParts);
}

void PrintCommandUsage(const Command& command, std::ostream& out) {
  const QStringList options = ValueOptions(command);
  // Empty parts are kept here, unlike in ValueOptions, so that an empty help text does not shift
  // the later ones to the wrong option.
  const QStringList helps =
      QString::fromUtf8(command.ValueOptionHelp.data(), qsizetype(command.ValueOptionHelp.size()))
          .split(u'|');
  out << "Usage: " << kProgram << " " << command.Name;
  for (const QString& option : options) out << " [" << option.toStdString() << " VALUE]";
  out << " " << command.Operands << "\n" << command.Summary << "\n";
  for (qsizetype i = 0; i < options.size(); ++i)
    out << "  " << options[i].toStdString() << " VALUE   "
        << (i < helps.size() ? helps[i].toStdString() : "") << "\n";
}

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help' for more information.\n";
  return kExitUsage;
}

// Separates the operands of a command from its options: "--help"/"-h" asks for its usage, "--"
// makes every later argument an operand (for file names beginning with "-"), a lone "-" is an
// operand, the command's value option takes the next argument or the text after "=". An unknown
// option, a value option without its value or a wrong number of operands is a usage error.
int RunCommand(const Command& command, const QStringList& arguments, Streams& streams) {
  Invocation invocation;
  QStringList& operands = invocation.Operands;
  // With OwnOptions the whole list is taken over as it stands and the loop below never runs.
  if (command.OwnOptions) operands = arguments;
  const QStringList valueOptions = ValueOptions(command);
  // The value option an argument names ("--page" or "--page=3"), or empty.
  const auto namedOption = [&valueOptions](const QString& argument) {
    // Demanding the "=" directly after the name keeps a longer option from matching a shorter one:
    // "--page=3" names --page, "--pages=3" does not.
    for (const QString& option : valueOptions)
      if (argument == option || argument.startsWith(option + u'=')) return option;
    return QString();
  };
  bool optionsEnded = false;
  for (qsizetype i = 0; !command.OwnOptions && i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
      operands.append(argument);
    } else if (argument == u"--") {
      optionsEnded = true;
    } else if (argument == u"--help" || argument == u"-h") {
      // Help is answered as soon as it is met, before the operand count is checked, so "check
      // --help" works without a FILE. An unknown option further left is still reported first.
      PrintCommandUsage(command, streams.Out);
      return kExitSuccess;
    } else if (const QString valueOption = namedOption(argument);
               !valueOption.isEmpty() && argument.startsWith(valueOption + u'=')) {
      // The 1 skips the "=": for "--page=3" the name has 6 characters and the value starts at
      // index 7. A repeated option adds a value to the multimap instead of replacing the earlier
      // one, and value() then gives the latest.
      invocation.Options.insert(valueOption, argument.mid(valueOption.size() + 1));
    } else if (!valueOption.isEmpty()) {
      // The next argument is consumed whatever it looks like, so a value may begin with "-" here;
      // even "--" is taken as the value.
      if (++i == arguments.size())
        return UsageError(streams.Err, std::string(command.Name) + ": " +
                                           valueOption.toStdString() + " needs a value");
      invocation.Options.insert(valueOption, arguments[i]);
    } else {
      return UsageError(streams.Err, std::string(command.Name) + ": unknown option '" +
                                         Abbreviated(argument).toStdString() + "'");
    }
  }
  if (operands.size() < command.MinOperands || operands.size() > command.MaxOperands)
    return UsageError(streams.Err,
                      std::string(command.Name) + ": expected " + std::string(command.Operands));

  // The bad_alloc handler has to stand before the one for std::exception, its base class, or it
  // would never be reached. A zarvel Exception counts as bad input, the other two as an internal
  // failure.
  try {
    return command.Run(invocation, streams);
  } catch (const Exception& error) {
    PrintError(streams, operands.front(), error.Message());
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    streams.Err << kProgram << ": out of memory\n";
    return kExitFailure;
  } catch (const std::exception& error) {
    streams.Err << kProgram << ": " << error.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace

// The limit counts UTF-16 units and excludes the dots: 250 units become 200 plus "...", 203 in
// all, while exactly 200 stay uncut. Blanking control characters keeps echoed input from breaking
// the line or steering the terminal.
QString Abbreviated(const QString& text) {
  QString line =
      text.size() > kMaxMessageLength ? text.left(kMaxMessageLength) + QStringLiteral("...") : text;
  for (QChar& c : line)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
  return line;
}

// QMultiMap lists the values of one key with the latest first, so "--data A=1 --data B=2" comes
// back as B=2, A=1 and is reversed here. An option that was not given yields an empty list.
QStringList Invocation::Values(const QString& option) const {
  QStringList values = Options.values(option);
  std::reverse(values.begin(), values.end());
  return values;
}

void PrintError(Streams& streams, const QString& fileName, const QString& message) {
  streams.Err << kProgram << ": " << Abbreviated(fileName).toStdString() << ": "
              << Abbreviated(message).toStdString() << "\n";
}

namespace {

// The first argument alone decides: after "--version" the rest is ignored, and options behind a
// command name belong to that command.
int RunArguments(const QStringList& arguments, Streams& streams) {
  if (arguments.isEmpty()) return UsageError(streams.Err, "missing command");
  const QString& first = arguments.front();
  if (first == u"--help" || first == u"-h") {
    PrintHelp(streams.Out);
    return kExitSuccess;
  }
  if (first == u"--version" || first == u"-V") {
    streams.Out << kProgram << " " << ZARVEL_VERSION_TEXT << "\n";
    return kExitSuccess;
  }
  // This must follow the tests for the known options, which begin with "-" as well.
  if (first.startsWith(u'-'))
    return UsageError(streams.Err, "unknown option '" + Abbreviated(first).toStdString() + "'");
  const Command* command = FindCommand(first);
  if (!command)
    return UsageError(streams.Err, "unknown command '" + Abbreviated(first).toStdString() + "'");
  return RunCommand(*command, arguments.mid(1), streams);
}

}  // namespace

int RunCli(const QStringList& arguments, Streams& streams) {
  // The code is held back until the output has been flushed, because a buffered write may fail
  // only then.
  const int code = RunArguments(arguments, streams);
  // A result that did not reach its reader (a full disk, a closed pipe) is a failure.
  errno = 0;
  streams.Out.flush();
  if (streams.Out) return code;
  // Saved before anything is written to Err, since that output may change errno. It can be 0 when
  // the stream had already failed earlier; the message then gives no reason.
  const int error = errno;
  streams.Err << kProgram << ": cannot write standard output" << (error ? ": " : "")
              << (error ? std::strerror(error) : "") << "\n";
  return kExitFailure;
}

}  // namespace zarvel::cli
