/*
 * Finds text in prepared pages and steps from one hit to the next. FindOnPage gathers the hits of
 * one page in document order; FindNext calls it page by page around the report and stops at the
 * first hit on the wanted side of the previous one. Nothing is remembered between calls: the
 * caller passes the last match back as `from`.
 */
#include "kit/ui/preview/text_search.h"

#include "base/exception.h"
#include "fp3/export_walk.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"

#include <tuple>

namespace zarvel {

namespace {

constexpr double kPixelsPerMillimetre = 3.77953;

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The ends of the text count as word boundaries. "cat" in "cat_1" is refused because "_" follows
// it.
bool WholeWordAt(const QString& text, qsizetype at, qsizetype length) {
  if (at > 0 && IsWordChar(text[at - 1])) return false;
  const qsizetype end = at + length;
  return end >= text.size() || !IsWordChar(text[end]);
}

// Walks the text objects of a page in drawing order with their absolute rectangles.
template <class F>
void ForEachMemo(const TfrxComponent& parent, double left, double top, F&& f) {
  // Child positions are relative to their parent, so the sums are handed down. A parent comes
  // before its children, which fixes the ordinals FindOnPage gives out.
  for (TfrxComponent* child : parent.Objects()) {
    const double x = left + child->Left();
    const double y = top + child->Top();
    if (child->InheritsFrom(TfrxCustomMemoView::StaticClass()))
      f(static_cast<TfrxCustomMemoView&>(*child), QRectF(x, y, child->Width(), child->Height()));
    ForEachMemo(*child, x, y, f);
  }
}

}  // namespace

bool TextMatch::Before(const TextMatch& other) const {
  return std::tie(Page, View, Position) < std::tie(other.Page, other.View, other.Position);
}

std::vector<TextMatch> FindOnPage(TfrxPreviewPages& pages, int index, const TextQuery& query) {
  std::vector<TextMatch> matches;
  if (query.Text.isEmpty() || index < 0 || index >= pages.Count()) return matches;
  TfrxReportPage* page = nullptr;
  try {
    page = pages.GetPage(index);
  } catch (const Exception&) {
    return matches;  // a page that cannot be rebuilt shows no text either
  }
  if (!page) return matches;
  // With mirrored margins, odd 0-based indexes (the second page, the fourth) have the right margin
  // on their left. A margin of 10 mm becomes about 37.8 pixels.
  const bool mirrored = OrdProp(*page, "MirrorMargins", 0) != 0 && index % 2 == 1;
  const double left = (mirrored ? page->RightMargin() : page->LeftMargin()) * kPixelsPerMillimetre;
  const double top = page->TopMargin() * kPixelsPerMillimetre;
  const Qt::CaseSensitivity cs = query.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int total = pages.Count();
  int ordinal = 0;
  ForEachMemo(*page, left, top, [&](TfrxCustomMemoView& memo, const QRectF& rect) {
    const QString text = ExpandPageMacros(memo.Text(), total);
    // Positions refer to the text after macro expansion. Moving on by one character also finds
    // overlapping hits: "aa" in "aaa" matches at 0 and 1.
    for (qsizetype at = text.indexOf(query.Text, 0, cs); at >= 0;
         at = text.indexOf(query.Text, at + 1, cs)) {
      if (query.WholeWords && !WholeWordAt(text, at, query.Text.size())) continue;
      matches.push_back({index, ordinal, int(at), int(query.Text.size()), memo.Name(), rect});
    }
    ++ordinal;
  });
  return matches;
}

std::optional<TextMatch> FindNext(TfrxPreviewPages& pages, const TextQuery& query,
                                  const std::optional<TextMatch>& from, int startPage,
                                  bool backwards, const std::function<bool(int)>& keepGoing) {
  const int count = pages.Count();
  if (query.Text.isEmpty() || count == 0) return std::nullopt;
  const int first = from ? from->Page : std::clamp(startPage, 0, count - 1);
  // Without a previous match every match of the first page counts; with one, only those past it.
  auto counts = [&](const TextMatch& m) {
    if (!from) return true;
    return backwards ? m.Before(*from) : from->Before(m);
  };
  // The first page is searched again at the end for the matches on the other side of `from`.
  for (int step = 0; step <= count; ++step) {
    const int offset = backwards ? -step : step;
    // Adding count lifts a negative remainder back into range: one step backwards from page 0 of 3
    // gives (-1 + 3) % 3 = 2.
    const int index = ((first + offset) % count + count) % count;
    const bool again = step == count;
    if (again && !from) break;
    std::vector<TextMatch> matches = FindOnPage(pages, index, query);
    if (backwards) std::reverse(matches.begin(), matches.end());
    for (const TextMatch& match : matches) {
      if (step == 0 && !counts(match)) continue;
      // The second visit takes just what the first one skipped, `from` included, so a lone
      // occurrence is found again.
      if (again && counts(match)) continue;
      return match;
    }
    if (keepGoing && !keepGoing(step + 1)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zarvel
