// Script handlers of the template's user data sets: a data set whose rows come from the report's
// own script (OnFirst, OnNext, OnCheckEOF, OnGetValue naming procedures of the script).

#include "kit/engine/engine_core.h"

#include "base/exception.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "kit/script/runtime/runtime.h"

#include <array>

namespace zarvel {

void ReportEngine::BindDataSetHandlers() {
  // Without a runtime no entry is made here, so CallMoveHandler finds nothing and returns before
  // it dereferences FScript.
  if (!FScript) return;
  FReport.ForEachDescendant([this](TfrxComponent* object) {
    if (!object->InheritsFrom(TfrxUserDataSet::StaticClass())) return;
    auto& dataSet = static_cast<TfrxUserDataSet&>(*object);
    DataSetHandlers handlers;
    handlers.First = dataSet.OnFirstHandler();
    handlers.Next = dataSet.OnNextHandler();
    // TfrxEngineDataSet calls its own OnFirst and OnNext from First() and Next(), so a callback
    // already set there takes the place of the script procedure; keeping both names would handle
    // one move twice.
    if (auto* engineDataSet = dynamic_cast<TfrxEngineDataSet*>(&dataSet)) {
      if (engineDataSet->OnFirst) handlers.First.clear();
      if (engineDataSet->OnNext) handlers.Next.clear();
    }
    // A callback the host set answers instead of the script.
    if (!dataSet.OnCheckEOFHandler().isEmpty() && !dataSet.OnCheckEOF) {
      // Marks the callback as set by the run, so UnbindDataSetHandlers clears it and leaves one
      // set by the host alone. The lambda holds this and uses FScript, so it must be unbound
      // before either is destroyed.
      handlers.BoundEof = true;
      dataSet.OnCheckEOF = [this, name = dataSet.OnCheckEOFHandler()](const TfrxUserDataSet& set) {
        // OnCheckEOF(Sender, var Eof); a failing handler ends the data set.
        std::array<script::Value, 2> args{FScript->ObjectValue(const_cast<TfrxUserDataSet*>(&set)),
                                          script::Value(false)};
        // The call also returns false once FStopped is set, so a loop over this data set sees its
        // end and finishes.
        if (!CallDataSetHandler(set, name, args)) return true;
        return args[1].ToBool();
      };
    }
    if (!dataSet.OnGetValueHandler().isEmpty() && !dataSet.OnGetValue) {
      handlers.BoundValue = true;
      dataSet.OnGetValue = [this, &dataSet, name = dataSet.OnGetValueHandler()](
                               const QString& field, QVariant& value) {
        // OnGetValue(VarName, var Value).
        std::array<script::Value, 2> args{script::Value(field), script::Value::Null()};
        // After a failed call or a stop, value keeps what the caller passed in; a handler that
        // succeeds without assigning its var parameter gives Null.
        if (CallDataSetHandler(dataSet, name, args)) value = args[1].ToVariant();
      };
    }
    if (handlers.First.isEmpty() && handlers.Next.isEmpty() && !handlers.BoundEof &&
        !handlers.BoundValue)
      return;
    FDataSetHandlers.emplace(&dataSet, std::move(handlers));
  });
}

void ReportEngine::UnbindDataSetHandlers() {
  for (auto& [dataSet, handlers] : FDataSetHandlers) {
    // The downcast holds because BindDataSetHandlers stores only objects it has checked to be
    // TfrxUserDataSet.
    auto& user = static_cast<TfrxUserDataSet&>(*dataSet);
    if (handlers.BoundEof) user.OnCheckEOF = nullptr;
    if (handlers.BoundValue) user.OnGetValue = nullptr;
  }
  // Dropping the entries also ends the OnFirst and OnNext procedures, which have no callback to
  // clear and are found only through this map.
  FDataSetHandlers.clear();
}

bool ReportEngine::CallDataSetHandler(const TfrxDataSet& dataSet, const QString& handler,
                                      std::span<script::Value> args) {
  if (FStopped) return false;
  try {
    FScript->CallWithVars(handler, args);
    return true;
  } catch (const Exception& error) {
    AddError(&dataSet, error.Message(), handler);
    return false;
  }
}

void ReportEngine::MoveFirst(TfrxDataSet& dataSet) {
  dataSet.First();
  CallMoveHandler(dataSet, &DataSetHandlers::First);
}

void ReportEngine::MoveNext(TfrxDataSet& dataSet) {
  dataSet.Next();
  CallMoveHandler(dataSet, &DataSetHandlers::Next);
}

void ReportEngine::CallMoveHandler(TfrxDataSet& dataSet, QString DataSetHandlers::*handler) {
  const auto found = FDataSetHandlers.find(&dataSet);
  // The member pointer selects First or Next, so both moves share one lookup. A data set bound
  // only for its end or value callbacks has an entry with empty names and stops here too.
  if (found == FDataSetHandlers.end() || (found->second.*handler).isEmpty()) return;
  std::array<script::Value, 1> sender{FScript->ObjectValue(&dataSet)};
  CallDataSetHandler(dataSet, found->second.*handler, sender);
}

}  // namespace zarvel
