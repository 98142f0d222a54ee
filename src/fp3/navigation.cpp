// Logical page numbers and anchors of the prepared pages store.

#include "fp3/engine.h"
#include "fp3/preview_pages.h"
#include "xml/xml_item.h"

#include <cmath>

namespace zarvel {

namespace {

int IntProp(const TfrxXMLItem* item, const QString& name, int fallback = 0) {
  bool ok = false;
  const int value = item->GetProp(name).toInt(&ok);
  return ok ? value : fallback;
}

}  // namespace

void TfrxPreviewPages::IncLogicalPageNumber() {
  if (FinalPassOfDoublePass()) return;
  ++FLogicalPageN;
  TfrxXMLItem* item = Section(QStringLiteral("logicalpagenumbers"))->Add(QStringLiteral("page"));
  item->SetProp(QStringLiteral("n"), QString::number(FLogicalPageN));
}

void TfrxPreviewPages::ResetLogicalPageNumber() {
  if (FinalPassOfDoublePass()) return;
  TfrxXMLItem* numbers = Section(QStringLiteral("logicalpagenumbers"));
  for (int i = FCurPage; i > FFirstPageIndex; --i) {
    if (i < 0 || i >= numbers->Count()) continue;
    TfrxXMLItem* item = numbers->GetItems(i);
    item->SetProp(QStringLiteral("t"), QString::number(FLogicalPageN));
    if (item->GetProp(QStringLiteral("n")) == QLatin1String("1")) break;
  }
  FLogicalPageN = 0;
}

int TfrxPreviewPages::GetLogicalPageNo() {
  const TfrxXMLItem* numbers = FindSection(QStringLiteral("logicalpagenumbers"));
  if (numbers && FCurPage >= 0 && FCurPage < numbers->Count())
    return IntProp(numbers->GetItems(FCurPage), QStringLiteral("n"));
  return FCurPage - FFirstPage + 1;
}

int TfrxPreviewPages::GetLogicalTotalPages() {
  const TfrxXMLItem* numbers = FindSection(QStringLiteral("logicalpagenumbers"));
  if (numbers && FCurPage >= 0 && FCurPage < numbers->Count())
    return IntProp(numbers->GetItems(FCurPage), QStringLiteral("t"));
  const int total = FEngine ? FEngine->TotalPages() : Count();
  return total - FFirstPage;
}

void TfrxPreviewPages::AddAnchor(const QString& text) {
  const double y = FEngine ? FEngine->CurY() : 0.0;
  TfrxXMLItem* item = Section(QStringLiteral("anchors"))->Add(QStringLiteral("item"));
  item->SetProp(QStringLiteral("text"), text);
  item->SetProp(QStringLiteral("page"), QString::number(FCurPage));
  // Halves go to the even neighbour, as everywhere positions become whole pixels.
  item->SetProp(QStringLiteral("top"), QString::number(static_cast<long long>(std::nearbyint(y))));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const QString& text) {
  TfrxXMLItem* anchors = FindSection(QStringLiteral("anchors"));
  if (!anchors) return nullptr;
  for (int i = anchors->Count() - 1; i >= 0; --i) {
    TfrxXMLItem* item = anchors->GetItems(i);
    if (item->GetProp(QStringLiteral("text")).compare(text, Qt::CaseInsensitive) == 0) return item;
  }
  return nullptr;
}

int TfrxPreviewPages::GetAnchorPage(const QString& text) {
  const TfrxXMLItem* anchor = FindAnchor(text);
  return anchor ? IntProp(anchor, QStringLiteral("page")) + 1 : 1;
}

int TfrxPreviewPages::GetAnchorCurPosition() {
  const TfrxXMLItem* anchors = FindSection(QStringLiteral("anchors"));
  return (anchors ? anchors->Count() : 0) - 1;
}

void TfrxPreviewPages::ShiftAnchors(int from, int newTop) {
  TfrxXMLItem* anchors = Section(QStringLiteral("anchors"));
  const int first = from + 1;
  if (first < 0 || first >= anchors->Count()) return;
  const int deltaTop = newTop - IntProp(anchors->GetItems(first), QStringLiteral("top"));
  for (int i = first; i < anchors->Count(); ++i) {
    TfrxXMLItem* item = anchors->GetItems(i);
    item->SetProp(QStringLiteral("page"), QString::number(IntProp(item, QStringLiteral("page")) + 1));
    item->SetProp(QStringLiteral("top"),
                  QString::number(IntProp(item, QStringLiteral("top")) + deltaTop));
  }
}

}  // namespace zarvel
