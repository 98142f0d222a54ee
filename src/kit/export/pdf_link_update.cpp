/*
 * Turns links into annotation objects and adds references to them to their pages' annotation
 * lists. ForEachLinkedPage is the one walk over the spool: it groups links by page and numbers
 * them from FFirst. The constructor uses it to count, Possible to try the edits and Write to make
 * them, so all three see the same links under the same numbers. Possible has to have agreed before
 * Write is called.
 */
#include "kit/export/pdf_link_update.h"

#include "kit/export/pdf_dictionary_text.h"
#include "kit/export/pdf_document_extras.h"
#include "kit/export/pdf_object_file.h"
#include "kit/export/pdf_object_text.h"
#include "kit/export/pdf_update_writer.h"

#include <QUrl>

#include <algorithm>

namespace zarvel {

namespace {

// `array` (an array's text) with `items` added at its end; nothing when it is no array.
std::optional<QByteArray> Appended(QByteArray array, const QByteArray& items) {
  // The items go in before the closing bracket: "[5 0 R]" with "60 0 R" becomes "[5 0 R 60 0 R ]".
  array = array.trimmed();
  if (!array.startsWith('[') || !array.endsWith(']')) return std::nullopt;
  return array.insert(array.size() - 1, ' ' + items + ' ');
}

}  // namespace

// Returns the object to revise with its new text, which is not always the page: a list held in an
// object of its own is revised there, and the page, still referring to it, stays as it is. A
// missing list is created in the page and a direct one extended in it. Nothing is returned when
// the page is no dictionary or the list no array.
std::optional<std::pair<QPDFObjGen, QByteArray>> WithAnnotations(PdfObjectFile& file,
                                                                 QPDFObjGen page,
                                                                 const QByteArray& references) {
  QByteArray dictionary = file.Text(page).trimmed();
  if (!dictionary.startsWith("<<")) return std::nullopt;
  const std::optional<QByteArray> annots = TopLevelValue(dictionary, "/Annots");
  if (!annots) {
    SetTopLevelValue(dictionary, "/Annots", '[' + references + ']');
    return std::make_pair(page, dictionary);
  }
  if (const std::optional<QPDFObjGen> list = PdfReferenceValue(*annots)) {
    const std::optional<QByteArray> array = Appended(file.Text(*list), references);
    if (!array) return std::nullopt;
    return std::make_pair(*list, *array);
  }
  const std::optional<QByteArray> array = Appended(*annots, references);
  if (!array) return std::nullopt;
  SetTopLevelValue(dictionary, "/Annots", *array);
  return std::make_pair(page, dictionary);
}

PdfLinkUpdate::PdfLinkUpdate(const PdfSpool<PdfExtras::Link>& links,
                             const std::vector<PdfPage>& pages, int first)
    : FLinks(links), FPages(pages), FFirst(first) {
  // Page numbers must rise from group to group, which shows without a record of pages seen that
  // none comes back. For pages 0, 1, 0 the third group clears FOrdered; it would need a second
  // revision of page 0, made from the file's text and so lacking the first group's references.
  int last = -1;
  ForEachLinkedPage([&](QPDFObjGen, const std::vector<PdfExtras::Link>& onPage, const QByteArray&) {
    if (onPage.front().Page <= last) FOrdered = false;
    last = onPage.front().Page;
    FCount += static_cast<int>(onPage.size());
    return true;
  });
}

// A link counts only if its own page exists and it has a Uri or an existing target page. The
// indexing of FPages in the walk and in Annotation relies on this.
bool PdfLinkUpdate::Shown(const PdfExtras::Link& link) const {
  const auto onPage = [&](int page) { return page >= 0 && page < static_cast<int>(FPages.size()); };
  return onPage(link.Page) && (!link.Uri.isEmpty() || onPage(link.TargetPage));
}

// Calls visit once for each run of links on the same page, holding just that run in memory.
// Returns false once a visit has, and the remaining links are then passed over.
bool PdfLinkUpdate::ForEachLinkedPage(
    const std::function<bool(QPDFObjGen, const std::vector<PdfExtras::Link>&, const QByteArray&)>&
        visit) const {
  std::vector<PdfExtras::Link> onPage;
  QByteArray references;
  int number = FFirst;
  bool going = true;
  const auto flush = [&] {
    if (going && !onPage.empty())
      going = visit(FPages[static_cast<std::size_t>(onPage.front().Page)].Id, onPage, references);
    onPage.clear();
    references.clear();
  };
  FLinks.ForEach([&](const PdfExtras::Link& link) {
    if (!going || !Shown(link)) return;
    if (!onPage.empty() && onPage.front().Page != link.Page) flush();
    // Only shown links use up a number, so there are no gaps. With FFirst 54, two links on one
    // page give "54 0 R 55 0 R" and the next page starts at 56.
    references += (onPage.empty() ? "" : " ") + PdfReference(QPDFObjGen(number++, 0));
    onPage.push_back(link);
  });
  // The last run has no following link to set it off.
  flush();
  return going;
}

bool PdfLinkUpdate::Possible(PdfObjectFile& file) const {
  if (!FOrdered) return false;
  std::vector<int> changed;
  // Tries the very edits Write will make, but keeps only the numbers of the objects they change.
  const bool possible = ForEachLinkedPage(
      [&](QPDFObjGen page, const std::vector<PdfExtras::Link>&, const QByteArray& references) {
        const auto edit = WithAnnotations(file, page, references);
        if (edit) changed.push_back(edit->first.getObj());
        return edit.has_value();
      });
  // Two pages listing their annotations in one object would need two revisions of it.
  std::sort(changed.begin(), changed.end());
  return possible && std::adjacent_find(changed.begin(), changed.end()) == changed.end();
}

QByteArray PdfLinkUpdate::Annotation(const PdfExtras::Link& link) const {
  // PDF measures upwards from the page's bottom edge, Rect downwards from the top. On a page 842
  // points high, a top of 100 and a bottom of 120 become 742 and 722, the lower edge being written
  // first.
  const double height = FPages[static_cast<std::size_t>(link.Page)].Height;
  QByteArray text = "<< /Type /Annot /Subtype /Link /Rect [" + PdfNumber(link.Rect.left()) + ' ' +
                    PdfNumber(height - link.Rect.bottom()) + ' ' + PdfNumber(link.Rect.right()) +
                    ' ' + PdfNumber(height - link.Rect.top()) + "] /F " +
                    QByteArray::number(kPdfPrintFlag) + " /Border [0 0 0]";
  if (!link.Uri.isEmpty()) {
    // URIs are 7-bit; other characters travel percent-encoded.
    text +=
        " /A << /S /URI /URI " + PdfHexString(QUrl::fromUserInput(link.Uri).toEncoded()) + " >>";
  } else {
    // The height is the target page's, as pages can differ in size.
    const PdfPage& target = FPages[static_cast<std::size_t>(link.TargetPage)];
    text += " /Dest " + PdfDestination(target.Id, target.Height, link.TargetTop);
  }
  return text + " >>";
}

void PdfLinkUpdate::Write(PdfObjectFile& file, PdfUpdateWriter& writer) const {
  // Counts from FFirst again, in the walk's order, so each annotation is written under the number
  // its reference already has.
  int number = FFirst;
  ForEachLinkedPage([&](QPDFObjGen page, const std::vector<PdfExtras::Link>& onPage,
                        const QByteArray& references) {
    for (const PdfExtras::Link& link : onPage)
      writer.Add(QPDFObjGen(number++, 0), Annotation(link));
    const auto edit = WithAnnotations(file, page, references);
    if (edit) writer.Add(edit->first, edit->second);
    return edit.has_value();
  });
}

}  // namespace zarvel
