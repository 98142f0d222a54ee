#include "fp3/logical_page_numbers.h"

#include "fp3/preview_pages.h"
#include "xml/xml_item.h"

namespace zarvel {

namespace {

const QString kNumbers = QStringLiteral("logicalpagenumbers");

// The number `name` of `page`: none when the page or the number is not recorded yet (a page whose
// run of numbers has not ended has no total), 0 when what is recorded is no number.
std::optional<int> IntPropOf(TfrxXMLItem* numbers, int page, const QString& name) {
  if (!numbers || page < 0 || page >= numbers->Count()) return std::nullopt;
  const TfrxXMLItem* item = numbers->GetItems(page);
  if (!item->PropExists(name)) return std::nullopt;
  bool ok = false;
  const int value = item->GetProp(name).toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

void LogicalPageNumbers::Increment() {
  ++FCount;
  TfrxXMLItem* item = FPreviewPages.Section(kNumbers)->Add(QStringLiteral("page"));
  item->SetProp(QStringLiteral("n"), QString::number(FCount));
}

void LogicalPageNumbers::EndRun(int lastPage, int stopAt) {
  TfrxXMLItem* numbers = FPreviewPages.Section(kNumbers);
  for (int i = lastPage; i > stopAt; --i) {
    if (i < 0 || i >= numbers->Count()) continue;
    TfrxXMLItem* item = numbers->GetItems(i);
    item->SetProp(QStringLiteral("t"), QString::number(FCount));
    if (item->GetProp(QStringLiteral("n")) == QLatin1String("1")) break;
  }
  FCount = 0;
}

std::optional<int> LogicalPageNumbers::PageNo(int page) const {
  return IntPropOf(FPreviewPages.FindSection(kNumbers), page, QStringLiteral("n"));
}

std::optional<int> LogicalPageNumbers::TotalPages(int page) const {
  return IntPropOf(FPreviewPages.FindSection(kNumbers), page, QStringLiteral("t"));
}

}  // namespace zarvel
