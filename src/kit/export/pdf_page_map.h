#pragma once

#include <optional>
#include <vector>

namespace zarvel {

// Which page of the written PDF file each exported report page became, with the page's top
// margin, for the bookmarks and jumps added afterwards. Pages are kept as runs of consecutive
// report pages written one after another with the same margin, so that the memory taken follows
// the breaks in that order, not the number of pages.
class PdfPageMap {
public:
  void Clear() {
    FRuns.clear();
    FAscending = true;
  }
  // Report page `reportPage` (0-based) was written as the next page of the file, `top` its top
  // margin in report pixels.
  void Add(int reportPage, double top);
  // Pages written so far.
  int Count() const { return FRuns.empty() ? 0 : FRuns.back().OutputFirst + FRuns.back().Count; }
  // The page of the file report page `reportPage` was written as (the last time, when it was
  // written more than once); nothing when it was not written.
  std::optional<int> OutputPage(int reportPage) const;
  // The top margin of page `outputPage` of the file (0 <= outputPage < Count()).
  double Top(int outputPage) const;

private:
  struct Run {
    int ReportFirst = 0;
    int OutputFirst = 0;
    int Count = 0;
    double Top = 0;
  };
  std::vector<Run> FRuns;
  // Whether every run starts after the report pages of the runs before it, as when pages are
  // written in order; then a page is found by bisection, else by a search from the last run.
  bool FAscending = true;
};

}  // namespace zarvel
