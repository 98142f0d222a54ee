/*
 * Prepares the data a template needs when the program that owns its data sets is absent. One path
 * scans the template for the data sets it uses, turns the fake ones into placeholders and only
 * then loads the template; the other reads CSV files into data sets the caller owns. Both report a
 * failure through a false result and a text.
 */
#include "kit/engine/template_loading.h"

#include "kit/engine/csv_data.h"
#include "kit/engine/engine_data_set.h"

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"
#include "scan/fake_data_sets.h"
#include "scan/template_scan.h"

namespace zarvel {

QString PlaceholderValue() { return QStringLiteral("00000000000000000000"); }

void MakePlaceholder(TfrxUserDataSet& dataSet, TfrxUserDataSet::ValueEvent value) {
  dataSet.Fields().Clear();
  dataSet.OnGetValue = std::move(value);
}

bool LoadTemplateWithPlaceholders(TfrxReportFile& file, const QString& fileName,
                                  FakeDataSetOwner& owner, QString& error) {
  TfrxReport& report = file.Report();
  if (!CreateFakeDataSets(report, fileName, nullptr, owner)) {
    error = QStringLiteral("'%1' is not a report template").arg(fileName);
    return false;
  }
  // Every entry now is a fake data set of the scan; they keep their value event through the load.
  for (int i = 0; i < report.EnabledDataSets().Count(); ++i) {
    TfrxDataSet* dataSet = report.EnabledDataSets().Items(i).DataSet();
    if (dataSet && dataSet->InheritsFrom(TfrxUserDataSet::StaticClass()))
      MakePlaceholder(static_cast<TfrxUserDataSet&>(*dataSet),
                      [](const QString&, QVariant& value) { value = PlaceholderValue(); });
  }
  file.LoadFromFile(fileName, true);
  return true;
}

bool LoadSampleData(const QStringList& arguments,
                    std::vector<std::unique_ptr<TfrxUserDataSet>>& dataSets, QString& error) {
  for (const QString& argument : arguments) {
    const qsizetype equals = argument.indexOf(u'=');
    // Refuses a missing "=" (-1), an empty name (0) and an empty file name. The first "=" splits,
    // so "a=b=c.csv" means data set a and file b=c.csv.
    if (equals <= 0 || equals == argument.size() - 1) {
      error = QStringLiteral("expected NAME=FILE.csv, got '%1'").arg(argument);
      return false;
    }
    auto dataSet = LoadCsvDataSet(argument.mid(equals + 1), argument.left(equals), error);
    // Data sets loaded before the failing argument stay in the list.
    if (!dataSet) return false;
    dataSets.push_back(std::move(dataSet));
  }
  return true;
}

}  // namespace zarvel
