#pragma once

#include "kit/script/runtime/report_context.h"

#include <QString>

#include <vector>

namespace zarvel {
class TfrxDataSet;
class TfrxReport;
}  // namespace zarvel

namespace zarvel::script {

class Runtime;

// What a report knows without running: its data sets with their own record cursors, its variables
// (whose expressions `runtime` evaluates) and page figures of a one-page report. Aggregates run
// over the whole data set of the band named (or the first data set), from its first record to its
// last. For evaluating expressions outside a report run (the eval command); the report engine has
// its own context.
class ReportDataContext : public ReportContext {
public:
  ReportDataContext(TfrxReport& report, Runtime& runtime);

  std::optional<int> FindField(QStringView dataSet, QStringView field) override;
  Value FieldValue(int field) override;
  void DataSetFirst(QStringView dataSet) override;
  void DataSetNext(QStringView dataSet) override;
  bool DataSetEof(QStringView dataSet) override;
  int DataSetRecNo(QStringView dataSet) override;
  std::optional<Value> Variable(QStringView name) override;
  void SetVariable(QStringView name, const Value& value) override;
  Value Aggregate(const AggregateSite& site) override;
  double CurY() override { return FCurY; }
  void SetCurY(double value) override { FCurY = value; }
  double FreeSpace() override { return 0; }
  int PageNo() override { return 1; }
  int TotalPages() override { return 1; }
  void NewPage() override {}
  void ShowBand(TfrxComponent&) override {}
  void AddAnchor(const QString&) override {}

private:
  TfrxDataSet* Find(QStringView userName) const;
  TfrxDataSet& Require(QStringView userName) const;

  TfrxReport& FReport;
  Runtime& FRuntime;
  std::vector<std::pair<TfrxDataSet*, QString>> FFields;  // by FindField's number
  double FCurY = 0;
  int FVariableDepth = 0;
};

}  // namespace zarvel::script
