/*
 * Prepares each addition to a PDF as edited dictionary text or as new objects, and starts writing
 * only when all of them have proved possible. WriteExtrasUpdate works through fonts, outline,
 * links, catalog, document information and metadata in that order, and one counter, next, hands
 * out the numbers of new objects. The order matters: the metadata is made from the finished
 * information, and the trailer's /Size from the final counter.
 */
#include "kit/export/pdf_extras_update.h"

#include "kit/export/pdf_dictionary_text.h"
#include "kit/export/pdf_link_update.h"
#include "kit/export/pdf_object_file.h"
#include "kit/export/pdf_object_text.h"
#include "kit/export/pdf_outline_update.h"
#include "kit/export/pdf_page_tree.h"
#include "kit/export/pdf_update_writer.h"
#include "kit/export/pdf_xmp_metadata.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <map>

namespace zarvel {

namespace {

// The indirect dictionary `id` of the file, its text; nothing when it is none.
std::optional<QByteArray> DictionaryText(PdfObjectFile& file, QPDFObjGen id) {
  const QByteArray text = file.Text(id).trimmed();
  if (!text.startsWith("<<")) return std::nullopt;
  return text;
}

// The fonts' dictionaries with their names changed; nothing when a name cannot be changed.
std::optional<std::map<QPDFObjGen, QByteArray>> RenamedFonts(
    PdfObjectFile& file, const std::vector<PdfNameChange>& changes) {
  std::map<QPDFObjGen, QByteArray> objects;
  // An object can come up twice: FindSubsetTags can list a descendant font and its descriptor once
  // for the composite font and again for the descendant itself. The text is read the first time
  // only and later changes edit that copy, so the object gets one revision.
  for (const PdfNameChange& change : changes) {
    auto [at, added] = objects.try_emplace(change.Object);
    if (added) at->second = file.Text(change.Object);
    // Unparsing gives the name in PDF syntax, where characters such as a space become # escapes.
    const std::string name = QPDFObjectHandle::newName(change.Name).unparse();
    if (!ReplaceTopLevelName(at->second, QByteArrayView(change.Key), QByteArrayView(name)))
      return std::nullopt;
  }
  return objects;
}

bool HasInformation(const PdfExtras& extras) {
  return !extras.Author.isEmpty() || !extras.Subject.isEmpty() || !extras.Keywords.isEmpty();
}

void SetInformation(QByteArray& info, const PdfExtras& extras) {
  const std::pair<const char*, const QString*> fields[] = {
      {"/Author", &extras.Author}, {"/Subject", &extras.Subject}, {"/Keywords", &extras.Keywords}};
  // An empty field is skipped, so an entry the dictionary already has is kept and not blanked.
  for (const auto& [key, value] : fields)
    if (!value->isEmpty()) SetTopLevelValue(info, key, PdfTextString(*value));
}

// The XMP metadata agreeing with the information dictionary `info` (its text); nothing when the
// dictionary cannot be read on its own, as when it refers to other objects.
std::optional<QByteArray> MetadataOf(const QByteArray& info) {
  try {
    return PdfAMetadata(QPDFObjectHandle::parse(info.toStdString()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool WriteExtrasUpdate(const QString& source, PdfObjectFile& file,
                       const std::vector<PdfNameChange>& changes, const PdfExtras& extras,
                       QIODevice& target) {
  if (extras.Protect) return false;
  const std::optional<std::map<QPDFObjGen, QByteArray>> fonts = RenamedFonts(file, changes);
  if (!fonts) return false;
  QByteArray trailer = file.Trailer();
  const std::optional<QPDFObjGen> root =
      PdfReferenceValue(TopLevelValue(trailer, "/Root").value_or(""));
  // /Size is one above the highest object number, hence the first free one. A missing or
  // unreadable value leaves sized false and the update is refused.
  bool sized = false;
  int next = TopLevelValue(trailer, "/Size").value_or("").toInt(&sized);
  if (!root || !sized) return false;

  std::vector<PdfPage> pages;
  // Only bookmarks and links need the pages. Without them the list stays empty, and the link
  // update below has no objects and changes no page.
  if (!extras.Outline.Empty() || !extras.Links.Empty()) {
    std::optional<std::vector<PdfPage>> tree = ReadPageTree(file, *root);
    if (!tree) return false;
    pages = std::move(*tree);
  }
  std::optional<PdfOutlineUpdate> outline;
  if (!extras.Outline.Empty()) {
    outline.emplace(extras.Outline, pages, next);
    next += outline->ObjectCount();
  }
  // The links' numbers start where the outline's end. With a /Size of 50, four outline objects and
  // three links, the outline has 50 to 53, the links 54 to 56, and the next new object is 57.
  const PdfLinkUpdate links(extras.Links, pages, next);
  next += links.ObjectCount();
  if (!links.Possible(file)) return false;

  std::optional<QByteArray> catalog;
  // PdfA is part of this condition and of the one for the information, because the metadata step
  // dereferences both catalog and info.
  if (outline || extras.NoPrintScaling || extras.PdfA) {
    catalog = DictionaryText(file, *root);
    if (!catalog) return false;
    if (outline) {
      SetTopLevelValue(*catalog, "/Outlines", PdfReference(outline->Dictionary()));
      SetTopLevelValue(*catalog, "/PageMode", "/UseOutlines");
    }
    if (extras.NoPrintScaling)
      SetTopLevelValue(*catalog, "/ViewerPreferences", "<< /PrintScaling /None >>");
  }
  std::optional<std::pair<QPDFObjGen, QByteArray>> info;
  if (HasInformation(extras) || extras.PdfA) {
    // An existing information dictionary keeps its number and gets a new revision; otherwise a new
    // object is made and the trailer pointed at it.
    if (const std::optional<QByteArray> value = TopLevelValue(trailer, "/Info")) {
      const std::optional<QPDFObjGen> id = PdfReferenceValue(*value);
      const std::optional<QByteArray> text = id ? DictionaryText(file, *id) : std::nullopt;
      if (!text) return false;
      info.emplace(*id, *text);
    } else {
      info.emplace(QPDFObjGen(next++, 0), "<< >>");
      SetTopLevelValue(trailer, "/Info", PdfReference(info->first));
    }
    SetInformation(info->second, extras);
  }
  std::optional<std::pair<QPDFObjGen, QByteArray>> metadata;
  if (extras.PdfA) {
    const std::optional<QByteArray> xmp = MetadataOf(info->second);
    if (!xmp) return false;
    metadata.emplace(QPDFObjGen(next++, 0), *xmp);
    SetTopLevelValue(*catalog, "/Metadata", PdfReference(metadata->first));
  }
  // Set only now, when no more numbers are handed out, so that it covers every new object.
  SetTopLevelValue(trailer, "/Size", QByteArray::number(next));

  // No refusal may follow from here on: returning false promises that nothing has been written.
  PdfUpdateWriter writer(source, target);
  for (const auto& [id, text] : *fonts) writer.Add(id, text);
  if (catalog) writer.Add(*root, *catalog);
  if (info) writer.Add(info->first, info->second);
  if (metadata)
    writer.AddStream(metadata->first, "/Type /Metadata /Subtype /XML", metadata->second);
  if (outline) outline->Write(writer);
  links.Write(file, writer);
  writer.Finish(WithFirstEntry(trailer, "/Prev", QByteArray::number(file.XrefOffset())));
  return true;
}

}  // namespace zarvel
