#pragma once

#include "kit/export/pdf_document_extras.h"
#include "kit/export/pdf_page_tree.h"

#include <QByteArray>

#include <qpdf/QPDFObjGen.hh>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zarvel {

class PdfObjectFile;
class PdfUpdateWriter;

// The links of a file as objects of an update section: a link annotation per link (flagged to be
// printed, as PDF/A asks of every annotation), numbered from `first` in the order they come, and
// for every page with links a new revision of the object that lists the page's annotations.
// Links on pages not among `pages`, and jumps to such pages, are left out. The links are read
// from their spool a page's links at a time: once here, once by Possible and once by Write.
class PdfLinkUpdate {
public:
  PdfLinkUpdate(const PdfSpool<PdfExtras::Link>& links, const std::vector<PdfPage>& pages,
                int first);

  // The annotations Write adds.
  int ObjectCount() const { return FCount; }
  // Whether the links of a page come together and the pages in order, and every page with links
  // can list them: the page has no annotations yet, or they are an array in the page's dictionary
  // or an array object of that page alone.
  bool Possible(PdfObjectFile& file) const;
  void Write(PdfObjectFile& file, PdfUpdateWriter& writer) const;

private:
  // Calls `visit` with each page that has links, in the order they come, the links shown on it
  // and the references to their annotations; stops when `visit` returns false. False then.
  bool ForEachLinkedPage(const std::function<bool(QPDFObjGen, const std::vector<PdfExtras::Link>&,
                                                  const QByteArray&)>& visit) const;
  bool Shown(const PdfExtras::Link& link) const;
  QByteArray Annotation(const PdfExtras::Link& link) const;

  const PdfSpool<PdfExtras::Link>& FLinks;
  const std::vector<PdfPage>& FPages;
  int FFirst;
  int FCount = 0;        // the links shown
  bool FOrdered = true;  // a page's links together, the pages in order
};

// The object that lists the annotations of `page` with `references` added, and its new text;
// nothing when the page has annotations that are not in an array (see PdfLinkUpdate::Possible).
std::optional<std::pair<QPDFObjGen, QByteArray>> WithAnnotations(PdfObjectFile& file,
                                                                 QPDFObjGen page,
                                                                 const QByteArray& references);

}  // namespace zarvel
