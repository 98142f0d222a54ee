// The store's logical page numbers and anchors, as the report engine asks for them: at the
// engine's current page and position, and not again in the final pass of a two-pass report.

#include "fp3/engine.h"
#include "fp3/preview_pages.h"

namespace zarvel {

void TfrxPreviewPages::IncLogicalPageNumber() {
  if (FinalPassOfDoublePass()) return;
  FLogicalNumbers.Increment();
}

void TfrxPreviewPages::ResetLogicalPageNumber() {
  if (FinalPassOfDoublePass()) return;
  FLogicalNumbers.EndRun(FCurPage, FFirstPageIndex);
}

int TfrxPreviewPages::GetLogicalPageNo() {
  return FLogicalNumbers.PageNo(FCurPage).value_or(FCurPage - FFirstPage + 1);
}

int TfrxPreviewPages::GetLogicalTotalPages() {
  if (const auto total = FLogicalNumbers.TotalPages(FCurPage)) return *total;
  const int total = FEngine ? FEngine->TotalPages() : Count();
  return total - FFirstPage;
}

void TfrxPreviewPages::AddAnchor(const QString& text) {
  FAnchors.Add(text, FCurPage, FEngine ? FEngine->CurY() : 0.0);
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const QString& text) { return FAnchors.Find(text); }

int TfrxPreviewPages::GetAnchorPage(const QString& text) { return FAnchors.PageOf(text); }

int TfrxPreviewPages::GetAnchorCurPosition() { return FAnchors.CurPosition(); }

void TfrxPreviewPages::ShiftAnchors(int from, int newTop) { FAnchors.Shift(from, newTop); }

}  // namespace zarvel
