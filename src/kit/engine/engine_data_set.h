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

  MoveEvent OnFirst;
  MoveEvent OnNext;
};

}  // namespace zarvel
