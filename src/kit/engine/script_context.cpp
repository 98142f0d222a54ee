// The script runtime of a run: the report's script and event handlers, expressions beyond the
// plain forms, and the report context through which scripts read data and steer the engine.

#include "kit/engine/engine_core.h"

#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "kit/script/runtime/runtime.h"

#include <chrono>

namespace zarvel {

// Builds the runtime before looking at the language result, so a report with an unknown language
// still gets one, set to Pascal: its own script is not run, but ScriptCalc can go on evaluating
// expressions.
void ReportEngine::StartScript() {
  const std::optional<script::ScriptLanguage> language =
      script::FindScriptLanguage(FReport.ScriptLanguage());
  FScript = std::make_unique<script::Runtime>(language.value_or(script::ScriptLanguage::Pascal));
  script::RuntimeOptions options;
  options.convertNulls = FReport.EngineOptions().ConvertNulls;
  options.ignoreDivByZero = FReport.EngineOptions().IgnoreDevByZero;
  FScript->SetOptions(options);
  FScript->SetCancelFlag(&FCancel);
  FScript->BindReport(&FReport);
  // This wiring comes before Load and RunMain because the main script may already read data or
  // variables through this context and has to be cancellable.
  FScript->SetContext(this);
  if (!language) {
    AddError(nullptr,
             QStringLiteral("Script language \"%1\" not found").arg(FReport.ScriptLanguage()));
    return;
  }
  const QString script = FReport.ScriptText().Lines().join(QStringLiteral("\r\n"));
  if (script.trimmed().isEmpty()) return;
  try {
    FScript->Load(script);
    FScript->RunMain();
  } catch (const Exception& error) {
    AddError(nullptr, error.Message());
  }
}

// Compiles an expression once and keeps the result under its exact text, so an expression on a
// repeated band is compiled a single time. A failed compile is not kept and reports its error at
// each use. On failure, as without a runtime, the result is an invalid QVariant.
QVariant ReportEngine::ScriptCalc(const QString& expression, const TfrxComponent* where) {
  if (!FScript) return {};
  try {
    auto compiled = FCompiled.value(expression);
    if (!compiled) {
      compiled = FScript->Compile(expression);
      FCompiled.insert(expression, compiled);
    }
    return FScript->Evaluate(*compiled).ToVariant();
  } catch (const Exception& error) {
    AddError(where, error.Message(), expression);
    return {};
  }
}

// Passes the object itself as the handler's one argument, the sender. An Exception from the
// handler is recorded against the object and does not leave this method.
void ReportEngine::CallEvent(TfrxComponent& object, const QString& handler) {
  if (handler.isEmpty() || !FScript || FStopped) return;
  try {
    const script::Value sender = FScript->ObjectValue(&object);
    FScript->Call(handler, {&sender, 1});
  } catch (const Exception& error) {
    AddError(&object, error.Message(), handler);
  }
}

void ReportEngine::StartWatch() {
  if (FOptions.Timeout.count() <= 0 && !FOptions.Terminated) return;
  // Scripts may loop without coming back to the engine; this watch sets the runtime's cancel flag
  // at the deadline or when the caller's flag is set.
  FWatch = std::thread([this] {
    // The steady clock keeps the deadline in place when the system time is changed. Without a
    // positive timeout the deadline is already past, so the test below checks the timeout first.
    const auto deadline = std::chrono::steady_clock::now() + FOptions.Timeout;
    while (!FWatchEnd.load()) {
      if ((FOptions.Timeout.count() > 0 && std::chrono::steady_clock::now() >= deadline) ||
          (FOptions.Terminated && FOptions.Terminated->load())) {
        FCancel = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

// Has to run before the engine goes away: the thread uses its members, and destroying a joinable
// std::thread ends the program. The wait is roughly one 10 ms sleep.
void ReportEngine::StopWatch() {
  FWatchEnd = true;
  if (FWatch.joinable()) FWatch.join();
}

// --- the report context ---

std::optional<int> ReportEngine::FindField(QStringView dataSet, QStringView field) {
  TfrxDataSet* found = FindDataSet(dataSet.toString());
  if (!found) return std::nullopt;
  const QStringList names = found->FieldNames();
  // A data set that lists no fields accepts the name as given. Otherwise the list's spelling is
  // used, so "city" and "CITY" share one entry below, and an unlisted name gives nullopt.
  QString name = names.isEmpty() ? field.toString() : QString();
  for (const QString& candidate : names)
    if (candidate.compare(field, Qt::CaseInsensitive) == 0) name = candidate;
  if (name.isEmpty()) return std::nullopt;
  for (std::size_t i = 0; i < FScriptFields.size(); ++i)
    if (FScriptFields[i].DataSet == found && FScriptFields[i].Name == name)
      return static_cast<int>(i);
  // The position in FScriptFields is the number FieldValue takes later, so entries must not be
  // moved or removed while a script may hold one.
  FScriptFields.push_back({found, name});
  return static_cast<int>(FScriptFields.size() - 1);
}

script::Value ReportEngine::FieldValue(int field) {
  const FieldRef& ref = FScriptFields.at(static_cast<std::size_t>(field));
  const QVariant value = ref.DataSet->Value(ref.Name);
  return value.isValid() ? script::Value::FromVariant(value) : script::Value::Null();
}

namespace {

TfrxDataSet& KnownDataSet(TfrxDataSet* dataSet, QStringView name) {
  if (!dataSet) throw Exception(QStringLiteral("data set \"%1\" not found").arg(name));
  return *dataSet;
}

}  // namespace

void ReportEngine::DataSetFirst(QStringView dataSet) {
  MoveFirst(KnownDataSet(FindDataSet(dataSet.toString()), dataSet));
}
void ReportEngine::DataSetNext(QStringView dataSet) {
  MoveNext(KnownDataSet(FindDataSet(dataSet.toString()), dataSet));
}
bool ReportEngine::DataSetEof(QStringView dataSet) {
  return KnownDataSet(FindDataSet(dataSet.toString()), dataSet).Eof();
}
int ReportEngine::DataSetRecNo(QStringView dataSet) {
  return KnownDataSet(FindDataSet(dataSet.toString()), dataSet).RecNo();
}

std::optional<script::Value> ReportEngine::Variable(QStringView name) {
  const QString text = name.toString();
  bool found = false;
  // System variables win over values set by scripts, and those win over the report's own
  // variables. SetVariable can therefore hide a report variable but not a system one.
  const QVariant system = SystemVariable(text, found);
  if (found) return script::Value::FromVariant(system);
  if (const auto stored = FVariableValues.constFind(text.toLower());
      stored != FVariableValues.constEnd())
    return script::Value::FromVariant(*stored);
  const TfrxVariables& variables = FReport.Variables();
  const int index = variables.IndexOf(text);
  if (index < 0 || variables[index].IsCategory()) return std::nullopt;
  const QVariant value = variables[index].Value();
  if (value.typeId() != QMetaType::QString) return script::Value::FromVariant(value);
  // A text value is an expression, which may name other variables. With A = "B + 1" and B = "A"
  // the calculation keeps coming back here; the depth limit ends that before the stack runs out.
  if (FCalcDepth > 16)
    throw Exception(QStringLiteral("variables refer to each other without end: %1").arg(text));
  ++FCalcDepth;
  const QVariant result = Calc(value.toString(), nullptr);
  --FCalcDepth;
  return script::Value::FromVariant(result);
}

void ReportEngine::SetVariable(QStringView name, const script::Value& value) {
  // Lower case matches the lookup in Variable. The report's own variable list stays unchanged.
  FVariableValues.insert(name.toString().toLower(), value.ToVariant());
}

// CurPage counts from 0, scripts from 1.
int ReportEngine::PageNo() { return FPages.CurPage() + 1; }

void ReportEngine::NewPage() {
  if (FPageOpen) BreakPage();
}

void ReportEngine::ShowBand(TfrxComponent& band) {
  for (const auto& page : FPageBands)
    if (BandInfo* info = page->Find(&band)) {
      ShowBand(info);
      return;
    }
  throw Exception(QStringLiteral("%1 is no band of the report").arg(band.Name()));
}

void ReportEngine::AddAnchor(const QString& text) { FPages.AddAnchor(text); }

}  // namespace zarvel
