/*
 * Adds an outline, links, document information, metadata and encryption to a finished PDF and
 * writes the result to a device. AddPdfExtras first offers the job to WriteExtrasUpdate; if the
 * source is not readable that way or the update returns false, it loads the document with QPDF,
 * changes its objects in memory and writes it out whole. Font name changes found for the first way
 * are carried over to the second. Positions come in as points below the page's top edge and are
 * turned into PDF coordinates, which grow upwards.
 */
#include "kit/export/pdf_document_extras.h"

#include "base/exception.h"
#include "kit/export/pdf_extras_update.h"
#include "kit/export/pdf_font_tags.h"
#include "kit/export/pdf_object_file.h"
#include "kit/export/pdf_outline_walk.h"
#include "kit/export/pdf_xmp_metadata.h"

#include <QIODevice>
#include <QUrl>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace zarvel {

namespace {

// Hands what the writer produces to a Qt device.
class DevicePipeline final : public Pipeline {
public:
  // Ends the pipeline chain, as there is no next stage. The device is only referenced and must
  // outlive this object.
  explicit DevicePipeline(QIODevice& device) : Pipeline("device", nullptr), FDevice(device) {}
  void write(unsigned char const* data, size_t len) override {
    // A short write counts as a failure too. The error leaves through QPDF's writer and
    // AddPdfExtras turns it into an Exception.
    if (FDevice.write(reinterpret_cast<const char*>(data), static_cast<qint64>(len)) !=
        static_cast<qint64>(len))
      throw std::runtime_error("cannot write the PDF file: " + FDevice.errorString().toStdString());
  }
  // The device stays open; closing it is left to its owner.
  void finish() override {}

private:
  QIODevice& FDevice;
};

QPDFObjectHandle Real(double value) { return QPDFObjectHandle::newReal(value, 2); }

// The height is the fourth MediaBox entry, the upper edge; 842 points stand in where the page has
// no array of four entries.
double PageHeight(QPDFObjectHandle page) {
  QPDFObjectHandle box = page.getKey("/MediaBox");
  if (box.isArray() && box.getArrayNItems() == 4) return box.getArrayItem(3).getNumericValue();
  return 842;
}

// A jump to a page: the page's left edge at `top` points below the page's top edge.
QPDFObjectHandle Destination(const std::vector<QPDFObjectHandle>& pages, int page, double top) {
  // The page index is not checked here, so it must already lie within `pages`. On a page 800
  // points high, a top of 50 gives y 750. The null at the end leaves the viewer's zoom as it is.
  QPDFObjectHandle target = pages[static_cast<std::size_t>(page)];
  return QPDFObjectHandle::newArray({target, QPDFObjectHandle::newName("/XYZ"), Real(0),
                                     Real(PageHeight(target) - top), QPDFObjectHandle::newNull()});
}

// Builds the outline's items under the outline dictionary `outlines`.
void AddOutline(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages,
                const PdfSpool<PdfExtras::OutlineItem>& items, QPDFObjectHandle outlines) {
  // The items by their index in the tree; made as the first reference to them needs them.
  std::vector<QPDFObjectHandle> made;
  // A negative index stands for the outline dictionary itself, which is how top-level items get
  // their parent. Asking for item 3 first makes items 0 to 3; handles share the object behind
  // them, so keys set later show up wherever it is already referenced.
  const auto item = [&](int index) {
    if (index < 0) return outlines;
    while (static_cast<int>(made.size()) <= index)
      made.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()));
    return made[static_cast<std::size_t>(index)];
  };
  const auto setFirstAndLast = [&](QPDFObjectHandle parent, int first, int last) {
    // A negative index means there are no children, and then neither key is written.
    if (first < 0) return;
    parent.replaceKey("/First", item(first));
    parent.replaceKey("/Last", item(last));
  };
  // The walk gives each item's neighbours as indexes, so one pass can link to items it has not
  // reached yet.
  const PdfOutlineTop top = WalkOutline(
      items, static_cast<int>(pages.size()),
      [&](const PdfExtras::OutlineItem& b, const PdfOutlinePlace& place) {
        QPDFObjectHandle object = item(place.Index);
        object.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(b.Title.toStdString()));
        object.replaceKey("/Parent", item(place.Parent));
        object.replaceKey("/Dest", Destination(pages, b.Page, b.Top));
        if (place.Prev >= 0) object.replaceKey("/Prev", item(place.Prev));
        if (place.Next >= 0) object.replaceKey("/Next", item(place.Next));
        // Leaves get no /Count. A positive count makes a viewer show the item expanded.
        if (place.Descendants > 0) {
          setFirstAndLast(object, place.First, place.Last);
          object.replaceKey("/Count", QPDFObjectHandle::newInteger(place.Descendants));
        }
      });
  setFirstAndLast(outlines, top.First, top.Last);
  outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(top.Count));
}

void AddLinks(const std::vector<QPDFObjectHandle>& pages, const PdfSpool<PdfExtras::Link>& links,
              QPDF& pdf) {
  links.ForEach([&](const PdfExtras::Link& link) {
    if (link.Page < 0 || link.Page >= static_cast<int>(pages.size())) return;
    // The target page matters only without a URI; a link that has one is kept whatever its target
    // page.
    if (link.Uri.isEmpty() &&
        (link.TargetPage < 0 || link.TargetPage >= static_cast<int>(pages.size())))
      return;
    QPDFObjectHandle page = pages[static_cast<std::size_t>(link.Page)];
    const double height = PageHeight(page);
    QPDFObjectHandle annot = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
    // The y axis is flipped, so the bottom edge comes first as the lower value: on a page 800
    // points high, a top of 100 and a bottom of 120 become 680 and 700.
    annot.replaceKey("/Rect", QPDFObjectHandle::newArray(
                                  {Real(link.Rect.left()), Real(height - link.Rect.bottom()),
                                   Real(link.Rect.right()), Real(height - link.Rect.top())}));
    annot.replaceKey("/F", QPDFObjectHandle::newInteger(kPdfPrintFlag));
    // Without a border entry viewers draw a frame one unit wide; a width of 0 turns it off.
    annot.replaceKey("/Border", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0),
                                                            QPDFObjectHandle::newInteger(0),
                                                            QPDFObjectHandle::newInteger(0)}));
    if (!link.Uri.isEmpty()) {
      QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
      action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
      // URIs are 7-bit; other characters travel percent-encoded.
      action.replaceKey("/URI", QPDFObjectHandle::newString(
                                    QUrl::fromUserInput(link.Uri).toEncoded().toStdString()));
      annot.replaceKey("/A", action);
    } else {
      annot.replaceKey("/Dest", Destination(pages, link.TargetPage, link.TargetTop));
    }
    // Annotations the page already has are kept. The array is made at the page's first link if
    // needed, and later links append to the same one.
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) {
      annots = QPDFObjectHandle::newArray();
      page.replaceKey("/Annots", annots);
    }
    annots.appendItem(annot);
  });
}

}  // namespace

void AddPdfExtras(const QString& source, const PdfExtras& extras, QIODevice& target) {
  try {
    std::vector<PdfNameChange> tags;
    {
      // This scope ends the life of `file` before QPDF opens the same source, while `tags`
      // outlives it.
      PdfObjectFile file(source);
      if (file.Readable()) {
        tags = FindSubsetTags(file);
        // True means the target already holds the result. After false a whole document goes to the
        // same target, so the failed attempt must have left nothing in it.
        if (WriteExtrasUpdate(source, file, tags, extras, target)) return;
      }
    }
    QPDF pdf;
    pdf.processFile(source.toLocal8Bit().constData());
    // Empty if the source was not readable above; otherwise the changes are applied by object
    // number and generation.
    for (const PdfNameChange& change : tags)
      pdf.getObjectByObjGen(change.Object)
          .replaceKey(change.Key, QPDFObjectHandle::newName(change.Name));
    // A reference to the list QPDF itself holds, in page order; outline items and links index into
    // it, so pages must not be added or removed from here on.
    const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
    QPDFObjectHandle root = pdf.getRoot();

    if (!extras.Outline.Empty()) {
      QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
      AddOutline(pdf, pages, extras.Outline, outlines);
      root.replaceKey("/Outlines", outlines);
      // Makes viewers open the document with the outline panel showing.
      root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
    AddLinks(pages, extras.Links, pdf);
    if (extras.NoPrintScaling) {
      // The new dictionary takes the place of any viewer preferences already there.
      QPDFObjectHandle preferences = QPDFObjectHandle::newDictionary();
      preferences.replaceKey("/PrintScaling", QPDFObjectHandle::newName("/None"));
      root.replaceKey("/ViewerPreferences", preferences);
    }

    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // The fields and the PDF/A metadata below both need a dictionary, so a missing one is made
    // first.
    if (!info.isDictionary()) {
      info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    const std::pair<const char*, const QString*> fields[] = {{"/Author", &extras.Author},
                                                             {"/Subject", &extras.Subject},
                                                             {"/Keywords", &extras.Keywords}};
    // An empty field leaves whatever entry the source has.
    for (const auto& [key, value] : fields)
      if (!value->isEmpty())
        info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value->toStdString()));
    // Has to come after the fields are set, as the metadata is built from `info`; built earlier,
    // it would miss the new author, subject and keywords.
    if (extras.PdfA) {
      QPDFObjectHandle metadata =
          QPDFObjectHandle::newStream(&pdf, PdfAMetadata(info).toStdString());
      metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
      metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
      root.replaceKey("/Metadata", metadata);
    }

    QPDFWriter writer(pdf);
    DevicePipeline output(target);
    writer.setOutputPipeline(&output);
    if (extras.Protect) {
      const PdfExtras::Protection& p = extras.Permissions;
      // Named strings keep the c_str pointers valid during the call below.
      const std::string user = p.UserPassword.toStdString();
      const std::string owner = p.OwnerPassword.toStdString();
      // Access for screen readers stays on whatever the permissions. AllowAnnotate covers both
      // comments and form filling, AllowModify both page assembly and other changes. The last
      // argument encrypts the metadata as well.
      writer.setR6EncryptionParameters(
          user.c_str(), owner.c_str(), true, p.AllowCopy, p.AllowModify, p.AllowAnnotate,
          p.AllowAnnotate, p.AllowModify, p.AllowPrint ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    // On this path nothing reaches the device before this call, so an error in the steps above
    // leaves the target unwritten.
    writer.write();
  } catch (const Exception&) {
    // Passed on unchanged; other standard exceptions, QPDF's included, are converted below so that
    // callers meet one type.
    throw;
  } catch (const std::exception& e) {
    throw Exception(QString::fromLocal8Bit(e.what()));
  }
}

}  // namespace zarvel
