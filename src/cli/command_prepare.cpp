// zarvel-cli prepare, text and info-report: templates prepared into prepared reports, and what a
// reader of the pages reads.

#include "cli/cli.h"
#include "cli/command_prepared.h"
#include "cli/input_file.h"
#include "cli/template_preparation.h"

#include "app/info/info_report.h"
#include "base/exception.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace zarvel::cli {

namespace {

// Turns templates into prepared pages and pages into text. PrepareFromOptions collects the options
// into a TemplateInputs and passes it to PrepareTemplate; RunPrepare and RunText go on only when
// it returns kExitSuccess. RunText skips that step for an input that is already a prepared report
// and loads it straight into a page store. Both of its paths end in PrintPagesText, which walks
// each page's object tree with PrintTexts. RunInfoReport takes no input and saves pages it builds
// itself.
std::string Utf8(const QString& text) { return text.toStdString(); }

// Loads and prepares the template named by the first operand with the command's options. Returns
// the exit code: kExitSuccess with the pages prepared, kExitUsage for a bad --timeout, or
// kExitBadInput (the reason on Err).
int PrepareFromOptions(const Invocation& invocation, PreparedTemplate& prepared, Streams& streams) {
  TemplateInputs inputs;
  inputs.Data = invocation.Values(QStringLiteral("--data"));
  inputs.Password = invocation.Options.value(QStringLiteral("--password"));
  if (invocation.Options.contains(QStringLiteral("--timeout"))) {
    bool ok = false;
    const double seconds = invocation.Options.value(QStringLiteral("--timeout")).toDouble(&ok);
    if (!ok || !(seconds > 0) || !std::isfinite(seconds)) {
      streams.Err << "zarvel-cli: --timeout takes a positive number of seconds\n";
      return kExitUsage;
    }
    // The cap of 1e9 seconds keeps the product at 1e12 or less, so the cast cannot overflow.
    // Fractions of a millisecond are cut: 1.2345 gives 1234.
    inputs.Timeout =
        std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 1e9) * 1000));
  }
  return PrepareTemplate(invocation.Operands[0], inputs, prepared, streams);
}

void PrintTexts(const TfrxComponent& parent, std::ostream& out) {
  for (const TfrxComponent* object : parent.Objects()) {
    // Skips the whole subtree: a visible child of an invisible object is not printed either.
    if (!object->Visible()) continue;
    if (object->InheritsFrom(TfrxCustomMemoView::StaticClass())) {
      QString text = static_cast<const TfrxCustomMemoView*>(object)->Text();
      // The pair goes first; otherwise its two halves would each be replaced and one line break
      // would show as two.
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
  // The open input only settles the kind of file; the pages are then loaded by name. On this path
  // the preparation options are not looked at, not even a malformed --timeout.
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
  // The first operand is the target here, not an input.
  pages.SaveToFile(invocation.Operands[0]);
  return kExitSuccess;
}

}  // namespace zarvel::cli
