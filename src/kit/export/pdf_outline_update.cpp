#include "kit/export/pdf_outline_update.h"

#include "kit/export/pdf_object_text.h"
#include "kit/export/pdf_update_writer.h"

namespace zarvel {

namespace {

QByteArray Reference(int number) { return PdfReference(QPDFObjGen(number, 0)); }

}  // namespace

PdfOutlineUpdate::PdfOutlineUpdate(const std::vector<PdfExtras::Bookmark>& bookmarks,
                                   const std::vector<PdfPage>& pages, int first)
    : FBookmarks(bookmarks), FPages(pages), FFirst(first), FItems(Size(bookmarks)) {}

bool PdfOutlineUpdate::Shown(const PdfExtras::Bookmark& bookmark) const {
  return bookmark.Page >= 0 && bookmark.Page < static_cast<int>(FPages.size());
}

int PdfOutlineUpdate::Size(const PdfExtras::Bookmark& bookmark) const {
  return Shown(bookmark) ? 1 + Size(bookmark.Children) : 0;
}

int PdfOutlineUpdate::Size(const std::vector<PdfExtras::Bookmark>& level) const {
  int size = 0;
  for (const PdfExtras::Bookmark& bookmark : level) size += Size(bookmark);
  return size;
}

QByteArray PdfOutlineUpdate::FirstAndLast(const std::vector<PdfExtras::Bookmark>& level,
                                          int number) const {
  const int first = number;
  int last = 0;
  for (const PdfExtras::Bookmark& bookmark : level)
    if (Shown(bookmark)) {
      last = number;
      number += Size(bookmark);
    }
  if (last == 0) return {};
  return " /First " + Reference(first) + " /Last " + Reference(last);
}

void PdfOutlineUpdate::Write(PdfUpdateWriter& writer) const {
  writer.Add(Dictionary(), "<< /Type /Outlines" + FirstAndLast(FBookmarks, FFirst + 1) +
                               " /Count " + QByteArray::number(FItems) + " >>");
  WriteLevel(FBookmarks, FFirst, FFirst + 1, writer);
}

void PdfOutlineUpdate::WriteLevel(const std::vector<PdfExtras::Bookmark>& level, int parent,
                                  int number, PdfUpdateWriter& writer) const {
  std::vector<const PdfExtras::Bookmark*> shown;
  for (const PdfExtras::Bookmark& bookmark : level)
    if (Shown(bookmark)) shown.push_back(&bookmark);
  int previous = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const PdfExtras::Bookmark& item = *shown[i];
    const PdfPage& page = FPages[static_cast<std::size_t>(item.Page)];
    const int size = Size(item);
    QByteArray text = "<< /Title " + PdfTextString(item.Title) + " /Parent " + Reference(parent);
    if (previous > 0) text += " /Prev " + Reference(previous);
    if (i + 1 < shown.size()) text += " /Next " + Reference(number + size);
    if (size > 1)
      text += FirstAndLast(item.Children, number + 1) + " /Count " + QByteArray::number(size - 1);
    text += " /Dest " + PdfDestination(page.Id, page.Height, item.Top) + " >>";
    writer.Add(QPDFObjGen(number, 0), text);
    WriteLevel(item.Children, number, number + 1, writer);
    previous = number;
    number += size;
  }
}

}  // namespace zarvel
