// zarvel-cli export IN OUT --format LIST [...]: a prepared report, or a template prepared first,
// written by one or more export filters, with the filters' options set by name.

#include "cli/cli.h"

#include "base/exception.h"
#include "base/file_naming.h"
#include "cli/command_prepared.h"
#include "cli/input_file.h"
#include "cli/template_preparation.h"
#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "kit/export/export_formats.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace zarvel::cli {

namespace {

// The highest format index this command offers; formats above it are neither listed nor accepted.
constexpr int kLastBatchFormat = 15;

// Filled by ParseRequest from the command line. Formats holds names or numbers as typed, still to
// be resolved by RunExport; a TimeoutSeconds of 0 means no limit; Options keeps the order given,
// in which the settings are applied.
struct ExportRequest {
  QString Input;
  QString Output;
  QStringList Formats;
  QString Pages;
  QStringList Data;
  QString Password;
  int TimeoutSeconds = 0;
  std::vector<std::pair<QString, QString>> Options;
  bool Help = false;
};

// The formats the command offers: the registered ones of batch export.
std::vector<const ExportFormat*> OfferedFormats() {
  std::vector<const ExportFormat*> formats;
  for (const ExportFormat& format : ExportFormats())
    if (format.Index <= kLastBatchFormat) formats.push_back(&format);
  return formats;
}

QString FormatList() {
  QStringList names;
  for (const ExportFormat* format : OfferedFormats())
    names.append(QStringLiteral("%1 (%2)").arg(format->CliName).arg(format->Index));
  return names.join(QStringLiteral(", "));
}

void PrintExportHelp(std::ostream& out) {
  out << "Usage: zarvel-cli export IN OUT --format LIST [--pages RANGE] [--data NAME=FILE.csv]...\n"
         "                         [--password P] [--timeout SECONDS] [--option KEY=VALUE]...\n"
         "Writes the prepared report IN (.fp3), or the template IN prepared first, with the\n"
         "export filters of LIST: numbers 0-15 or names, separated by commas. A template's data\n"
         "sets read placeholder values unless --data gives sample data. With one format OUT is\n"
         "the output file; with several OUT is a folder and every output is named after IN with\n"
         "the filter's extension, never overwriting a file.\n"
         "  --pages RANGE       pages to export, e.g. 1,3,5-12 or 3- (default: all)\n"
         "  --data NAME=FILE    data of a template's data set (templates only)\n"
         "  --password P        the template's password (templates only)\n"
         "  --timeout SECONDS   stop and fail when preparing and exporting take longer\n"
         "  --option KEY=VALUE  a filter setting; applied to every chosen filter that has it\n\n"
         "Formats and their options:\n";
  for (const ExportFormat* format : OfferedFormats()) {
    // A new filter is created for each format just to ask it for its extension and options, so the
    // values shown are the ones a filter starts with.
    const std::unique_ptr<TfrxCustomExportFilter> filter = format->Create();
    out << "  " << format->CliName.toStdString() << " (" << format->Index << ", "
        << filter->DefaultExt().toStdString() << ")\n";
    for (const TfrxExportOption& option : filter->Options())
      out << "      " << option.Name.toStdString() << "="
          << filter->OptionValue(option.Name).toStdString() << "  "
          << option.Description.toStdString() << "\n";
  }
  out << "Exit codes: 0 success, 1 export failed, 2 bad input file, 64 usage error.\n";
}

int ExportUsageError(std::ostream& err, const QString& message) {
  err << "zarvel-cli: export: " << message.toStdString() << "\n"
      << "Try 'zarvel-cli export --help' for more information.\n";
  return kExitUsage;
}

// Reads the arguments; returns an exit code for a usage error or help, or -1 to go on.
int ParseRequest(const QStringList& arguments, ExportRequest& request, Streams& streams) {
  // RunCommand passes this command's arguments on unsorted, so "--", a lone "-" and "--help" are
  // handled here by the same rules as there.
  QStringList operands;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
      operands.append(argument);
      continue;
    }
    if (argument == u"--") {
      optionsEnded = true;
      continue;
    }
    if (argument == u"--help" || argument == u"-h") {
      PrintExportHelp(streams.Out);
      return kExitSuccess;
    }
    QString name = argument;
    QString value;
    const qsizetype equals = argument.indexOf(u'=');
    // The argument begins with "-", so a "=" can never stand at index 0 and indexOf gives -1 when
    // there is none. The cut is at the first one: "--option=Key=Value" gives the name "--option"
    // and the value "Key=Value".
    const bool inlineValue = equals > 0;
    if (inlineValue) {
      name = argument.left(equals);
      value = argument.mid(equals + 1);
    }
    static const QStringList kValueOptions{"--format",   "--pages",   "--data",
                                           "--password", "--timeout", "--option"};
    // Tested before a value is fetched, so an unknown option at the end of the line is reported as
    // unknown and not as lacking a value.
    if (!kValueOptions.contains(name))
      return ExportUsageError(streams.Err, "unknown option '" + argument + "'");
    if (!inlineValue) {
      if (++i == arguments.size()) return ExportUsageError(streams.Err, name + " needs a value");
      value = arguments[i];
    }
    if (name == u"--format") {
      // Repeated --format options add up, and empty list entries are dropped: "0,,1" gives "0" and
      // "1". For --pages, --password and --timeout a later value replaces the earlier one.
      request.Formats += value.split(u',', Qt::SkipEmptyParts);
    } else if (name == u"--pages") {
      request.Pages = value;
    } else if (name == u"--data") {
      // Only the presence of "=" is checked; the text is passed on whole and is not split here.
      if (!value.contains(u'=')) return ExportUsageError(streams.Err, "--data needs NAME=FILE");
      request.Data.append(value);
    } else if (name == u"--password") {
      request.Password = value;
    } else if (name == u"--timeout") {
      bool ok = false;
      request.TimeoutSeconds = value.toInt(&ok);
      // Zero is refused because it stands for "no limit" in the request.
      if (!ok || request.TimeoutSeconds <= 0)
        return ExportUsageError(streams.Err, "--timeout needs a positive number of seconds");
    } else {
      const qsizetype eq = value.indexOf(u'=');
      // Refuses a missing "=" and an empty key alike. The value may be empty or hold further
      // signs: "A=b=c" sets A to "b=c".
      if (eq <= 0) return ExportUsageError(streams.Err, "--option needs KEY=VALUE");
      request.Options.emplace_back(value.left(eq), value.mid(eq + 1));
    }
  }
  // The exit codes are 0 or more, so -1 cannot be mistaken for one by the caller.
  if (operands.size() != 2) return ExportUsageError(streams.Err, QStringLiteral("expected IN OUT"));
  request.Input = operands[0];
  request.Output = operands[1];
  return -1;
}

// The output of one filter when several are written into a folder: IN's base name with the
// filter's extension, moved to the first free copy name.
QString FolderOutputName(const QString& input, const QString& folder,
                         const TfrxCustomExportFilter& filter) {
  const QFileInfo info(input);
  QString base = info.fileName();
  // Only the last extension is dropped: "daily.v2.fp3" with the filter extension ".pdf" becomes
  // "daily.v2.pdf". DefaultExt brings its own dot.
  const qsizetype dot = base.lastIndexOf(u'.');
  if (dot >= 0) base.truncate(dot);
  return MakeUniqueCopyName(QDir(folder).filePath(base + filter.DefaultExt()));
}

}  // namespace

// Formats and filter options are checked before the input is opened, so a mistake there is
// reported without preparing a template or writing anything.
int RunExport(const Invocation& invocation, Streams& streams) {
  ExportRequest request;
  if (const int code = ParseRequest(invocation.Operands, request, streams); code >= 0) return code;

  if (request.Formats.isEmpty()) {
    // Without --format the output's extension may name it.
    const QString suffix = QFileInfo(request.Output).suffix();
    // The first offered format with that extension wins when several share it. Case is ignored, so
    // "OUT.PDF" matches ".pdf"; a name without an extension matches none and leads to the usage
    // error below.
    for (const ExportFormat* format : OfferedFormats())
      if (!suffix.isEmpty() &&
          format->Create()->DefaultExt().compare(u'.' + suffix, Qt::CaseInsensitive) == 0) {
        request.Formats.append(format->CliName);
        break;
      }
    if (request.Formats.isEmpty())
      return ExportUsageError(streams.Err, "--format is needed; formats: " + FormatList());
  }
  // One filter per requested format, in the order given. The same objects receive the options and
  // later do the export.
  std::vector<std::unique_ptr<TfrxCustomExportFilter>> filters;
  for (const QString& name : request.Formats) {
    // The index test keeps a format beyond the batch limit out even when the lookup finds it.
    const ExportFormat* format = FindExportFormat(name);
    if (!format || format->Index > kLastBatchFormat)
      return ExportUsageError(streams.Err,
                              "unknown format '" + name + "'; formats: " + FormatList());
    filters.push_back(format->Create());
  }
  // A setting goes to each chosen filter that has it and passes over the others, so one command
  // can carry options meant for a single format. It is an error only if no chosen filter knows the
  // key, or if one that does rejects the value.
  for (const auto& option : request.Options) {
    const QString& key = option.first;
    const QString& value = option.second;
    bool known = false;
    for (auto& filter : filters) {
      const bool has = std::any_of(
          filter->Options().begin(), filter->Options().end(),
          [&](const TfrxExportOption& o) { return o.Name.compare(key, Qt::CaseInsensitive) == 0; });
      if (!has) continue;
      known = true;
      QString error;
      if (!filter->SetOption(key, value, &error)) return ExportUsageError(streams.Err, error);
    }
    if (!known) {
      // The names offered in the message are gathered from all chosen filters, each name once.
      QStringList valid;
      for (auto& filter : filters)
        for (const TfrxExportOption& o : filter->Options())
          if (!valid.contains(o.Name)) valid.append(o.Name);
      return ExportUsageError(streams.Err, "unknown option '" + key +
                                               "'; options: " + valid.join(QStringLiteral(", ")));
    }
  }

  // One time limit for the whole command: preparing a template and every export.
  const QDeadlineTimer deadline = request.TimeoutSeconds > 0
                                      ? QDeadlineTimer(request.TimeoutSeconds * 1000LL)
                                      : QDeadlineTimer(QDeadlineTimer::Forever);
  InputFile inputFile;
  if (!inputFile.Open(request.Input, false, streams)) return kExitBadInput;
  // A prepared report is loaded into a store of its own; a template is prepared once for all the
  // formats.
  std::unique_ptr<TfrxReport> loadedReport;
  // Built on the report above and declared after it, so the pages are destroyed first.
  std::unique_ptr<TfrxPreviewPages> loadedPages;
  std::unique_ptr<PreparedTemplate> prepared;
  // Owns nothing; it points at the pages of whichever branch ran, and their owners live until the
  // function returns.
  TfrxPreviewPages* pagesToExport = nullptr;
  if (IsPreparedReport(inputFile)) {
    loadedReport = std::make_unique<TfrxReport>();
    loadedReport->EngineOptions().SetSilentMode(true);
    loadedPages = std::make_unique<TfrxPreviewPages>(*loadedReport);
    loadedPages->LoadFromFile(request.Input, true);
    pagesToExport = loadedPages.get();
  } else {
    TemplateInputs inputs;
    inputs.Data = request.Data;
    inputs.Password = request.Password;
    // Preparing gets what is left of the common limit, not the full time: with 30 seconds given
    // and 200 ms used it receives 29800 ms. The lower bound of 1 keeps a deadline that has just
    // passed from turning into a time-out of 0.
    if (!deadline.isForever())
      inputs.Timeout = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    prepared = std::make_unique<PreparedTemplate>();
    if (const int code = PrepareTemplate(request.Input, inputs, *prepared, streams);
        code != kExitSuccess)
      return code;
    pagesToExport = &prepared->Pages;
  }
  TfrxPreviewPages& pages = *pagesToExport;

  // The number of filters decides, not the form of OUT, so naming one format twice also makes OUT
  // a folder. mkpath creates missing parents and succeeds when the folder already exists.
  const bool toFolder = filters.size() > 1;
  if (toFolder && !QDir().mkpath(request.Output)) {
    streams.Err << "zarvel-cli: cannot create the folder '" << request.Output.toStdString()
                << "'\n";
    return kExitFailure;
  }
  for (auto& filter : filters) {
    // The name is chosen inside the loop, once the earlier outputs are written, so that two
    // filters with the same extension do not settle on one name. A single output path is used as
    // typed.
    const QString output =
        toFolder ? FolderOutputName(request.Input, request.Output, *filter) : request.Output;
    filter->SetFileName(output);
    filter->SetShowDialog(false);
    filter->SetShowProgress(false);
    filter->SetPageNumbers(request.Pages);
    // Each filter gets a new walk over the same pages. The callback below captures this walk and
    // timedOut by reference, and both live until the end of the round.
    TfrxExportWalk walk(pages);
    bool timedOut = false;
    walk.ProcessEvents = [&] {
      // The limit takes effect when the walk calls back, so an export can run somewhat past it.
      if (deadline.hasExpired()) {
        timedOut = true;
        walk.Terminate();
      }
    };
    const bool ok = walk.Export(filter.get());
    // Tested before ok, so that an expired limit is reported as such whatever Export returned. The
    // incomplete output is removed; outputs of earlier filters stay, and their names have already
    // been printed.
    if (timedOut) {
      QFile::remove(output);
      streams.Err << "zarvel-cli: export to '" << output.toStdString() << "' stopped after "
                  << request.TimeoutSeconds << " seconds\n";
      return kExitFailure;
    }
    if (!ok) {
      streams.Err << "zarvel-cli: export to '" << output.toStdString()
                  << "' failed: " << walk.Errors().join(QStringLiteral("; ")).toStdString() << "\n";
      return kExitFailure;
    }
    // Printed after success, so standard output lists the files really written, including names
    // changed to avoid an existing file.
    streams.Out << output.toStdString() << "\n";
  }
  return kExitSuccess;
}

}  // namespace zarvel::cli
