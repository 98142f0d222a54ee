#include "scan/ds_fields.h"

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "scan/fake_data_sets.h"
#include "scan/template_scan.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>

namespace zarvel {

QString DataSetFieldsText(const void* buffer, std::int32_t count) {
  QString result;
  if (!buffer || count <= 0) return result;
  // Declared before the report, so the fake data sets outlive it.
  FakeDataSetOwner fakeDataSets;
  TfrxReport report;
  report.EngineOptions().TempDir = QDir::tempPath();
  report.SetShowProgress(false);
  // The caller's bytes are only read, and only during this call: no copy is needed.
  QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(buffer), count);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  if (!CreateFakeDataSets(report, QString(), &stream, fakeDataSets)) return result;
  const TfrxReportDataSets& enabled = report.EnabledDataSets();
  for (int i = 0; i < enabled.Count(); ++i) {
    const auto* dataSet = dynamic_cast<const TfrxUserDataSet*>(enabled.Items(i).DataSet());
    if (!dataSet) continue;
    for (const QString& field : dataSet->Fields().Lines())
      result += dataSet->Name() + u'.' + field + u'\u2605';
  }
  return result;
}

}  // namespace zarvel
