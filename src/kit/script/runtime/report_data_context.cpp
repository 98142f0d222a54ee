/*
 * Answers a script's questions about data and variables straight from a report, with no engine
 * running. Data set calls go by name through Find, and fields are looked up by FindField and then
 * read by number. Variables stored as text are expressions handed back to the runtime, which may
 * call this context again. Aggregate borrows the data set's own cursor for a full pass, during
 * which the site's expression is evaluated on each row.
 */
#include "kit/script/runtime/report_data_context.h"

#include "kit/script/runtime/runtime.h"

#include "fr3/classes/bands.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"

#include <QDateTime>

#include <cmath>

namespace zarvel::script {

namespace {

bool Same(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Dates are days since 30 December 1899 with the time as a fraction: 1 January 1900 is 2, and
// 06:00 adds 0.25.
double Today(bool withTime) {
  static const QDate epoch(1899, 12, 30);
  const QDateTime now = QDateTime::currentDateTime();
  const double day = static_cast<double>(epoch.daysTo(now.date()));
  return withTime ? day + now.time().msecsSinceStartOfDay() / 86400000.0 : day;
}

}  // namespace

ReportDataContext::ReportDataContext(TfrxReport& report, Runtime& runtime)
    : FReport(report), FRuntime(runtime) {}

// The first match wins, enabled data sets before those found among the report's descendants. Name
// counts only where UserName is empty.
TfrxDataSet* ReportDataContext::Find(QStringView userName) const {
  TfrxDataSet* found = nullptr;
  auto match = [&](TfrxDataSet* d) {
    if (!found && d &&
        (Same(d->UserName(), userName) || (d->UserName().isEmpty() && Same(d->Name(), userName))))
      found = d;
  };
  TfrxReportDataSets& list = FReport.EnabledDataSets();
  for (int i = 0; i < list.Count(); ++i) match(list.Items(i).DataSet());
  FReport.ForEachDescendant([&](TfrxComponent* c) { match(dynamic_cast<TfrxDataSet*>(c)); });
  return found;
}

TfrxDataSet& ReportDataContext::Require(QStringView userName) const {
  TfrxDataSet* d = Find(userName);
  if (!d) throw Exception(QStringLiteral("Data set '%1' not found").arg(userName));
  return *d;
}

std::optional<int> ReportDataContext::FindField(QStringView dataSet, QStringView field) {
  TfrxDataSet* d = Find(dataSet);
  if (!d) return std::nullopt;
  for (const QString& name : d->FieldNames()) {
    if (!Same(name, field)) continue;
    // Each successful lookup adds an entry, even for a field seen before, so numbers given out
    // earlier stay valid. The pointer is not owned: the data set must outlive its use here.
    FFields.emplace_back(d, name);
    return static_cast<int>(FFields.size()) - 1;
  }
  return std::nullopt;
}

Value ReportDataContext::FieldValue(int field) {
  const auto& [dataSet, name] = FFields.at(static_cast<std::size_t>(field));
  return Value::FromVariant(dataSet->Value(name));
}

void ReportDataContext::DataSetFirst(QStringView dataSet) { Require(dataSet).First(); }
void ReportDataContext::DataSetNext(QStringView dataSet) { Require(dataSet).Next(); }
bool ReportDataContext::DataSetEof(QStringView dataSet) { return Require(dataSet).Eof(); }
int ReportDataContext::DataSetRecNo(QStringView dataSet) { return Require(dataSet).RecNo(); }

std::optional<Value> ReportDataContext::Variable(QStringView name) {
  if (Same(name, u"Page") || Same(name, u"Page#") || Same(name, u"TotalPages#") ||
      Same(name, u"Line#"))
    return Value(std::int64_t{1});
  if (Same(name, u"CopyName#")) return Value(QString());
  if (Same(name, u"Date")) return Value::DateTime(Today(false));
  if (Same(name, u"Time")) return Value::DateTime(Today(true) - Today(false));
  TfrxVariables& variables = FReport.Variables();
  const int index = variables.IndexOf(name.toString());
  if (index < 0 || variables[index].IsCategory()) return std::nullopt;
  const QVariant& stored = variables[index].Value();
  // Only text is treated as an expression; other stored types are the value itself.
  if (stored.typeId() != QMetaType::QString) return Value::FromVariant(stored);
  // a variable's value is an expression; one naming itself would never end
  if (FVariableDepth > 32)
    throw Exception(QStringLiteral("Variable '%1' refers to itself").arg(name));
  ++FVariableDepth;
  // Counts the level down on a throw as well, so a failed expression does not use up the nesting
  // limit for later reads.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{FVariableDepth};
  if (stored.toString().trimmed().isEmpty()) return Value();
  return FRuntime.Evaluate(stored.toString());
}

void ReportDataContext::SetVariable(QStringView name, const Value& value) {
  QVariant stored = value.ToVariant();
  // Variable evaluates stored text as an expression, so a text is kept as a quoted literal: it's
  // becomes 'it''s'.
  if (value.IsText())
    stored = QString(u'\'' + QString(value.RawText()).replace(u'\'', QStringLiteral("''")) + u'\'');
  FReport.Variables().AddVariable(QString(), name.toString(), stored);
}

Value ReportDataContext::Aggregate(const AggregateSite& site) {
  TfrxDataSet* dataSet = nullptr;
  if (!site.BandName().isEmpty()) {
    auto* band = dynamic_cast<TfrxDataBand*>(FReport.FindObject(site.BandName()));
    if (!band) throw Exception(QStringLiteral("Band '%1' not found").arg(site.BandName()));
    dataSet = band->DataSet();
  }
  if (!dataSet) {
    TfrxReportDataSets& list = FReport.EnabledDataSets();
    if (list.Count() > 0) dataSet = list.Items(0).DataSet();
  }
  if (!dataSet) throw Exception(QStringLiteral("%1 needs a data set").arg(site.Function()));
  // The pass moves the shared cursor, so the record number is kept to walk back to it afterwards.
  const int saved = dataSet->RecNo();
  double sum = 0;
  std::int64_t count = 0;
  Value best;
  dataSet->First();
  // The guard ends the pass after 1000000 rows even if Eof never turns true.
  for (int guard = 0; !dataSet->Eof() && guard < 1000000; ++guard, dataSet->Next()) {
    ++count;
    if (!site.HasArgument()) continue;
    const Value v = site.EvaluateArgument();
    if (site.Function() == u"SUM" || site.Function() == u"AVG") sum += v.ToDouble();
    if (site.Function() == u"MIN" || site.Function() == u"MAX") {
      const bool better =
          best.IsEmpty() || (site.Function() == u"MIN" ? v.ToDouble() < best.ToDouble()
                                                       : v.ToDouble() > best.ToDouble());
      if (better) best = v;
    }
  }
  dataSet->First();
  while (dataSet->RecNo() < saved && !dataSet->Eof()) dataSet->Next();
  if (site.Function() == u"COUNT") return Value(count);
  // With no rows AVG skips the division and gives 0.0.
  if (site.Function() == u"AVG") return Value(count ? sum / static_cast<double>(count) : 0.0);
  if (site.Function() == u"SUM") return Value(sum);
  return best.IsEmpty() ? Value(std::int64_t{0}) : best;
}

}  // namespace zarvel::script
