#include "kit/export/pdf_page_map.h"

#include <algorithm>

namespace zarvel {

void PdfPageMap::Add(int reportPage, double top) {
  if (!FRuns.empty()) {
    Run& last = FRuns.back();
    if (last.ReportFirst + last.Count == reportPage && last.Top == top) {
      ++last.Count;
      return;
    }
  }
  if (!FRuns.empty() && reportPage < FRuns.back().ReportFirst + FRuns.back().Count)
    FAscending = false;
  FRuns.push_back({reportPage, Count(), 1, top});
}

std::optional<int> PdfPageMap::OutputPage(int reportPage) const {
  if (FAscending) {
    // Report pages in the order written: the last run starting at or before the page may hold it.
    const auto after =
        std::upper_bound(FRuns.begin(), FRuns.end(), reportPage,
                         [](int page, const Run& run) { return page < run.ReportFirst; });
    if (after == FRuns.begin()) return std::nullopt;
    const Run& run = *std::prev(after);
    if (reportPage >= run.ReportFirst + run.Count) return std::nullopt;
    return run.OutputFirst + (reportPage - run.ReportFirst);
  }
  for (auto run = FRuns.rbegin(); run != FRuns.rend(); ++run)
    if (reportPage >= run->ReportFirst && reportPage < run->ReportFirst + run->Count)
      return run->OutputFirst + (reportPage - run->ReportFirst);
  return std::nullopt;
}

double PdfPageMap::Top(int outputPage) const {
  // Runs follow the file's pages: the last one starting at or before the page holds it.
  const auto after =
      std::upper_bound(FRuns.begin(), FRuns.end(), outputPage,
                       [](int page, const Run& run) { return page < run.OutputFirst; });
  return after == FRuns.begin() ? 0 : std::prev(after)->Top;
}

}  // namespace zarvel
