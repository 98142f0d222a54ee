/*
 * Writes the outline as linked objects by walking the items twice. The constructor's walk only
 * counts them, so that ObjectCount is known before anything is written; Write's walk makes the
 * text. Both must see the same items and page count for the numbers to agree, and the spool and
 * pages are held by reference, so they must outlive this object.
 */
#include "kit/export/pdf_outline_update.h"

#include "kit/export/pdf_object_text.h"
#include "kit/export/pdf_update_writer.h"

namespace zarvel {

PdfOutlineUpdate::PdfOutlineUpdate(const PdfSpool<PdfExtras::OutlineItem>& items,
                                   const std::vector<PdfPage>& pages, int first)
    : FItems(items),
      FPages(pages),
      FFirst(first),
      FTop(WalkOutline(items, static_cast<int>(pages.size()),
                       [](const PdfExtras::OutlineItem&, const PdfOutlinePlace&) {})) {}

void PdfOutlineUpdate::Write(PdfUpdateWriter& writer) const {
  // Item i is the object FFirst + 1 + i; the dictionary stands for the items at the top.
  const auto reference = [&](int index) { return PdfReference(QPDFObjGen(FFirst + 1 + index, 0)); };
  const auto firstAndLast = [&](int first, int last) {
    return first < 0 ? QByteArray() : " /First " + reference(first) + " /Last " + reference(last);
  };
  WalkOutline(FItems, static_cast<int>(FPages.size()),
              [&](const PdfExtras::OutlineItem& item, const PdfOutlinePlace& place) {
                // In range, as WalkOutline leaves out items whose page is not.
                const PdfPage& page = FPages[static_cast<std::size_t>(item.Page)];
                QByteArray text =
                    "<< /Title " + PdfTextString(item.Title) + " /Parent " +
                    (place.Parent < 0 ? PdfReference(Dictionary()) : reference(place.Parent));
                if (place.Prev >= 0) text += " /Prev " + reference(place.Prev);
                if (place.Next >= 0) text += " /Next " + reference(place.Next);
                // Known already, since an item is visited after its descendants. A positive count
                // shows the item open.
                if (place.Descendants > 0)
                  text += firstAndLast(place.First, place.Last) + " /Count " +
                          QByteArray::number(place.Descendants);
                text += " /Dest " + PdfDestination(page.Id, page.Height, item.Top) + " >>";
                // Children are added before their parent, but numbers follow the tree: with FFirst
                // 20, item 0 is object 21 and item 3 is 24.
                writer.Add(QPDFObjGen(FFirst + 1 + place.Index, 0), text);
              });
  writer.Add(Dictionary(), "<< /Type /Outlines" + firstAndLast(FTop.First, FTop.Last) + " /Count " +
                               QByteArray::number(FTop.Count) + " >>");
}

}  // namespace zarvel
