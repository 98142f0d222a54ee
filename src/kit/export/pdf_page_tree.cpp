#include "kit/export/pdf_page_tree.h"

#include "kit/export/pdf_object_file.h"

#include <qpdf/QPDFObjectHandle.hh>

namespace zarvel {

namespace {

constexpr int kDeepestNode = 32;

// The height of the media box of `node`, or `inherited` when the node has none.
double BoxHeight(PdfObjectFile& file, QPDFObjectHandle node, double inherited) {
  QPDFObjectHandle box = node.getKey("/MediaBox");
  if (box.isIndirect()) box = file.Object(box.getObjGen());
  if (!box.isArray() || box.getArrayNItems() != 4) return inherited;
  QPDFObjectHandle top = box.getArrayItem(3);
  return top.isNumber() ? top.getNumericValue() : inherited;
}

bool AddPages(PdfObjectFile& file, QPDFObjGen id, double inherited, int depth,
              std::vector<PdfPage>& pages) {
  if (depth > kDeepestNode) return false;
  QPDFObjectHandle node = file.Object(id);
  if (!node.isDictionary()) return false;
  QPDFObjectHandle type = node.getKey("/Type");
  const double height = BoxHeight(file, node, inherited);
  if (type.isName() && type.getName() == "/Page") {
    pages.push_back({id, height});
    return true;
  }
  if (!type.isName() || type.getName() != "/Pages") return false;
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (kids.isIndirect()) kids = file.Object(kids.getObjGen());
  if (!kids.isArray()) return false;
  for (QPDFObjectHandle kid : kids.getArrayAsVector())
    if (!kid.isIndirect() || !AddPages(file, kid.getObjGen(), height, depth + 1, pages))
      return false;
  return true;
}

}  // namespace

std::optional<std::vector<PdfPage>> ReadPageTree(PdfObjectFile& file, QPDFObjGen catalog) {
  QPDFObjectHandle dictionary = file.Object(catalog);
  if (!dictionary.isDictionary()) return std::nullopt;
  QPDFObjectHandle root = dictionary.getKey("/Pages");
  std::vector<PdfPage> pages;
  if (!root.isIndirect() || !AddPages(file, root.getObjGen(), 842, 0, pages)) return std::nullopt;
  return pages;
}

}  // namespace zarvel
