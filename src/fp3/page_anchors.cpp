/*
 * Keeps link targets as items of the "anchors" section of the prepared report, so the object holds
 * nothing but a reference to the store. The lookups go through FindSection and take a null section
 * as an empty list. A caller notes CurPosition, adds anchors, and can later hand that mark to
 * Shift, which moves everything added after it to the next page.
 */
#include "fp3/page_anchors.h"

#include "fp3/preview_pages.h"
#include "xml/xml_item.h"

#include <cmath>

namespace zarvel {

namespace {

const QString kAnchors = QStringLiteral("anchors");

// A missing or non-numeric attribute counts as 0.
int IntProp(const TfrxXMLItem* item, const QString& name) {
  bool ok = false;
  const int value = item->GetProp(name).toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

void PageAnchors::Add(const QString& text, int page, double top) {
  TfrxXMLItem* item = FPreviewPages.Section(kAnchors)->Add(QStringLiteral("item"));
  item->SetProp(QStringLiteral("text"), text);
  item->SetProp(QStringLiteral("page"), QString::number(page));
  // Halves go to the even neighbour, as everywhere positions become whole pixels.
  item->SetProp(QStringLiteral("top"),
                QString::number(static_cast<long long>(std::nearbyint(top))));
}

TfrxXMLItem* PageAnchors::Find(const QString& text) const {
  TfrxXMLItem* anchors = FPreviewPages.FindSection(kAnchors);
  if (!anchors) return nullptr;
  // Walking backwards makes the first hit the anchor added last, which settles duplicates.
  for (int i = anchors->Count() - 1; i >= 0; --i) {
    TfrxXMLItem* item = anchors->GetItems(i);
    if (item->GetProp(QStringLiteral("text")).compare(text, Qt::CaseInsensitive) == 0) return item;
  }
  return nullptr;
}

int PageAnchors::PageOf(const QString& text) const {
  const TfrxXMLItem* anchor = Find(text);
  // Pages are stored from 0, so a stored 4 gives 5.
  return anchor ? IntProp(anchor, QStringLiteral("page")) + 1 : 1;
}

int PageAnchors::CurPosition() const {
  const TfrxXMLItem* anchors = FPreviewPages.FindSection(kAnchors);
  return (anchors ? anchors->Count() : 0) - 1;
}

void PageAnchors::Shift(int from, int newTop) {
  TfrxXMLItem* anchors = FPreviewPages.Section(kAnchors);
  // With the mark -1 of an empty list, first is 0 and the whole list moves; with the mark of the
  // last anchor nothing does.
  const int first = from + 1;
  if (first < 0 || first >= anchors->Count()) return;
  // Taken before the loop, which overwrites this very top. Tops 700 and 750 with newTop 20 give a
  // delta of -680 and end as 20 and 70.
  const int deltaTop = newTop - IntProp(anchors->GetItems(first), QStringLiteral("top"));
  for (int i = first; i < anchors->Count(); ++i) {
    TfrxXMLItem* item = anchors->GetItems(i);
    item->SetProp(QStringLiteral("page"),
                  QString::number(IntProp(item, QStringLiteral("page")) + 1));
    item->SetProp(QStringLiteral("top"),
                  QString::number(IntProp(item, QStringLiteral("top")) + deltaTop));
  }
}

void PageAnchors::AppendFrom(const PageAnchors& other, int pageOffset) {
  const TfrxXMLItem* anchors = other.FPreviewPages.FindSection(kAnchors);
  if (!anchors) return;
  TfrxXMLItem* target = FPreviewPages.Section(kAnchors);
  for (int i = 0; i < anchors->Count(); ++i) {
    const TfrxXMLItem* anchor = anchors->GetItems(i);
    TfrxXMLItem* copy = target->Add(QStringLiteral("item"));
    copy->SetText(anchor->Text());
    copy->SetProp(QStringLiteral("page"),
                  QString::number(anchor->GetProp(QStringLiteral("page")).toInt() + pageOffset));
  }
}

}  // namespace zarvel
