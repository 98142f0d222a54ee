// zarvel-cli info FILE.fr3 and resave IN.fr3 OUT.fr3: templates loaded and saved through the
// report-level load and save.

#include "cli/command_template.h"
#include "cli/cli.h"
#include "cli/command_prepared.h"
#include "cli/input_file.h"

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/io/report_file.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <map>
#include <string>

namespace zarvel::cli {

namespace {

// Checks, loads, describes and saves templates, and picks between the template and prepared report
// handling for info and resave. RunInfo and RunResave open the input and ask IsPreparedReport
// which side it belongs to. On the template side LoadTemplate first calls IsTemplate, then loads
// into the TfrxReportFile that its caller made around a report; after that PrintInfo or SaveToFile
// works on the result. The input is read several times on the way, so each reader starts from
// Rewound.
std::string Utf8(const QString& text) { return text.toStdString(); }

// Loads a template for a command; false (with the reason on standard error) when it is none, when
// it could not be read whole or when its password is not known.
bool LoadTemplate(TfrxReportFile& file, InputFile& input, const QString& password,
                  Streams& streams) {
  // Runs before the real load, so an input of another kind is refused with its own message and the
  // report stays untouched.
  if (!IsTemplate(input, streams)) return false;
  // Must be set before LoadFromOpenFile, since the outcome of the password check is read right
  // after that call.
  file.Report().ReportOptions().HiddenPassword = password;
  file.Report().EngineOptions().SetSilentMode(true);
  file.LoadFromOpenFile(input.Rewound(), input.Path());
  // Recognised by its exact text in the error list, so this string must stay equal to the one the
  // loader adds. Tested ahead of LoadFailed so that a wrong password gives a single message.
  if (file.Errors().contains(QStringLiteral("Invalid password"))) {
    PrintError(streams, input.Name(), QStringLiteral("Invalid password"));
    return false;
  }
  if (file.LoadFailed()) {
    // The errors say why: the file was read only in part, or not at all.
    for (const QString& error : file.Errors()) PrintError(streams, input.Name(), error);
    return false;
  }
  // Errors can still be present here: those that did not make the load fail are left to the
  // caller, PrintInfo listing them and TemplateResave sending them to standard error.
  return true;
}

void PrintInfo(const TfrxReportFile& file, std::ostream& out) {
  TfrxReport& report = file.Report();
  out << "script language: " << Utf8(Abbreviated(report.ScriptLanguage())) << "\n";
  if (!report.ParentReport().isEmpty())
    out << "parent template: " << Utf8(Abbreviated(report.ParentReport())) << "\n";

  // Counts the report's direct children whatever their class, hence the class name beside each.
  out << "pages: " << report.Objects().size() << "\n";
  for (const TfrxComponent* page : report.Objects())
    out << "  " << Utf8(page->Name()) << " (" << Utf8(page->ClassName()) << ")\n";

  // The map keeps the classes sorted by name, so the listing does not depend on the order of
  // objects in the template.
  std::map<QString, int> perClass;
  report.ForEachDescendant([&perClass](TfrxComponent* c) { ++perClass[c->ClassName()]; });
  out << "objects:\n";
  for (const auto& [className, count] : perClass)
    out << "  " << Utf8(className) << ": " << count << "\n";

  const TfrxReportDataSets& dataSets = report.EnabledDataSets();
  out << "data sets: " << dataSets.Count() << "\n";
  for (int i = 0; i < dataSets.Count(); ++i)
    out << "  " << Utf8(dataSets.Items(i).DataSetName()) << "\n";

  const TfrxVariables& variables = ReportVariables(report);
  out << "variables: " << variables.Count() << "\n";
  // Categories sit in the same list as the variables, so they are part of the count above: one
  // category with two variables prints as 3.
  for (const auto& variable : variables) {
    if (variable->IsCategory())
      out << "  [" << Utf8(Abbreviated(variable->Name().trimmed())) << "]\n";
    else
      out << "    " << Utf8(Abbreviated(variable->Name())) << " = "
          << Utf8(Abbreviated(variable->Value().toString())) << "\n";
  }

  out << "errors: " << file.Errors().size() << "\n";
  for (const QString& error : file.Errors()) out << "  " << Utf8(Abbreviated(error)) << "\n";
}

}  // namespace

// Parses the whole document, not just its start, so broken XML further on is refused too. It
// leaves the device read; callers must rewind before reading it again.
bool IsTemplate(InputFile& input, Streams& streams) {
  TfrxXMLDocument document;
  try {
    document.LoadFromStream(input.Rewound());
  } catch (const Exception& error) {
    PrintError(streams, input.Name(), error.Message());
    return false;
  }
  const QString root = document.Root()->Name();
  // Find can give null for an unknown root name; then only "inherited", in any case, is accepted.
  const TfrxClassInfo* info = TfrxClassRegistry::Instance().Find(root);
  if (root.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0 ||
      (info && info->InheritsFrom(TfrxReport::StaticClass())))
    return true;
  PrintError(streams, input.Name(),
             QStringLiteral("not a report template (root element %1)").arg(root));
  return false;
}

int TemplateInfo(InputFile& input, const QString& password, Streams& streams) {
  // Declared before the file object that works on it, and so destroyed after it.
  TfrxReport report;
  TfrxReportFile file(report);
  if (!LoadTemplate(file, input, password, streams)) return kExitBadInput;
  PrintInfo(file, streams.Out);
  return kExitSuccess;
}

int TemplateResave(InputFile& input, const QString& outFile, const QString& password,
                   Streams& streams) {
  TfrxReport report;
  TfrxReportFile file(report);
  if (!LoadTemplate(file, input, password, streams)) return kExitBadInput;
  // These errors do not stop the save or change the exit code.
  for (const QString& error : file.Errors()) PrintError(streams, input.Name(), error);
  // Only the save is guarded here, so a failure is reported against the target's name and returns
  // kExitFailure, not kExitBadInput.
  try {
    file.SaveToFile(outFile);
  } catch (const Exception& error) {
    PrintError(streams, outFile, error.Message());
    return kExitFailure;
  }
  return kExitSuccess;
}

int RunInfo(const Invocation& invocation, Streams& streams) {
  InputFile input;
  // Standard input is allowed because Open keeps it whole in memory, so the kind check, the
  // template check and the load can each start at byte 0.
  if (!input.Open(invocation.Operands[0], true, streams)) return kExitBadInput;
  if (IsPreparedReport(input)) return PreparedInfo(input, streams);
  return TemplateInfo(input, invocation.Options.value(QStringLiteral("--password")), streams);
}

int RunResave(const Invocation& invocation, Streams& streams) {
  InputFile input;
  if (!input.Open(invocation.Operands[0], false, streams)) return kExitBadInput;
  // The password option is used only for templates; a prepared report is resaved without looking
  // at it.
  if (IsPreparedReport(input)) return PreparedResave(input, invocation.Operands[1], streams);
  return TemplateResave(input, invocation.Operands[1],
                        invocation.Options.value(QStringLiteral("--password")), streams);
}

}  // namespace zarvel::cli
