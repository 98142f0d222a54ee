#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace zarvel {

class TfrxDataSet;
class TfrxPreviewPages;
class TfrxReport;

// How one run of PrepareReport goes.
struct PrepareOptions {
  // Empty the store before the run; false appends the new pages to those already there.
  bool ClearLastReport = true;
  // Data sets that stand in for the data sets of the same UserName (ignoring case) wherever the
  // template names them, e.g. sample data read from CSV files. Not owned.
  std::vector<TfrxDataSet*> DataSets;
  // Stops the run once it took longer (zero: no limit); the run then counts as terminated.
  std::chrono::milliseconds Timeout{0};
  // Stops the run after this many steps (bands shown and records read; zero: no limit).
  std::int64_t StepBudget = 0;
  // Set from anywhere to stop the run at its next step.
  const std::atomic<bool>* Terminated = nullptr;
  // Told about every page opened (1-based) while the report's ShowProgress is on.
  std::function<void(int page)> Progress;
  // Shows an error while the report's engine is in message-box mode; none shows nothing.
  std::function<void(const QString& text)> ShowError;
  // Drill-down: the DrillName of every group header printed in a state other than the one its
  // ExpandDrillDown gives (collapsed where it says expanded, and the other way round). Each
  // printed drill-down header carries a DrillName of its own: the template's DrillName (else the
  // band's name), a dot and the values of its group and of the groups and master records around
  // it, so a name stays the same when the report is prepared again. Not owned; none: no header
  // toggled.
  const QStringList* DrillState = nullptr;
};

// What a run produced besides its pages.
struct PrepareResult {
  // The run ended with pages in the store (a terminated run keeps what it made, and is false).
  bool Prepared = false;
  bool Terminated = false;
  // Errors met while preparing, each naming the object and the expression where it applies.
  QStringList Errors;
};

// Prepares `report` into `pages` (a store made for this report): Clear and Initialize of the store,
// one pass or two (EngineOptions.DoublePass), every visible report page in order, Finish. Errors of
// expressions, data sets and fields go to the result's list and the run goes on; with the engine in
// re-throw mode the first error ends the run. Never raises for a malformed template.
PrepareResult PrepareReport(TfrxReport& report, TfrxPreviewPages& pages,
                            const PrepareOptions& options = {});

// What a click on a drill-down group header does: toggles `drillName` in `drillState` (adds it
// when absent, removes it when present) and prepares the report again with that state.
PrepareResult ToggleDrillDown(TfrxReport& report, TfrxPreviewPages& pages, QStringList& drillState,
                              const QString& drillName, PrepareOptions options = {});

}  // namespace zarvel
