#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

class QPDF;
class QString;

namespace zarvel {

// Marks every embedded font of `pdf` as a subset: its names (the font's BaseFont, a composite
// font's descendant BaseFont and the descriptor's FontName) get a tag of six capital letters and
// "+" in front, as readers expect of fonts that hold only the glyphs the file uses. The tag is a
// digest of the embedded font program, so the same subset always gets the same tag and two
// different subsets of one font get different ones; a tag the writer gave some of the names is
// replaced. Fonts that are not embedded stay as they are. Returns the dictionaries it changed.
// `fileName` is the file `pdf` was read from: fonts are found by a look at each object's first
// bytes there, so that only fonts are read into `pdf` (it keeps every object it reads, which for
// every page of a long report would take memory in proportion to the pages).
std::vector<QPDFObjectHandle> TagEmbeddedFontSubsets(QPDF& pdf, const QString& fileName);

}  // namespace zarvel
