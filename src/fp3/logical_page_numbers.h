#pragma once

#include <optional>

namespace zarvel {

class TfrxPreviewPages;

// Logical page numbers: a report that restarts its numbering (per group, per merged report)
// records for every prepared page its number within the run of pages and that run's total, in the
// store's "logicalpagenumbers" section (one item "page" per prepared page, attributes n and t).
class LogicalPageNumbers {
public:
  explicit LogicalPageNumbers(TfrxPreviewPages& previewPages) : FPreviewPages(previewPages) {}

  // Numbers the next prepared page: one more than the page before it in the run.
  void Increment();
  // Ends the run: from page `lastPage` back to the page numbered 1 (never back to `stopAt` or
  // before), every page gets the run's total; the next Increment starts a new run at 1.
  void EndRun(int lastPage, int stopAt);
  // Number and total recorded for page `page`; nullopt when the page has no record.
  std::optional<int> PageNo(int page) const;
  std::optional<int> TotalPages(int page) const;

private:
  TfrxPreviewPages& FPreviewPages;
  int FCount = 0;  // pages numbered in the current run
};

}  // namespace zarvel
