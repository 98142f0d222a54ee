// Keeping bands together: what was shown since a keep mark moves to the next column or page when
// a band of it does not fit, with the outline items and anchors made for it.

#include "kit/engine/engine_core.h"

#include "fp3/outline.h"
#include "fp3/preview_pages.h"
#include "fr3/io/text_convert.h"
#include "xml/xml_item.h"

#include <cmath>

namespace zarvel {

namespace {

constexpr double kEpsilon = 0.01;

double TopOf(const TfrxXMLItem& item) { return item.GetProp(QStringLiteral("top")).toDouble(); }

// Moves an outline item and everything below it down by `delta` on the same page.
void MoveOutlineTops(TfrxXMLItem& item, double delta) {
  item.SetProp(QStringLiteral("top"), QString::number(std::lround(TopOf(item) + delta)));
  for (int i = 0; i < item.Count(); ++i) MoveOutlineTops(*item.GetItems(i), delta);
}

}  // namespace

void ReportEngine::PushKeep() {
  TfrxOutline& outline = FPages.Outline();
  FKeeps.push_back({FPages.GetCurPosition(), FCurY, FPageCount, FColumn, outline.CurItem(),
                    outline.GetCurPosition(), FPages.GetAnchorCurPosition()});
}

void ReportEngine::PopKeep() {
  if (!FKeeps.empty()) FKeeps.pop_back();
}

void ReportEngine::ShiftKeptOutline(const KeepMark& mark, double delta, bool nextPage) {
  TfrxXMLItem* parent = mark.OutlineParent;
  if (!parent) return;
  const int first = mark.OutlineLast ? parent->IndexOf(mark.OutlineLast) + 1 : 0;
  if (mark.OutlineLast && first <= 0) return;
  TfrxOutline& outline = FPages.Outline();
  for (int i = first; i < parent->Count(); ++i) {
    TfrxXMLItem* item = parent->GetItems(i);
    if (!nextPage) {
      MoveOutlineTops(*item, delta);
      continue;
    }
    const int newTop = static_cast<int>(std::lround(TopOf(*item) + delta));
    if (i > 0) {
      outline.ShiftItems(parent->GetItems(i - 1), newTop);
      continue;
    }
    // The first child moves through the outline's current item: go up to the mark's item for
    // it and back down to where the outline was.
    std::vector<int> path;
    TfrxXMLItem* walk = outline.CurItem();
    while (walk && walk != parent) {
      TfrxXMLItem* up = walk->Parent();
      if (up) path.push_back(up->IndexOf(walk));
      walk = up;
    }
    if (!walk) continue;
    for (std::size_t up = 0; up < path.size(); ++up) outline.LevelUp();
    outline.ShiftItems(nullptr, newTop);
    for (auto index = path.rbegin(); index != path.rend(); ++index) outline.LevelDown(*index);
  }
}

void ReportEngine::ShiftKeptAnchors(const KeepMark& mark, double delta, bool nextPage) {
  TfrxXMLItem* anchors = FPages.FindSection(QStringLiteral("anchors"));
  const int first = mark.Anchor + 1;
  if (!anchors || first < 0 || first >= anchors->Count()) return;
  if (nextPage) {
    FPages.ShiftAnchors(mark.Anchor,
                        static_cast<int>(std::lround(TopOf(*anchors->GetItems(first)) + delta)));
    return;
  }
  for (int i = first; i < anchors->Count(); ++i) {
    TfrxXMLItem* anchor = anchors->GetItems(i);
    anchor->SetProp(QStringLiteral("top"), QString::number(std::lround(TopOf(*anchor) + delta)));
  }
}

bool ReportEngine::MoveKeptToNewPage() {
  // The outermost mark of this page and column that has something above it.
  KeepMark* mark = nullptr;
  for (KeepMark& m : FKeeps)
    if (m.Page == FPageCount && m.Column == FColumn && m.Y > FColumnTop + kEpsilon &&
        FPages.GetCurPosition() > m.Position) {
      mark = &m;
      break;
    }
  if (!mark) return false;
  const KeepMark moved = *mark;
  const int oldPage = FPageCount;
  const int oldColumn = FColumn;
  const double oldLeft = ColumnLeft();
  const double movedHeight = FCurY - moved.Y;
  FPages.CutObjects(moved.Position);
  double firstLeft = oldLeft;
  if (TfrxXMLItem* cut = FPages.FindSection(QStringLiteral("cutted")); cut && cut->Count() > 0) {
    const QString left = cut->GetItems(0)->GetProp(QStringLiteral("l"));
    if (!left.isEmpty()) firstLeft = StrToFloatAnySeparator(left);
  }
  NewColumnOrPage();
  const int newPosition = FPages.GetCurPosition();
  const double newTop = FCurY;
  FPages.PasteObjects(firstLeft - oldLeft + ColumnLeft(), newTop);
  const bool nextPage = FPageCount != oldPage;
  ShiftKeptOutline(moved, newTop - moved.Y, nextPage);
  ShiftKeptAnchors(moved, newTop - moved.Y, nextPage);
  for (KeepMark& m : FKeeps) {
    if (m.Page != oldPage || m.Column != oldColumn || m.Position < moved.Position) continue;
    m.Position = newPosition + (m.Position - moved.Position);
    m.Y = newTop + (m.Y - moved.Y);
    m.Page = FPageCount;
    m.Column = FColumn;
  }
  FCurY = newTop + movedHeight;
  return true;
}

}  // namespace zarvel
