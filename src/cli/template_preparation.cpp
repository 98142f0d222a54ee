#include "cli/template_preparation.h"

#include "kit/engine/report_engine.h"
#include "kit/engine/template_loading.h"

#include <QFile>

#include <string>

namespace zarvel::cli {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

bool HasScriptHandlers(const TfrxUserDataSet& dataSet) {
  return !dataSet.OnCheckEOFHandler().isEmpty() || !dataSet.OnGetValueHandler().isEmpty();
}

// The template's own user data sets whose records its script gives (they sit on its pages), in
// page order. The scan gives every data set name a placeholder, also these; as the template
// makes their data itself, they serve instead of the placeholder.
std::vector<TfrxDataSet*> ScriptDrivenDataSets(const TfrxReport& report) {
  std::vector<TfrxDataSet*> dataSets;
  for (TfrxComponent* page : report.Objects())
    for (TfrxComponent* object : page->Objects())
      if (object->InheritsFrom(TfrxUserDataSet::StaticClass()) &&
          HasScriptHandlers(*static_cast<TfrxUserDataSet*>(object)))
        dataSets.push_back(static_cast<TfrxDataSet*>(object));
  return dataSets;
}

}  // namespace

int PrepareTemplate(const QString& fileName, const TemplateInputs& inputs,
                    PreparedTemplate& prepared, Streams& streams) {
  QString error;
  if (!LoadSampleData(inputs.Data, prepared.SampleData, error)) {
    streams.Err << "zarvel-cli: " << Utf8(error) << "\n";
    return kExitBadInput;
  }
  if (!QFile::exists(fileName)) {
    streams.Err << "zarvel-cli: cannot read '" << Utf8(fileName) << "': no such file\n";
    return kExitBadInput;
  }
  prepared.Report.ReportOptions().HiddenPassword = inputs.Password;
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
  options.Timeout = inputs.Timeout;
  // Sample data first: it stands in for any data set of its name, the template's own included.
  for (const auto& dataSet : prepared.SampleData) options.DataSets.push_back(dataSet.get());
  for (TfrxDataSet* own : ScriptDrivenDataSets(prepared.Report)) options.DataSets.push_back(own);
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

}  // namespace zarvel::cli
