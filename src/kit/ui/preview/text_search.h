#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zarvel {

class TfrxPreviewPages;

// What to look for in the text objects of a prepared report.
struct TextQuery {
  QString Text;
  bool CaseSensitive = false;
  // Only matches with no letter, digit or "_" right before and after them.
  bool WholeWords = false;
};

// One occurrence: the page, the text object (its position among the page's text objects in drawing
// order, its name and its rectangle in report pixels from the paper's top-left corner, margins
// included) and the characters in its text.
struct TextMatch {
  int Page = -1;
  int View = -1;
  int Position = -1;
  int Length = 0;
  QString ViewName;
  QRectF Rect;

  // Document order: page, then text object, then character.
  bool Before(const TextMatch& other) const;
};

// Every occurrence on page `index`, in document order; empty for a page that cannot be rebuilt.
std::vector<TextMatch> FindOnPage(TfrxPreviewPages& pages, int index, const TextQuery& query);

// The next occurrence after `from` (or, backwards, the one before it) in document order, going
// round the end of the report to its start (or the other way) once. Without `from` the search
// starts at the top of page `startPage` (backwards: at its bottom, so its own matches count).
// `keepGoing` is asked after each page searched with the number of pages searched so far; false
// ends the search without a result.
std::optional<TextMatch> FindNext(TfrxPreviewPages& pages, const TextQuery& query,
                                  const std::optional<TextMatch>& from, int startPage,
                                  bool backwards,
                                  const std::function<bool(int searched)>& keepGoing = {});

}  // namespace zarvel
