#pragma once

namespace zarvel {

class TfrxCustomMemoView;

// The height in pixels a text object needs for its current text at its current width (lines and
// gaps), measured with the layout the page drawing uses, so a stretched object shows exactly its
// text wherever the page is drawn.
double MeasureTextHeight(const TfrxCustomMemoView& memo);

// The width in pixels of the text's widest paragraph plus the gaps: an auto-width object's width.
double MeasureTextWidth(const TfrxCustomMemoView& memo);

}  // namespace zarvel
