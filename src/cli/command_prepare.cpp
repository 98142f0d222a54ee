// zarvel-cli prepare, text and info-report: templates prepared into prepared reports, and what a
// reader of the pages reads.

#include "cli/cli.h"
#include "cli/command_prepared.h"
#include "cli/input_file.h"

#include "app/info/info_report.h"
#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "kit/engine/report_engine.h"
#include "kit/engine/template_loading.h"
#include "scan/fake_data_sets.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zarvel::cli {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

// A template prepared into its own store. The members are declared so that each outlives what
// refers to it: data sets before the report that uses them, the report before its store.
struct PreparedTemplate {
  FakeDataSetOwner Placeholders;
  std::vector<std::unique_ptr<TfrxUserDataSet>> SampleData;
  TfrxReport Report;
  TfrxReportFile File{Report};
  TfrxPreviewPages Pages{Report};
};

// Loads and prepares the template named by the first operand with the command's options. Returns
// the exit code: kExitSuccess with the pages prepared, or kExitBadInput (the reason on Err).
int PrepareFromOptions(const Invocation& invocation, PreparedTemplate& prepared, Streams& streams) {
  const QString& fileName = invocation.Operands[0];
  QString error;
  if (!LoadSampleData(invocation.Values(QStringLiteral("--data")), prepared.SampleData, error)) {
    streams.Err << "zarvel-cli: " << Utf8(error) << "\n";
    return kExitBadInput;
  }
  std::chrono::milliseconds timeout{0};
  if (invocation.Options.contains(QStringLiteral("--timeout"))) {
    bool ok = false;
    const double seconds = invocation.Options.value(QStringLiteral("--timeout")).toDouble(&ok);
    if (!ok || !(seconds > 0) || !std::isfinite(seconds)) {
      streams.Err << "zarvel-cli: --timeout takes a positive number of seconds\n";
      return kExitUsage;
    }
    timeout = std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 1e9) * 1000));
  }

  if (!QFile::exists(fileName)) {
    streams.Err << "zarvel-cli: cannot read '" << Utf8(fileName) << "': no such file\n";
    return kExitBadInput;
  }
  prepared.Report.ReportOptions().HiddenPassword =
      invocation.Options.value(QStringLiteral("--password"));
  prepared.Report.EngineOptions().SetSilentMode(true);
  if (!LoadTemplateWithPlaceholders(prepared.File, fileName, prepared.Placeholders, error)) {
    streams.Err << "zarvel-cli: " << Utf8(error) << "\n";
    return kExitBadInput;
  }
  if (prepared.File.Errors().contains(QStringLiteral("Invalid password"))) {
    streams.Err << "zarvel-cli: '" << Utf8(fileName) << "': Invalid password\n";
    return kExitBadInput;
  }
  for (const QString& loadError : prepared.File.Errors())
    streams.Err << "zarvel-cli: warning: " << Utf8(loadError) << "\n";
  // Silent mode from here: the report's errors are printed as warnings, never shown.
  prepared.Report.EngineOptions().SetSilentMode(true);

  PrepareOptions options;
  options.Timeout = timeout;
  for (const auto& dataSet : prepared.SampleData) options.DataSets.push_back(dataSet.get());
  const PrepareResult result = PrepareReport(prepared.Report, prepared.Pages, options);
  for (const QString& prepareError : result.Errors)
    streams.Err << "zarvel-cli: warning: " << Utf8(prepareError) << "\n";
  if (result.Terminated) {
    streams.Err << "zarvel-cli: '" << Utf8(fileName) << "': preparing was stopped\n";
    return kExitBadInput;
  }
  if (!result.Prepared) {
    streams.Err << "zarvel-cli: '" << Utf8(fileName) << "': the report could not be prepared\n";
    return kExitBadInput;
  }
  return kExitSuccess;
}

void PrintTexts(const TfrxComponent& parent, std::ostream& out) {
  for (const TfrxComponent* object : parent.Objects()) {
    if (!object->Visible()) continue;
    if (object->InheritsFrom(TfrxCustomMemoView::StaticClass())) {
      QString text = static_cast<const TfrxCustomMemoView*>(object)->Text();
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
      text.replace(u'\n', QStringLiteral("\\n"));
      text.replace(u'\r', QStringLiteral("\\n"));
      out << Utf8(object->Name()) << ": " << Utf8(text) << "\n";
    }
    PrintTexts(*object, out);
  }
}

void PrintPagesText(TfrxPreviewPages& pages, std::ostream& out) {
  const int count = pages.Count();
  for (int i = 0; i < count; ++i) {
    out << "=== page " << i + 1 << " ===\n";
    if (const TfrxReportPage* page = pages.GetPage(i)) PrintTexts(*page, out);
  }
}

}  // namespace

int RunPrepare(const Invocation& invocation, Streams& streams) {
  auto prepared = std::make_unique<PreparedTemplate>();
  const int code = PrepareFromOptions(invocation, *prepared, streams);
  if (code != kExitSuccess) return code;
  prepared->Pages.SaveToFile(invocation.Operands[1]);
  return kExitSuccess;
}

int RunText(const Invocation& invocation, Streams& streams) {
  const QString& fileName = invocation.Operands[0];
  InputFile input;
  if (!input.Open(fileName, false, streams)) return kExitBadInput;
  if (IsPreparedReport(input)) {
    TfrxReport report;
    TfrxPreviewPages pages(report);
    pages.LoadFromFile(fileName, true);
    PrintPagesText(pages, streams.Out);
    return kExitSuccess;
  }
  auto prepared = std::make_unique<PreparedTemplate>();
  const int code = PrepareFromOptions(invocation, *prepared, streams);
  if (code != kExitSuccess) return code;
  PrintPagesText(prepared->Pages, streams.Out);
  return kExitSuccess;
}

int RunInfoReport(const Invocation& invocation, Streams& /*streams*/) {
  TfrxReport report;
  TfrxPreviewPages pages(report);
  BuildInfoPages(pages);
  pages.SaveToFile(invocation.Operands[0]);
  return kExitSuccess;
}

}  // namespace zarvel::cli
