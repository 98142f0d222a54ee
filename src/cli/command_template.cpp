// zarvel-cli info FILE.fr3 and resave IN.fr3 OUT.fr3: templates loaded and saved through the
// report-level load and save.

#include "cli/cli.h"
#include "cli/command_prepared.h"
#include "cli/command_template.h"

#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/io/report_file.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <QFile>

#include <map>
#include <string>

namespace zarvel::cli {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

// Whether the file holds a template: an XML document whose root names the report class (or a
// report that inherits from a parent template). Prints why not on `err`.
bool IsTemplateFile(const QString& fileName, std::ostream& err) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    err << "zarvel-cli: cannot read '" << Utf8(fileName) << "': " << Utf8(file.errorString()) << "\n";
    return false;
  }
  TfrxXMLDocument document;
  try {
    document.LoadFromStream(file);
  } catch (const Exception& error) {
    err << "zarvel-cli: '" << Utf8(fileName) << "': " << Utf8(error.Message()) << "\n";
    return false;
  }
  const QString root = document.Root()->Name();
  const TfrxClassInfo* info = TfrxClassRegistry::Instance().Find(root);
  if (root.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0 ||
      (info && info->InheritsFrom(TfrxReport::StaticClass())))
    return true;
  err << "zarvel-cli: '" << Utf8(fileName) << "' is not a report template (root element " << Utf8(root) << ")\n";
  return false;
}

// Loads a template for a command; false (with the reason on `err`) when it could not be loaded.
bool LoadTemplate(TfrxReportFile& file, const QString& fileName, const QString& password, std::ostream& err) {
  if (!IsTemplateFile(fileName, err)) return false;
  file.Report().ReportOptions().HiddenPassword = password;
  file.Report().EngineOptions().SetSilentMode(true);
  file.LoadFromFile(fileName, true);
  if (file.Errors().contains(QStringLiteral("Invalid password"))) {
    err << "zarvel-cli: '" << Utf8(fileName) << "': Invalid password\n";
    return false;
  }
  return true;
}

void PrintInfo(const TfrxReportFile& file, std::ostream& out) {
  TfrxReport& report = file.Report();
  out << "script language: " << Utf8(report.ScriptLanguage()) << "\n";
  if (!report.ParentReport().isEmpty()) out << "parent template: " << Utf8(report.ParentReport()) << "\n";

  out << "pages: " << report.Objects().size() << "\n";
  for (const TfrxComponent* page : report.Objects())
    out << "  " << Utf8(page->Name()) << " (" << Utf8(page->ClassName()) << ")\n";

  std::map<QString, int> perClass;
  report.ForEachDescendant([&perClass](TfrxComponent* c) { ++perClass[c->ClassName()]; });
  out << "objects:\n";
  for (const auto& [className, count] : perClass) out << "  " << Utf8(className) << ": " << count << "\n";

  const TfrxReportDataSets& dataSets = report.EnabledDataSets();
  out << "data sets: " << dataSets.Count() << "\n";
  for (int i = 0; i < dataSets.Count(); ++i) out << "  " << Utf8(dataSets.Items(i).DataSetName()) << "\n";

  const TfrxVariables& variables = ReportVariables(report);
  out << "variables: " << variables.Count() << "\n";
  for (const auto& variable : variables) {
    if (variable->IsCategory())
      out << "  [" << Utf8(variable->Name().trimmed()) << "]\n";
    else
      out << "    " << Utf8(variable->Name()) << " = " << Utf8(variable->Value().toString()) << "\n";
  }

  out << "errors: " << file.Errors().size() << "\n";
  for (const QString& error : file.Errors()) out << "  " << Utf8(error) << "\n";
}

}  // namespace

int TemplateInfo(const QString& fileName, const QString& password, Streams& streams) {
  TfrxReport report;
  TfrxReportFile file(report);
  if (!LoadTemplate(file, fileName, password, streams.Err)) return kExitBadInput;
  PrintInfo(file, streams.Out);
  return kExitSuccess;
}

int TemplateResave(const QString& inFile, const QString& outFile, const QString& password, Streams& streams) {
  TfrxReport report;
  TfrxReportFile file(report);
  if (!LoadTemplate(file, inFile, password, streams.Err)) return kExitBadInput;
  for (const QString& error : file.Errors()) streams.Err << "zarvel-cli: " << Utf8(inFile) << ": " << Utf8(error) << "\n";
  file.SaveToFile(outFile);
  return kExitSuccess;
}

int RunInfo(const Invocation& invocation, Streams& streams) {
  if (IsPreparedReportFile(invocation.Operands[0])) return PreparedInfo(invocation.Operands[0], streams);
  return TemplateInfo(invocation.Operands[0], invocation.Options.value(QStringLiteral("--password")), streams);
}

int RunResave(const Invocation& invocation, Streams& streams) {
  if (IsPreparedReportFile(invocation.Operands[0]))
    return PreparedResave(invocation.Operands[0], invocation.Operands[1], streams);
  return TemplateResave(invocation.Operands[0], invocation.Operands[1],
                        invocation.Options.value(QStringLiteral("--password")), streams);
}

}  // namespace zarvel::cli
