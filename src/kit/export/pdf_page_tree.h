#pragma once

#include <qpdf/QPDFObjGen.hh>

#include <optional>
#include <vector>

namespace zarvel {

class PdfObjectFile;

// A page of a PDF file: its object and the height of its media box in points.
struct PdfPage {
  QPDFObjGen Id;
  double Height = 842;
};

// The pages of `file` in order, found through the page tree of the catalog `catalog`, read node
// by node (only one node's dictionary at a time). Nothing when the tree cannot be followed: a
// node that is no indirect dictionary of the file, or nested deeper than any real tree is.
std::optional<std::vector<PdfPage>> ReadPageTree(PdfObjectFile& file, QPDFObjGen catalog);

}  // namespace zarvel
