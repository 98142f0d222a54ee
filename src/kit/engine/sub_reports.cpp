// Sub-reports: a sub-report object on a band prints the bands of another report page from its own
// place in the band down, as bands of the page being built.

#include "kit/engine/engine_core.h"

#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"

#include <algorithm>

namespace zarvel {

PageBands* ReportEngine::SubReportPage(const TfrxSubreport& subReport) {
  const TfrxReportPage* page = subReport.Page();
  if (!page) return nullptr;
  for (const auto& bands : FPageBands)
    if (bands->Page == page) return bands.get();
  return nullptr;
}

void ReportEngine::RunSubReports(BandInfo& band, double bandTop) {
  // Side by side sub-reports all start at the band; below the band goes on after the longest.
  // Once one of them went on to another page or column, the next starts where that one ended.
  const int startPage = FPageCount;
  const int startColumn = FColumn;
  double bottom = FCurY;
  int bottomPage = FPageCount;
  int bottomColumn = FColumn;
  const double outerOffset = FLeftOffset;
  for (TfrxSubreport* subReport : band.SubReports) {
    if (FStopped) break;
    PageBands* page = SubReportPage(*subReport);
    if (!page || !subReport->Visible()) continue;
    if (std::find(FRunningPages.begin(), FRunningPages.end(), page) != FRunningPages.end()) {
      AddError(subReport, QStringLiteral("the sub-report prints a page that contains it"));
      continue;
    }
    if (FPageCount == startPage && FColumn == startColumn) FCurY = bandTop + subReport->Top();
    FLeftOffset = outerOffset + band.Band->Left() + subReport->Left();
    const bool onParent = OrdProp(*subReport, "PrintOnParent") != 0;
    if (onParent) ++FOnParent;
    FRunningPages.push_back(page);
    if (page->ReportTitle) ShowBand(page->ReportTitle);
    for (DataNode* master : page->Masters) {
      if (FStopped) break;
      RunDataNode(*master);
    }
    if (page->ReportSummary) ShowBand(page->ReportSummary);
    FRunningPages.pop_back();
    if (onParent) --FOnParent;
    FLeftOffset = outerOffset;
    if (FPageCount != bottomPage || FColumn != bottomColumn) {
      bottom = FCurY;
      bottomPage = FPageCount;
      bottomColumn = FColumn;
    } else {
      bottom = std::max(bottom, FCurY);
    }
  }
  FCurY = bottom;
}

}  // namespace zarvel
