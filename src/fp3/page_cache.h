#pragma once

#include <memory>
#include <vector>

namespace zarvel {

class TfrxReportPage;

// The page objects the store has built, most recently used first. The cache owns them; a page
// stays valid until it is dropped or the cache is cleared.
class PageCache {
public:
  PageCache();
  ~PageCache();  // where page objects are complete
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The page object of page `index`, moved to the front; nullptr when it is not cached.
  TfrxReportPage* Find(int index);
  // Caches `page` as page `index` in front of the others and returns it.
  TfrxReportPage* Add(int index, std::unique_ptr<TfrxReportPage> page);
  int Size() const { return static_cast<int>(FEntries.size()); }
  // Frees the least recently used page and returns its index; the cache must not be empty.
  int DropLeastRecent();
  void Clear();
  // Page indexes held, most recently used first.
  std::vector<int> Indexes() const;

private:
  struct Entry {
    int Index;
    std::unique_ptr<TfrxReportPage> Page;
  };
  std::vector<Entry> FEntries;
};

}  // namespace zarvel
