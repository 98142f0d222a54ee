#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

class QPDF;

namespace zarvel {

// Marks every embedded font of `pdf` as a subset: its names (the font's BaseFont, a composite
// font's descendant BaseFont and the descriptor's FontName) get a tag of six capital letters and
// "+" in front, as readers expect of fonts that hold only the glyphs the file uses. The tag is a
// digest of the embedded font program, so the same subset always gets the same tag and two
// different subsets of one font get different ones; a tag the writer gave some of the names is
// replaced. Fonts that are not embedded stay as they are. Returns the dictionaries it changed.
std::vector<QPDFObjectHandle> TagEmbeddedFontSubsets(QPDF& pdf);

}  // namespace zarvel
