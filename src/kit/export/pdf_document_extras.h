#pragma once

#include "kit/export/pdf_spool.h"

#include <QRectF>
#include <QString>

class QIODevice;

namespace zarvel {

// The annotation flag that has viewers print the annotation, which PDF/A asks of every one.
constexpr int kPdfPrintFlag = 4;

// What the PDF export adds to a file the painter wrote: the parts a painter cannot express.
struct PdfExtras {
  // One bookmark. Items come in the order of the outline's tree, each before its children: an
  // item's children are the items after it one Level deeper (levels count from 0 at the top).
  // Page is the 0-based page of the written file, Top the vertical position in PDF points from
  // the page's top edge.
  struct OutlineItem {
    QString Title;
    int Page = 0;
    double Top = 0;
    int Level = 0;
  };
  // A clickable area: either an address opened by the viewer (web, mail) or a jump to a page of
  // the file. Rect is in PDF points from the page's top-left corner.
  struct Link {
    int Page = 0;
    QRectF Rect;
    QString Uri;          // non-empty: URI action
    int TargetPage = -1;  // otherwise: 0-based page of the file to jump to
    double TargetTop = 0;
  };
  struct Protection {
    QString UserPassword;   // needed to open the file; empty = opens without one
    QString OwnerPassword;  // needed to change the permissions
    bool AllowPrint = true;
    bool AllowModify = true;
    bool AllowCopy = true;
    bool AllowAnnotate = true;
  };

  PdfSpool<OutlineItem> Outline;
  // The links of a page together and the pages in order, as the export adds them, let the
  // additions be appended; other orders have the file written anew.
  PdfSpool<Link> Links;
  QString Author, Subject, Keywords;
  bool NoPrintScaling = false;  // viewers print at 100% instead of fitting to the paper
  // The file is PDF/A-1b: its XMP metadata is written anew to agree with the document information
  // as it is after the additions (pdf_xmp_metadata.h).
  bool PdfA = false;
  bool Protect = false;
  Protection Permissions;
};

// Reads the PDF file `source`, adds `extras`, tags the embedded font subsets (pdf_font_tags.h)
// and writes the result to `target` (open for writing). The file is copied as it is with the
// additions appended as an update section (pdf_extras_update.h), which is much cheaper than writing
// every object again and takes memory in proportion to the fonts and the number of pages (an
// entry a page and one an object added), not to the outline and the links, which stay in their
// spools, nor to the pages' contents. Protection rewrites the whole file, every string and stream
// being encrypted, and so do files PdfObjectFile does not follow (the painter's own it does); fonts
// of those are tagged only when PdfObjectFile follows them. Raises Exception with the reader's
// message when the file cannot be processed.
void AddPdfExtras(const QString& source, const PdfExtras& extras, QIODevice& target);

}  // namespace zarvel
