#pragma once

#include "kit/export/pdf_document_extras.h"
#include "kit/export/pdf_page_tree.h"

#include <QByteArray>

#include <qpdf/QPDFObjGen.hh>

#include <vector>

namespace zarvel {

class PdfUpdateWriter;

// The outline of a file as objects of an update section: the outline dictionary numbered `first`
// and its items after it, numbered in the order of the tree (an item, then its children). Items
// whose page is not among `pages` are left out with their children. Every item is open.
class PdfOutlineUpdate {
public:
  PdfOutlineUpdate(const std::vector<PdfExtras::Bookmark>& bookmarks,
                   const std::vector<PdfPage>& pages, int first);

  // Objects Write adds: the dictionary and one per item.
  int ObjectCount() const { return 1 + FItems; }
  QPDFObjGen Dictionary() const { return QPDFObjGen(FFirst, 0); }
  void Write(PdfUpdateWriter& writer) const;

private:
  bool Shown(const PdfExtras::Bookmark& bookmark) const;
  // The item and its descendants that are shown.
  int Size(const PdfExtras::Bookmark& bookmark) const;
  int Size(const std::vector<PdfExtras::Bookmark>& level) const;
  // The /First and /Last entries of a dictionary whose children are `level`, the first numbered
  // `number`; empty when none of them is shown.
  QByteArray FirstAndLast(const std::vector<PdfExtras::Bookmark>& level, int number) const;
  // Writes the items of `level`, the first numbered `number`, under the object `parent`.
  void WriteLevel(const std::vector<PdfExtras::Bookmark>& level, int parent, int number,
                  PdfUpdateWriter& writer) const;

  const std::vector<PdfExtras::Bookmark>& FBookmarks;
  const std::vector<PdfPage>& FPages;
  int FFirst;
  int FItems;
};

}  // namespace zarvel
