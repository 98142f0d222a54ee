/*
 * Keeps plain, non-owning pointers to data sets in a vector and searches it from front to back
 * under one mutex. The lock protects the list, not the lifetime of a data set after its pointer
 * has been returned.
 */
#include "fr3/classes/data_set_registry.h"

#include "fr3/classes/data_sets.h"

#include <algorithm>

namespace zarvel {

TfrxDataSetRegistry& TfrxDataSetRegistry::Instance() {
  // Deliberately never freed: data sets may stay registered until the process ends, and a data
  // set destroyed during static destruction must still find the registry.
  static TfrxDataSetRegistry* const registry = new TfrxDataSetRegistry;
  return *registry;
}

void TfrxDataSetRegistry::Register(TfrxDataSet* dataSet) {
  const std::lock_guard<std::mutex> lock(FLock);
  if (dataSet && std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end())
    FDataSets.push_back(dataSet);
}

void TfrxDataSetRegistry::Unregister(TfrxDataSet* dataSet) {
  const std::lock_guard<std::mutex> lock(FLock);
  const auto found = std::find(FDataSets.begin(), FDataSets.end(), dataSet);
  if (found != FDataSets.end()) FDataSets.erase(found);
}

bool TfrxDataSetRegistry::IsRegistered(const TfrxDataSet* dataSet) const {
  const std::lock_guard<std::mutex> lock(FLock);
  return std::find(FDataSets.begin(), FDataSets.end(), dataSet) != FDataSets.end();
}

TfrxDataSet* TfrxDataSetRegistry::Find(const QString& userName, const TfrxReport* report) const {
  // Report() and UserName() are called with the lock held, so neither may call back into the
  // registry: std::mutex is not recursive.
  const std::lock_guard<std::mutex> lock(FLock);
  for (TfrxDataSet* dataSet : FDataSets) {
    const TfrxReport* owner = dataSet->Report();
    // With a null report, only data sets without an owner pass this test.
    if (owner && owner != report) continue;
    if (dataSet->UserName().compare(userName, Qt::CaseInsensitive) == 0) return dataSet;
  }
  return nullptr;
}

std::vector<TfrxDataSet*> TfrxDataSetRegistry::DataSets() const {
  const std::lock_guard<std::mutex> lock(FLock);
  // The copy is made before the lock is released, so callers can iterate while others register.
  return FDataSets;
}

}  // namespace zarvel
