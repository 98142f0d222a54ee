#pragma once

#include <qpdf/QPDFObjGen.hh>

#include <string>
#include <vector>

namespace zarvel {

class PdfObjectFile;

// A new value for the name under `Key` of the indirect dictionary `Object`; `Name` has its slash.
struct PdfNameChange {
  QPDFObjGen Object;
  std::string Key;
  std::string Name;
};

// The changes that mark every embedded font of `file` as a subset: its names (the font's
// BaseFont, a composite font's descendant BaseFont and the descriptor's FontName) get a tag of six
// capital letters and "+" in front, as readers expect of fonts that hold only the glyphs the file
// uses. The tag is a digest of the embedded font program, so the same subset always gets the same
// tag and two different subsets of one font get different ones; a tag the writer gave some of the
// names is replaced. Fonts that are not embedded, and fonts whose parts are not indirect objects,
// stay as they are. Fonts are found by a look at each object's first bytes, so that only fonts are
// read: the memory taken does not grow with the pages of the file.
std::vector<PdfNameChange> FindSubsetTags(PdfObjectFile& file);

}  // namespace zarvel
