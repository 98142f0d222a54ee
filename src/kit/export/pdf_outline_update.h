#pragma once

#include "kit/export/pdf_document_extras.h"
#include "kit/export/pdf_outline_walk.h"
#include "kit/export/pdf_page_tree.h"

#include <qpdf/QPDFObjGen.hh>

#include <vector>

namespace zarvel {

class PdfUpdateWriter;

// The outline of a file as objects of an update section: the outline dictionary numbered `first`
// and its items after it, numbered in the order of the tree (an item, then its children). Items
// whose page is not among `pages` are left out with their children (see WalkOutline). Every item
// is open. The items are read from their spool once here and once by Write.
class PdfOutlineUpdate {
public:
  PdfOutlineUpdate(const PdfSpool<PdfExtras::OutlineItem>& items, const std::vector<PdfPage>& pages,
                   int first);

  // Objects Write adds: the dictionary and one per item.
  int ObjectCount() const { return 1 + FTop.Count; }
  QPDFObjGen Dictionary() const { return QPDFObjGen(FFirst, 0); }
  void Write(PdfUpdateWriter& writer) const;

private:
  const PdfSpool<PdfExtras::OutlineItem>& FItems;
  const std::vector<PdfPage>& FPages;
  int FFirst;
  PdfOutlineTop FTop;
};

}  // namespace zarvel
