#pragma once

#include "cli/cli.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"
#include "scan/fake_data_sets.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace zarvel::cli {

// A template prepared into its own store. The members are declared so that each outlives what
// refers to it: data sets before the report that uses them, the report before its store.
struct PreparedTemplate {
  FakeDataSetOwner Placeholders;
  std::vector<std::unique_ptr<TfrxUserDataSet>> SampleData;
  TfrxReport Report;
  TfrxReportFile File{Report};
  TfrxPreviewPages Pages{Report};
};

// What the commands that prepare templates take from their command lines.
struct TemplateInputs {
  QStringList Data;  // "NAME=FILE.csv": sample data standing in for the data set NAME
  QString Password;  // the template's password, when it has one
  std::chrono::milliseconds Timeout{0};  // preparing stops after this long (zero: never)
};

// Loads the template `fileName` (placeholder data sets for every data set it uses, replaced by the
// sample data given and by the template's own user data sets that its script drives) and prepares it into `prepared.Pages`. The report's load and preparation
// errors are printed as warnings. Returns kExitSuccess with the pages prepared, or kExitBadInput
// with the reason on Err (no such file, no template, wrong password, unreadable data, a stopped or
// failed preparation).
int PrepareTemplate(const QString& fileName, const TemplateInputs& inputs,
                    PreparedTemplate& prepared, Streams& streams);

}  // namespace zarvel::cli
