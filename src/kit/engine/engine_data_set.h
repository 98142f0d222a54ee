#pragma once

#include "fr3/classes/data_sets.h"

#include <functional>

namespace zarvel {

// A user data set (stored and shown as TfrxUserDataSet) that the engine can move to any record
// directly, with callbacks told when the cursor moves: the data sets of sample data and of the
// program's own reports. An index of one of its fields lets a detail band read only the records
// its filter selects.
class TfrxEngineDataSet : public TfrxUserDataSet {
public:
  using MoveEvent = std::function<void(TfrxEngineDataSet& dataSet)>;

  void First() override {
    TfrxUserDataSet::First();
    if (OnFirst) OnFirst(*this);
  }
  void Next() override {
    TfrxUserDataSet::Next();
    if (OnNext) OnNext(*this);
  }
  // Moves the cursor to record `recNo` (0-based) without telling OnNext.
  void GoToRecord(std::int32_t recNo) { FRecNo = recNo; }

  // Direct reads for data sets that hold their rows: the column of field `name` (any case), -1
  // when the data set answers through OnGetValue only; and the current record's value in that
  // column, the same that OnGetValue gives for the field. A reader resolves the column once and
  // reads it for every record.
  virtual int ColumnOf(const QString& name) const {
    Q_UNUSED(name);
    return -1;
  }
  virtual QVariant ColumnValue(int column) const {
    Q_UNUSED(column);
    return {};
  }

  MoveEvent OnFirst;
  MoveEvent OnNext;
};

}  // namespace zarvel
