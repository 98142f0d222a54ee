// Hit testing: which view lies under the mouse, the cursor and hints it asks for, and what a click
// on it does (links, the preview-click event, drill-down group headers).

#include "kit/draw/page_drawing.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "xml/xml_item.h"

#include <QDesktopServices>
#include <QUrl>

#include <cmath>
#include <vector>

namespace zarvel {

namespace {

constexpr double kPixelsPerMillimetre = 3.77953;

struct PlacedView {
  TfrxView* View;
  QRect Rect;  // device pixels
};

// Every view of the page, all levels, in drawing order, with its rectangle on the device.
void CollectViews(const TfrxComponent& parent, double left, double top, double scale, int offsetX,
                  int offsetY, std::vector<PlacedView>& out) {
  for (TfrxComponent* child : parent.Objects()) {
    const double x = left + child->Left();
    const double y = top + child->Top();
    if (child->InheritsFrom(TfrxView::StaticClass())) {
      const int rx = int(std::lround(x * scale)) + offsetX;
      const int ry = int(std::lround(y * scale)) + offsetY;
      const int rw = int(std::lround(child->Width() * scale));
      const int rh = int(std::lround(child->Height() * scale));
      out.push_back({static_cast<TfrxView*>(child), QRect(rx, ry, rw, rh)});
    }
    CollectViews(*child, x, y, scale, offsetX, offsetY, out);
  }
}

bool IsDrillDownHeader(const TfrxComponent* component) {
  return component && component->InheritsFrom(TfrxGroupHeader::StaticClass()) &&
         OrdProp(*component, "DrillDown", 0) != 0;
}

// Inclusive of the right and bottom edges, as the mouse counts a view's last pixel row.
bool Contains(const QRect& rect, int x, int y) {
  return x >= rect.left() && x <= rect.left() + rect.width() && y >= rect.top() &&
         y <= rect.top() + rect.height();
}

// Hints are "short|long"; without a bar both parts are the whole text.
QString ShortHint(const QString& hint) { return hint.section(u'|', 0, 0); }
QString LongHint(const QString& hint) {
  const int bar = int(hint.indexOf(u'|'));
  return bar < 0 ? hint : hint.mid(bar + 1);
}

void FollowUrl(TfrxPreviewPages& pages, const QString& url, PreviewHooks& hooks) {
  if (url.startsWith(u'@')) {
    bool ok = false;
    const int pageNo = url.mid(1).trimmed().toInt(&ok);
    // A page link without a number leads nowhere.
    if (ok) hooks.GoToPage(pageNo);
  } else if (url.startsWith(u'#')) {
    const QString name = url.mid(1);
    if (const TfrxXMLItem* anchor = pages.FindAnchor(name)) {
      const int page = anchor->GetProp(QStringLiteral("page")).toInt();
      const double top = anchor->GetProp(QStringLiteral("top")).toDouble();
      hooks.GoToPosition(page + 1, top);
    }
  } else {
    hooks.OpenExternal(url);
  }
}

}  // namespace

void PreviewHooks::OpenExternal(const QString& url) {
  QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

std::int32_t ObjectOver(TfrxPreviewPages& pages, int index, int x, int y, int button, int shift,
                        double scale, double offsetX, double offsetY, bool click, bool doubleClick,
                        PreviewHooks& hooks) {
  std::int32_t cursor = crDefault;
  if (index < 0 || index >= pages.Count() || hooks.EngineRunning()) return cursor;
  TfrxReportPage* page = nullptr;
  try {
    page = pages.GetPage(index);
  } catch (const Exception&) {
    // A page that cannot be rebuilt shows nothing to point at.
  }
  if (!page) return cursor;

  const bool mirrored = OrdProp(*page, "MirrorMargins", 0) != 0 && index % 2 == 1;
  offsetX += (mirrored ? page->RightMargin() : page->LeftMargin()) * kPixelsPerMillimetre * scale;
  offsetY += page->TopMargin() * kPixelsPerMillimetre * scale;
  hooks.SetStatusText(QString());
  hooks.SetHintStatusText(QString());

  std::vector<PlacedView> views;
  CollectViews(*page, 0, 0, scale, int(std::lround(offsetX)), int(std::lround(offsetY)), views);

  TfrxComponent* drillTarget = nullptr;
  TfrxView* hit = nullptr;
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    TfrxView& view = *it->View;
    const bool under = Contains(it->Rect, x, y);
    if (!under) {
      if (OrdProp(view, "ShowHint", 0) != 0 && hooks.UsesReportHints()) hooks.SetShowHint(false);
      continue;
    }
    hit = &view;
    break;
  }
  // A drill-down group header is the target when the mouse is over it (it is no view and so is
  // found by its own rectangle) or over one of its objects.
  if (hit && IsDrillDownHeader(hit->Parent())) drillTarget = hit->Parent();
  if (!drillTarget) {
    const double left = offsetX, top = offsetY;
    for (TfrxComponent* band : page->Objects()) {
      if (!IsDrillDownHeader(band)) continue;
      const QRect rect(int(std::lround(band->Left() * scale + left)),
                       int(std::lround(band->Top() * scale + top)),
                       int(std::lround(band->Width() * scale)),
                       int(std::lround(band->Height() * scale)));
      if (Contains(rect, x, y)) drillTarget = band;
    }
  }

  if (hit) {
    TfrxView& view = *hit;
    const std::int32_t own = std::int32_t(OrdProp(view, "Cursor", crDefault));
    if (own != crDefault) cursor = own;
    const QString url = StrProp(view, "URL");
    if (!url.isEmpty()) {
      hooks.SetStatusText(url);
      if (own == crDefault) cursor = crHandPoint;
    }
    const QString hint = StrProp(view, "Hint");
    if (!hint.isEmpty() && OrdProp(view, "ShowHint", 0) != 0 && hooks.UsesReportHints()) {
      hooks.SetHintStatusText(LongHint(hint));
      hooks.SetHint(ShortHint(hint));
      hooks.SetShowHint(true);
    }
    if (!click || drillTarget) {
      hooks.MouseOverObject(view);
    }
    if (click) {
      if (!url.isEmpty()) FollowUrl(pages, url, hooks);
      bool modified = false;
      hooks.PreviewClick(view, button, shift, doubleClick, modified);
      if (modified) {
        pages.ModifyPage(index, page);
        hooks.Repaint();
      }
    }
  }

  if (drillTarget) {
    cursor = crHandPoint;
    if (click && button == mbLeft) {
      if (QStringList* state = hooks.DrillState()) {
        const QString name = StrProp(*drillTarget, "DrillName");
        if (state->contains(name))
          state->removeAll(name);
        else
          state->append(name);
        hooks.PrepareAgain();
      }
    }
  }
  return cursor;
}

}  // namespace zarvel
