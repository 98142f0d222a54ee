/*
 * Owns built pages in a vector whose front is the page handed out last. Find and Add put their
 * page there, while DropLeastRecent frees the one at the back.
 */
#include "fp3/page_cache.h"

#include "fr3/classes/pages.h"

#include <utility>

namespace zarvel {

PageCache::PageCache() = default;
PageCache::~PageCache() = default;

void PageCache::Clear() { FEntries.clear(); }

// With pages 0, 1, 2 from front to back, Find(2) leaves 2, 1, 0.
TfrxReportPage* PageCache::Find(int index) {
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    if (FEntries[i].Index != index) continue;
    // The found page trades places with the front one: the order of the others stays.
    std::swap(FEntries[i], FEntries[0]);
    return FEntries[0].Page.get();
  }
  return nullptr;
}

TfrxReportPage* PageCache::Add(int index, std::unique_ptr<TfrxReportPage> page) {
  // The raw pointer is read first because the move below empties `page`.
  TfrxReportPage* result = page.get();
  FEntries.insert(FEntries.begin(), Entry{index, std::move(page)});
  return result;
}

int PageCache::DropLeastRecent() {
  const int index = FEntries.back().Index;
  FEntries.pop_back();
  return index;
}

std::vector<int> PageCache::Indexes() const {
  std::vector<int> indexes;
  indexes.reserve(FEntries.size());
  for (const Entry& entry : FEntries) indexes.push_back(entry.Index);
  return indexes;
}

}  // namespace zarvel
