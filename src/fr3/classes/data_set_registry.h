#pragma once

#include <QString>

#include <mutex>
#include <vector>

namespace zarvel {

class TfrxDataSet;
class TfrxReport;

// The process-wide list of data sets, in registration order, through which a report resolves the
// data set names stored in a template while its engine option UseGlobalDataSetList is on. A data
// set registers itself when constructed and unregisters itself when destroyed (TfrxDataSet), so a
// destroyed data set is never found here. Its own lock makes every operation safe from any thread.
class TfrxDataSetRegistry {
public:
  // The one registry of the process. It is never destroyed, so data sets that live until the
  // process ends may stay registered.
  static TfrxDataSetRegistry& Instance();

  // Appends a data set; no effect when it is already registered.
  void Register(TfrxDataSet* dataSet);
  // Removes a data set; no effect when it is not registered.
  void Unregister(TfrxDataSet* dataSet);
  bool IsRegistered(const TfrxDataSet* dataSet) const;

  // The first registered data set whose UserName equals `userName` ignoring letter case in any
  // alphabet, skipping data sets that belong to a report other than `report`; data sets of no
  // report are found from every report. None when nothing matches.
  TfrxDataSet* Find(const QString& userName, const TfrxReport* report) const;

  // The registered data sets in registration order, as they are at the call.
  std::vector<TfrxDataSet*> DataSets() const;

private:
  TfrxDataSetRegistry() = default;

  mutable std::mutex FLock;
  std::vector<TfrxDataSet*> FDataSets;
};

}  // namespace zarvel
