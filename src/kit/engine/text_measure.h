#pragma once

namespace zarvel {

class TfrxCustomMemoView;

// The height in pixels a text object needs for its current text at its current width (lines and
// gaps), measured with the layout the page drawing uses, so a stretched object shows exactly its
// text wherever the page is drawn.
double MeasureTextHeight(const TfrxCustomMemoView& memo);

// The width in pixels of the text's widest paragraph plus the gaps: an auto-width object's width.
double MeasureTextWidth(const TfrxCustomMemoView& memo);

// How many leading characters of the text fit, in whole lines, in `height` pixels at the
// object's width: where a text split over two pages is cut.
int MeasureFittingLength(const TfrxCustomMemoView& memo, double height);

}  // namespace zarvel
