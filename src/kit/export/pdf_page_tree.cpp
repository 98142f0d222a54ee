#include "kit/export/pdf_page_tree.h"

#include "kit/export/pdf_dictionary_text.h"
#include "kit/export/pdf_object_file.h"
#include "kit/export/pdf_object_text.h"

namespace zarvel {

namespace {

constexpr int kDeepestNode = 32;

// The value under `key` of `dictionary`, the text of the object it refers to where it is a
// reference; nothing when the key is missing.
std::optional<QByteArray> Resolved(PdfObjectFile& file, const QByteArray& dictionary,
                                   QByteArrayView key) {
  std::optional<QByteArray> value = TopLevelValue(dictionary, key);
  if (!value) return std::nullopt;
  if (const std::optional<QPDFObjGen> id = PdfReferenceValue(*value)) return file.Text(*id);
  return value;
}

// The height of the media box of `node`, or `inherited` when the node has none.
double BoxHeight(PdfObjectFile& file, const QByteArray& node, double inherited) {
  const std::optional<QByteArray> box = Resolved(file, node, "/MediaBox");
  const std::optional<std::vector<double>> edges = box ? PdfNumberArray(*box) : std::nullopt;
  return edges && edges->size() == 4 ? (*edges)[3] : inherited;
}

// Adds the pages under the node `id`. The nodes are read as text: parsed objects would stay in
// the reader's context with every reference they hold.
bool AddPages(PdfObjectFile& file, QPDFObjGen id, double inherited, int depth,
              std::vector<PdfPage>& pages) {
  if (depth > kDeepestNode) return false;
  const QByteArray node = file.Text(id).trimmed();
  if (!node.startsWith("<<")) return false;
  const QByteArray type = TopLevelValue(node, "/Type").value_or(QByteArray());
  const double height = BoxHeight(file, node, inherited);
  if (type == "/Page") {
    pages.push_back({id, height});
    return true;
  }
  const std::optional<QByteArray> kids = Resolved(file, node, "/Kids");
  const std::optional<std::vector<QPDFObjGen>> references =
      kids ? PdfReferenceArray(*kids) : std::nullopt;
  if (type != "/Pages" || !references) return false;
  for (const QPDFObjGen kid : *references)
    if (!AddPages(file, kid, height, depth + 1, pages)) return false;
  return true;
}

}  // namespace

std::optional<std::vector<PdfPage>> ReadPageTree(PdfObjectFile& file, QPDFObjGen catalog) {
  const std::optional<QPDFObjGen> root =
      PdfReferenceValue(TopLevelValue(file.Text(catalog), "/Pages").value_or(QByteArray()));
  std::vector<PdfPage> pages;
  if (!root || !AddPages(file, *root, 842, 0, pages)) return std::nullopt;
  return pages;
}

}  // namespace zarvel
