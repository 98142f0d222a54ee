// Bands that may split (AllowSplit): a band taller than the space left is shown in parts, one per
// page or column.

#include "kit/engine/engine_core.h"
#include "kit/engine/text_measure.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/views.h"

#include <algorithm>

namespace zarvel {

namespace {

constexpr double kEpsilon = 0.01;

// The text after a cut: the line break that ended the last shown line is not repeated.
QString TextAfterCut(const QString& text, qsizetype cut) {
  if (text.mid(cut, 2) == QLatin1String("\r\n")) return text.mid(cut + 2);
  if (cut < text.size() && (text[cut] == u'\n' || text[cut] == u'\r')) return text.mid(cut + 1);
  return text.mid(cut);
}

}  // namespace

bool ReportEngine::ShowSplit(BandInfo& info, std::vector<SavedView>& saved, double height) {
  // What is left of each object, in the band's coordinates; objects of an earlier part are done.
  struct Piece {
    TfrxView* View = nullptr;
    TfrxCustomMemoView* Memo = nullptr;
    double Top = 0;
    double Height = 0;
    QString Text;
    bool Done = false;
  };
  std::vector<Piece> pieces;
  for (SavedView& state : saved) {
    TfrxView& view = *state.View;
    Piece piece;
    piece.View = &view;
    piece.Top = view.Top();
    piece.Height = view.Height();
    piece.Done = !view.Visible();
    if (state.HasText) {
      piece.Memo = static_cast<TfrxCustomMemoView*>(&view);
      piece.Text = piece.Memo->Text();
    }
    pieces.push_back(std::move(piece));
  }

  TfrxBand& object = *info.Band;
  const double oldLeft = object.Left(), oldTop = object.Top(), oldHeight = object.Height();
  double start = 0;  // where the current part begins, in the band
  bool first = true;
  bool outline = false;
  while (!FStopped) {
    const bool fresh = !first || FCurY <= FColumnTop + kEpsilon;
    const double room = FreeSpace();
    // A part shorter than a pixel holds nothing: the rest goes on one part, over the edge.
    const bool last = height - start <= room + kEpsilon || (fresh && room < 1);
    const double end = last ? height : start + room;
    for (Piece& piece : pieces) {
      TfrxView& view = *piece.View;
      view.SetVisible(false);
      if (piece.Done || piece.Top >= end - kEpsilon) continue;
      const double bottom = piece.Top + piece.Height;
      if (last || bottom <= end + kEpsilon) {
        view.SetVisible(true);
        view.SetTop(piece.Top - start);
        view.SetHeight(piece.Height);
        if (piece.Memo) piece.Memo->SetText(piece.Text);
        piece.Done = true;
        continue;
      }
      // Over the edge: a text shows its lines that fit and goes on in the next part; anything
      // else moves whole to the next part, unless it already stands at the top of a part.
      qsizetype fits = 0;
      if (piece.Memo) {
        piece.Memo->SetText(piece.Text);
        piece.Memo->SetHeight(end - piece.Top);
        fits = MeasureFittingLength(*piece.Memo, end - piece.Top);
      }
      if (fits > 0 && fits < piece.Text.size()) {
        view.SetVisible(true);
        view.SetTop(piece.Top - start);
        QString shown = piece.Text.left(fits);
        while (shown.endsWith(u'\n') || shown.endsWith(u'\r')) shown.chop(1);
        piece.Memo->SetText(shown);
        piece.Text = TextAfterCut(piece.Text, fits);
        piece.Memo->SetHeight(end - piece.Top);
        // The rest keeps the object's bottom, or more when its lines need it.
        piece.Memo->SetText(piece.Text);
        const double rest = MeasureTextHeight(*piece.Memo);
        piece.Memo->SetText(shown);
        piece.Top = end;
        piece.Height = std::max(bottom - end, rest);
      } else if (fresh && piece.Top <= start + kEpsilon) {
        view.SetVisible(true);
        view.SetTop(piece.Top - start);
        view.SetHeight(piece.Height);
        if (piece.Memo) piece.Memo->SetText(piece.Text);
        piece.Done = true;
      } else {
        piece.Top = end;
      }
      height = std::max(height, piece.Top + piece.Height);
    }

    object.SetLeft(ColumnLeft() + oldLeft);
    object.SetTop(FCurY);
    object.SetHeight(end - start);
    if (first) outline = AddOutline(info, FCurY);
    FPages.AddObject(&object);
    object.SetLeft(oldLeft);
    object.SetTop(oldTop);
    object.SetHeight(oldHeight);
    FCurY += end - start;
    first = false;
    if (last || !Step()) break;
    NewColumnOrPage();
    start = end;
  }
  return outline;
}

}  // namespace zarvel
