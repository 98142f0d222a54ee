// Values for expressions: fields, system and report variables, literals and aggregates.

#include "kit/engine/engine_core.h"
#include "kit/engine/expression_forms.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"

#include "base/exception.h"
#include "kit/script/runtime/runtime.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <limits>

namespace zarvel {

namespace {

// Whether an expression may call an aggregate (a name of one followed by "(").
bool MayHoldAggregate(const QString& expression) {
  // The static pattern is compiled on the first call and then reused. The word boundary keeps
  // names that merely end in a function name out: "CHECKSUM(" does not match. A match inside
  // quoted text does pass, which costs no more than a needless trial run in
  // CollectScriptAggregates.
  static const QRegularExpression call(QStringLiteral("\\b(SUM|AVG|MIN|MAX|COUNT)\\s*\\("),
                                       QRegularExpression::CaseInsensitiveOption);
  return call.match(expression).hasMatch();
}

}  // namespace

namespace {

// Accepts a text only when it is one quoted literal from end to end, with a doubled quote standing
// for one: 'it''s' gives it's. A text such as 'a' + 'b' also starts and ends with a quote, but the
// lone quote after a makes it fail, so it is left to the later forms. `value` is written on
// success only.
bool ParseQuoted(QStringView text, QString& value) {
  if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'') return false;
  const QStringView inner = text.mid(1, text.size() - 2);
  QString result;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'\'') {
      if (i + 1 < inner.size() && inner[i + 1] == u'\'') {
        result += u'\'';
        ++i;
        continue;
      }
      return false;
    }
    result += inner[i];
  }
  value = result;
  return true;
}

bool ParseNumber(QStringView text, QVariant& value) {
  if (text.isEmpty() || !(text.front().isDigit() || (text.front() == u'-' && text.size() > 1)))
    return false;
  bool ok = false;
  const qlonglong integer = text.toLongLong(&ok);
  if (ok) {
    value = integer;
    return true;
  }
  const double number = text.toDouble(&ok);
  if (ok) value = number;
  return ok;
}

}  // namespace

QVariant ReportEngine::SystemVariable(const QString& name, bool& found) const {
  // `found` tells an unknown name from a known one whose value is empty, such as CopyName#, so a
  // caller must test it and not the returned value.
  found = true;
  const auto is = [&name](const char* candidate) {
    return name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
  };
  auto& pages = const_cast<TfrxPreviewPages&>(FPages);
  if (is("Page")) return pages.CurPage() + 1;
  if (is("Page#")) return pages.GetLogicalPageNo();
  // Run assigns this from the page count between the two passes, so the first pass cannot show the
  // real total yet.
  if (is("TotalPages")) return FTotalPages;
  if (is("TotalPages#")) return pages.GetLogicalTotalPages();
  if (is("Line") || is("Line#")) return FLine;
  if (is("CopyName#")) return QString();
  if (is("Date")) return QDate::currentDate();
  if (is("Time")) return QTime::currentTime();
  found = false;
  return {};
}

// For an engine data set the column number is looked up once here, and ReadField then reads by
// number. When the name has no column, Columns stays unset and the field is read by name through
// Value.
ReportEngine::FieldRef ReportEngine::MakeFieldRef(TfrxDataSet* dataSet, const QString& name) const {
  FieldRef ref{dataSet, name};
  if (const auto* columns = dynamic_cast<const TfrxEngineDataSet*>(dataSet)) {
    ref.Column = columns->ColumnOf(name);
    if (ref.Column >= 0) ref.Columns = columns;
  }
  return ref;
}

QVariant ReportEngine::ReadField(const FieldRef& ref) {
  if (!ref.DataSet) return {};
  if (ref.Columns) return ref.Columns->ColumnValue(ref.Column);
  return ref.DataSet->Value(ref.Name);
}

// Looks a field up once and remembers the outcome in FFields, failures included, so a missing
// field costs one search. The returned reference points into FFields; a caller that keeps the
// result takes a copy, as Calc does for its plan.
const ReportEngine::FieldRef& ReportEngine::ResolveField(const QString& dataSetName,
                                                         const QString& field) {
  QString key = dataSetName.toLower();
  // The separator keeps pairs apart that would read the same when joined: "ab" with "c" and "a"
  // with "bc" get different keys. Both parts are in lower case because the name comparison below
  // ignores case too.
  key += QChar(0x1F);
  key += field.toLower();
  auto found = FFields.constFind(key);
  if (found == FFields.constEnd()) {
    FieldRef ref;
    if (TfrxDataSet* dataSet = FindDataSet(dataSetName)) {
      const QStringList names = dataSet->FieldNames();
      // Data sets that do not list their fields take any name.
      if (names.isEmpty()) ref = MakeFieldRef(dataSet, field);
      // The reference takes the data set's own spelling of the name, not that of the expression,
      // since ReadField may hand it to Value.
      for (const QString& name : names)
        if (name.compare(field, Qt::CaseInsensitive) == 0) ref = MakeFieldRef(dataSet, name);
      if (!ref.DataSet)
        AddError(
            nullptr,
            QStringLiteral("field \"%1\" not found in data set \"%2\"").arg(field, dataSetName));
    } else {
      AddError(nullptr, QStringLiteral("data set \"%1\" not found").arg(dataSetName));
    }
    // Reached after a reported error as well: the empty reference is stored, and ReadField turns
    // it into an invalid value.
    found = FFields.insert(key, ref);
  }
  return *found;
}

QVariant ReportEngine::FieldValue(const QString& dataSetName, const QString& field) {
  return ReadField(ResolveField(dataSetName, field));
}

// Sorts an expression into a form by its text alone; no data set is touched until Calc evaluates
// the plan. The first form that accepts the text wins. A text that none accepts keeps the initial
// Kind.
ReportEngine::ExpressionPlan ReportEngine::MakePlan(const QString& expression) {
  ExpressionPlan plan;
  const QStringView text = QStringView(expression).trimmed();
  // The trimmed text matters for aggregates: AggregateValue compares it with the Call that
  // CollectAggregates stored, which is trimmed in the same way.
  plan.Text = text.toString();
  QString name, function;
  QStringList arguments;
  if (text.isEmpty())
    plan.Kind = ExpressionPlan::Form::Empty;
  else if (ParseFieldReference(text, plan.DataSet, plan.Field))
    plan.Kind = ExpressionPlan::Form::Field;
  else if (ParseQuoted(text, name)) {
    plan.Kind = ExpressionPlan::Form::Literal;
    plan.Literal = name;
  } else if (ParseNumber(text, plan.Literal))
    plan.Kind = ExpressionPlan::Form::Literal;
  else if (ParseAggregateCall(text, function, arguments))
    plan.Kind = ExpressionPlan::Form::Aggregate;
  else if (ParseName(text, plan.Name))
    plan.Kind = ExpressionPlan::Form::Name;
  return plan;
}

// Plans are held through unique_ptr, so the pointers in FPlanIndex stay good while FPlans grows.
// Once kMaxPlans are stored the result is null for new expressions, and Calc builds a plan for
// that one evaluation instead.
ReportEngine::ExpressionPlan* ReportEngine::PlanOf(const QString& expression) {
  if (ExpressionPlan* found = FPlanIndex.value(expression)) return found;
  if (FPlans.size() >= kMaxPlans) return nullptr;
  ExpressionPlan* plan =
      FPlans.emplace_back(std::make_unique<ExpressionPlan>(MakePlan(expression))).get();
  FPlanIndex.insert(expression, plan);
  return plan;
}

QVariant ReportEngine::Calc(const QString& expression, const TfrxComponent* where) {
  if (ExpressionPlan* plan = PlanOf(expression)) return Calc(*plan, where);
  ExpressionPlan plan = MakePlan(expression);
  return Calc(plan, where);
}

// The plan is not const because the first evaluation of a field stores the resolved reference in
// it.
QVariant ReportEngine::Calc(ExpressionPlan& plan, const TfrxComponent* where) {
  switch (plan.Kind) {
    case ExpressionPlan::Form::Empty: return {};
    case ExpressionPlan::Form::Field:
      if (!plan.Resolved) {
        plan.Ref = ResolveField(plan.DataSet, plan.Field);
        // Set even when the field was not found, so later evaluations give an invalid value
        // without another search.
        plan.Resolved = true;
      }
      return ReadField(plan.Ref);
    case ExpressionPlan::Form::Literal: return plan.Literal;
    case ExpressionPlan::Form::Aggregate: {
      QVariant value;
      if (AggregateValue(where, plan.Text, value)) return value;
      AddError(where, QStringLiteral("aggregate outside a band that has data"), plan.Text);
      return {};
    }
    case ExpressionPlan::Form::Name: {
      bool found = false;
      // System variables come first, so a report variable named Date is hidden by the built-in
      // one.
      QVariant value = SystemVariable(plan.Name, found);
      if (found) return value;
      const TfrxVariables& variables = FReport.Variables();
      const int index = variables.IndexOf(plan.Name);
      if (index >= 0 && !variables[index].IsCategory()) {
        const QVariant stored = variables[index].Value();
        if (stored.typeId() != QMetaType::QString) return stored;
        // A variable holds an expression.
        if (FCalcDepth > 16) {
          AddError(where, QStringLiteral("variables refer to each other without end"), plan.Name);
          return {};
        }
        // Counts nested variables. With A holding "B" and B holding "A", each level adds one until
        // the check above reports the loop instead of recursing on.
        ++FCalcDepth;
        value = Calc(stored.toString(), where);
        --FCalcDepth;
        return value;
      }
      return ScriptCalc(plan.Text, where);
    }
    case ExpressionPlan::Form::Script: break;
  }
  return ScriptCalc(plan.Text, where);
}

// Finds the band whose records feed an aggregate. A given name is searched on the pages of the
// whole report, not just `page`, and an unknown one gives null, which CollectAggregates reports.
const BandInfo* ReportEngine::AggregateBand(const PageBands& page, const BandInfo& container,
                                            const QString& bandName) const {
  if (!bandName.isEmpty()) {
    for (const auto& pageBands : FPageBands)
      for (const auto& band : pageBands->Bands)
        if (band->Band->Name().compare(bandName, Qt::CaseInsensitive) == 0) return band.get();
    return nullptr;
  }
  // Without a band: the data band the container belongs to, else the page's first master.
  for (const auto& node : page.Nodes) {
    // A header or footer counts the rows of the data it belongs to: SUM in the footer of a data
    // band adds up that band's records. Group headers and footers below lead to the same data
    // band.
    if (node->Band == &container || node->Header == &container || node->Footer == &container)
      return node->Band;
    for (const GroupNode& group : node->Groups)
      if (group.Header == &container || group.Footer == &container) return node->Band;
  }
  return page.Masters.empty() ? nullptr : page.Masters.front()->Band;
}

// Registers a state for each aggregate call in the memo texts before any page is printed, so that
// AccumulateAggregates has something to feed. It needs FPageBands complete, as a call may name a
// band of another page.
void ReportEngine::CollectAggregates(PageBands& page) {
  for (const auto& band : page.Bands) {
    for (TfrxComponent* object : band->Band->Objects()) {
      if (!object->InheritsFrom(TfrxCustomMemoView::StaticClass())) continue;
      auto& memo = static_cast<TfrxCustomMemoView&>(*object);
      const ViewInfo& info = InfoOf(memo);
      if (!info.HasExpressions) continue;
      const QString& text = memo.Text();
      for (const auto& [start, end] : FindExpressions(text, info.Open, info.Close)) {
        if (end < 0) break;
        // With "[" and "]" as delimiters, "[SUM(x)]" has start 0 and end 7, so six characters from
        // index 1 are taken: SUM(x).
        const qsizetype from = start + info.Open.size();
        const QString call = text.mid(from, end - from).trimmed();
        QString function;
        QStringList arguments;
        if (!ParseAggregateCall(call, function, arguments)) {
          // An aggregate inside a larger expression, such as SUM(x) / 2, is not a call by itself;
          // a trial run of the script finds it.
          if (MayHoldAggregate(call)) CollectScriptAggregates(memo, *band, call);
          continue;
        }
        auto aggregate = std::make_unique<AggregateState>();
        aggregate->Where = &memo;
        aggregate->Call = call;
        aggregate->Function = function;
        // COUNT takes no value to add up, so its arguments sit one place earlier: SUM(value, band,
        // flags) but COUNT(band, flags). Missing arguments read as empty text and flags 0. Flags 3
        // sets both CountInvisible and RunningTotal.
        const bool count = function == u"COUNT";
        if (!count) aggregate->Argument = arguments.value(0);
        const QString bandName = arguments.value(count ? 0 : 1);
        const int flags = arguments.value(count ? 1 : 2).toInt();
        aggregate->CountInvisible = flags & 1;
        aggregate->RunningTotal = flags & 2;
        aggregate->Container = band.get();
        aggregate->DataBand = AggregateBand(page, *band, bandName);
        if (!aggregate->DataBand)
          AddError(&memo, QStringLiteral("no data band for aggregate"), call);
        FAggregates.push_back(std::move(aggregate));
      }
    }
  }
}

// Adds the current record of `dataBand` to the aggregates fed by it. A state whose DataBand is
// null matches no band and stays as it was created.
void ReportEngine::AccumulateAggregates(const BandInfo& dataBand) {
  for (const auto& aggregate : FAggregates) {
    if (aggregate->DataBand != &dataBand) continue;
    if (!dataBand.Band->Visible() && !aggregate->CountInvisible) continue;
    if (aggregate->Function == u"COUNT") {
      ++aggregate->Count;
      continue;
    }
    QVariant value;
    if (aggregate->Site) {
      try {
        // A failing script argument is reported below and leaves `value` invalid, so the record is
        // skipped for this aggregate and the others go on.
        value = aggregate->Site->EvaluateArgument().ToVariant();
      } catch (const Exception& error) {
        AddError(aggregate->Where, error.Message(), aggregate->Site->ArgumentText());
      }
    } else {
      value = Calc(aggregate->Argument, aggregate->Where);
    }
    // Empty values are left out of Count as well as Sum, so Count is the number of values added,
    // while for COUNT it is the number of records.
    if (!value.isValid() || value.isNull()) continue;
    const int type = value.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Bool)
      aggregate->AllIntegers = false;
    bool ok = true;
    const double number = value.toDouble(&ok);
    if (!ok) continue;
    aggregate->Sum += number;
    ++aggregate->Count;
    aggregate->Min = std::min(aggregate->Min, number);
    aggregate->Max = std::max(aggregate->Max, number);
  }
}

void ReportEngine::ResetAggregates(const BandInfo& container) {
  for (const auto& aggregate : FAggregates)
    if (aggregate->Container == &container && !aggregate->RunningTotal) aggregate->Reset();
}

// Runs the expression once for its side effect: while the FCollecting members are set, Aggregate
// registers the call sites it meets. Clearing them afterwards makes an unregistered site met later
// raise an error rather than register itself in the middle of a pass.
void ReportEngine::CollectScriptAggregates(const TfrxComponent& where, const BandInfo& container,
                                           const QString& expression) {
  FCollectingWhere = &where;
  FCollectingBand = &container;
  FCollectingCall = expression;
  // Errors beyond this count come from the trial run and are taken off again; left in the list,
  // they would make AddError ignore the real ones as duplicates.
  const int errors = static_cast<int>(FResult.Errors.size());
  try {
    ScriptCalc(expression, &where);
  } catch (...) {
    // A trial run: its errors come again, in place, when the object is filled.
  }
  while (FResult.Errors.size() > errors) FResult.Errors.removeLast();
  FCollectingWhere = nullptr;
  FCollectingBand = nullptr;
}

// Serves two phases. A site already registered returns its current value; an unknown one is
// registered during a trial run. Sites are told apart by address, so the same site object must
// come back at each evaluation.
script::Value ReportEngine::Aggregate(const script::AggregateSite& site) {
  for (const auto& aggregate : FAggregates)
    if (aggregate->Site == &site) return script::Value::FromVariant(aggregate->Value());
  if (!FCollectingWhere) throw Exception(QStringLiteral("aggregate outside a band that has data"));
  auto aggregate = std::make_unique<AggregateState>();
  aggregate->Where = FCollectingWhere;
  aggregate->Call = FCollectingCall;
  aggregate->Site = &site;
  aggregate->Function = site.Function();
  aggregate->CountInvisible = site.Flags() & 1;
  aggregate->RunningTotal = site.Flags() & 2;
  aggregate->Container = FCollectingBand;
  for (const auto& page : FPageBands)
    if (page->Find(FCollectingBand->Band))
      aggregate->DataBand = AggregateBand(*page, *FCollectingBand, site.BandName());
  FAggregates.push_back(std::move(aggregate));
  // A number lets the trial run go on, so that SUM(a) + SUM(b) registers both sites.
  return script::Value(0);
}

bool ReportEngine::AggregateValue(const TfrxComponent* where, const QString& call,
                                  QVariant& value) {
  for (const auto& aggregate : FAggregates)
    if (aggregate->Where == where && aggregate->Call == call) {
      value = aggregate->Value();
      return true;
    }
  return false;
}

// Turns an equality filter into a lookup from field value to record numbers. For <Items."OrderNo">
// = <Orders."No"> with Items filtered, the index is built on OrderNo and `key` becomes
// <Orders."No">, for the caller to evaluate. The sides may be swapped; null means the filter does
// not have this shape.
const QHash<QString, std::vector<int>>* ReportEngine::FilterIndex(TfrxDataSet& filtered,
                                                                  const QString& filter,
                                                                  QString& key) {
  QString left, right, dataSet, field;
  if (!ParseEquality(filter, left, right)) return nullptr;
  key = right;
  if (!ParseFieldReference(left, dataSet, field) || FindDataSet(dataSet) != &filtered) {
    key = left;
    if (!ParseFieldReference(right, dataSet, field) || FindDataSet(dataSet) != &filtered)
      return nullptr;
  }
  // The other side must not read the filtered data set itself.
  QString otherSet, otherField;
  if (ParseFieldReference(key, otherSet, otherField) && FindDataSet(otherSet) == &filtered)
    return nullptr;

  const auto indexKey = std::make_pair(static_cast<const TfrxDataSet*>(&filtered), field.toLower());
  auto index = FIndexes.find(indexKey);
  if (index == FIndexes.end()) {
    QHash<QString, std::vector<int>> records;
    // The scan moves the data set's position and does not restore it. It happens once for a data
    // set and field; later filters on the same field share the index. Records read here count as
    // steps, so budget and timeout apply.
    filtered.First();
    while (!filtered.Eof() && Step()) {
      // Values are compared as text, so the key has to be converted with toString as well.
      records[FieldValue(dataSet, field).toString()].push_back(filtered.RecNo());
      filtered.Next();
    }
    index = FIndexes.emplace(indexKey, std::move(records)).first;
  }
  return &index->second;
}

}  // namespace zarvel
