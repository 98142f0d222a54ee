#pragma once

// Drawing prepared pages and finding what lies under the mouse on them. The preview, printing,
// the PDF export and the picture exports all draw through DrawPage, so a page looks the same on
// screen, on paper, in a PDF and in a picture.
//
// Units: report objects are placed in pixels at 96 per inch ("report pixels"); paper sizes and
// margins are millimetres (3.77953 report pixels each). A scale of 1 draws one report pixel as one
// device pixel; a 300 dpi picture uses a scale of 300 / 96.
//
// Text is laid out once in resolution-independent units and then painted at the target scale, so
// line breaks are the same at every zoom, on paper, in a PDF and in a picture; MemoTextHeight
// measures with the very same layout.
//
// Everything here runs on the GUI thread (fonts need a QGuiApplication).

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>

class QPainter;

namespace zarvel {

class TfrxComponent;
class TfrxCustomMemoView;
class TfrxPreviewPages;
class TfrxReportPage;
class TfrxView;

// How DrawPage draws one page.
struct DrawPageOptions {
  // Report pixels to device pixels; 1 = 96 dots per inch.
  double ScaleX = 1;
  double ScaleY = 1;
  // Device position of the paper's top-left corner.
  double OffsetX = 0;
  double OffsetY = 0;
  // A printer: views that are not printable are left out, the page's own frame and background
  // follow its printable flags, and nothing is clipped to the paper (the printer's page is it).
  bool Printer = false;
  // A vector device (PDF, SVG): every view is drawn whatever the painter's visible region.
  bool Vector = false;
  // What text objects show for the page total and the copy number; TotalPages 0 takes the store's
  // page count (DrawPage) or 1 (DrawPageObject).
  int TotalPages = 0;
  int CopyNo = 1;
  // The print scale text objects are told about (printing scaled to another paper size).
  double PrintScale = 1;
};

// Draws page `index` (0-based) of the store onto `painter`: background and frame of the page, then
// every view of every level in order, each at its absolute position × scale + offset, the
// printable-area offset (the left margin, or the right one on odd indexes of a page with mirrored
// margins, and the top margin) added. Views whose rectangle, widened by 20 device pixels on each
// side, misses the painter's visible region (its clip, else the device) are skipped unless the
// options name a vector device. Not on a printer the drawing is clipped to the paper. The painter's
// state is the same after the call. Nothing is drawn for an index out of range; a page that cannot
// be rebuilt raises the store's Exception.
void DrawPage(TfrxPreviewPages& pages, int index, QPainter& painter,
              const DrawPageOptions& options);

// Draws a page object that is already built (from the store or made by hand); `index` decides the
// mirrored margins.
void DrawPageObject(TfrxReportPage& page, int index, QPainter& painter,
                    const DrawPageOptions& options);

// Draws one view with its top-left corner at `origin` (device pixels; the view's own Left and Top
// are not added) at the given scale. Non-views draw nothing. Used by DrawPageObject for every
// view and by exports that place single objects.
void DrawView(TfrxView& view, QPainter& painter, QPointF origin, double scaleX, double scaleY,
              const DrawPageOptions& options);

// --- measuring text objects (the engine's stretching) ---

// The height in report pixels a text object needs to show all its text at its current width: its
// laid-out lines (each the font's height plus LineSpacing) plus GapY above and below. Uses exactly
// the layout DrawView paints, so the result is the same whatever device the page is later drawn
// on. Rotation is not taken into account. An empty text measures as the gaps alone.
double MemoTextHeight(const TfrxCustomMemoView& memo);

// The width in report pixels the text needs on one line per paragraph (no wrapping), plus GapX on
// both sides: what an auto-width text object becomes.
double MemoTextWidth(const TfrxCustomMemoView& memo);

// How many leading characters of the text fit in `height` report pixels (gaps included) at the
// memo's width: whole lines only; a text that fits entirely gives its length. The engine splits a
// text object that runs over a page after these characters.
int MemoFittingLength(const TfrxCustomMemoView& memo, double height);

// --- hit testing ---

// Cursor values as templates store them (the view's Cursor property).
inline constexpr std::int32_t crDefault = 0;
inline constexpr std::int32_t crHandPoint = -21;

// What ObjectOver asks of the preview that shows the page. Every operation has a harmless
// default, so a preview implements only what it shows.
class PreviewHooks {
public:
  virtual ~PreviewHooks() = default;

  // Status line: the main text (a URL under the mouse) and the hint text.
  virtual void SetStatusText(const QString& text) { (void)text; }
  virtual void SetHintStatusText(const QString& text) { (void)text; }
  // Whether the preview shows the report's hints; the short hint and its display.
  virtual bool UsesReportHints() const { return true; }
  virtual void SetHint(const QString& text) { (void)text; }
  virtual void SetShowHint(bool show) { (void)show; }

  // Following links: page (1-based); an anchor's page (1-based) and its top in report pixels.
  virtual void GoToPage(int pageNo) { (void)pageNo; }
  virtual void GoToPosition(int pageNo, double top) {
    (void)top;
    GoToPage(pageNo);
  }
  // Anything that is no page or anchor link; the default hands it to the desktop.
  virtual void OpenExternal(const QString& url);

  // The report's events: the mouse moved over a view; a click on a view. A click handler that
  // changed the view sets `modified`, and the page is then stored whole and Repaint called.
  virtual void MouseOverObject(TfrxView& view) { (void)view; }
  virtual void PreviewClick(TfrxView& view, int button, int shift, bool doubleClick,
                            bool& modified) {
    (void)view, (void)button, (void)shift, (void)doubleClick, (void)modified;
  }
  virtual void Repaint() {}

  // Drill-down: the drill names of the group headers toggled away from their template's
  // ExpandDrillDown, which a click toggles; then the report is prepared again with them.
  virtual QStringList* DrillState() { return nullptr; }
  virtual void PrepareAgain() {}

  // The engine is preparing the report: the mouse is ignored.
  virtual bool EngineRunning() const { return false; }
};

// Mouse buttons as ObjectOver takes them.
inline constexpr int mbLeft = 0;
inline constexpr int mbRight = 1;
inline constexpr int mbMiddle = 2;

// The mouse over page `index` shown at `scale` with the paper's top-left corner at (offsetX,
// offsetY): finds the topmost view under (x, y) (device pixels), sets status texts and hints,
// follows its URL on a click ("@N" page N, "#text" the last anchor named text ignoring case,
// anything else OpenExternal), fires the preview events and toggles drill-down group headers.
// Returns the cursor to show (crDefault when nothing asks for another). An "@" link whose rest is
// no page number does nothing. Does nothing for an index out of range, while the engine runs, or
// when the page cannot be rebuilt.
std::int32_t ObjectOver(TfrxPreviewPages& pages, int index, int x, int y, int button, int shift,
                        double scale, double offsetX, double offsetY, bool click, bool doubleClick,
                        PreviewHooks& hooks);

// --- fonts ---

// Points fontconfig at the project's font configuration (the metric-compatible fonts for the
// families templates name) unless FONTCONFIG_FILE is already set. Call at start-up before the
// first font is loaded (before QGuiApplication is made). Returns the file used, or empty when none
// was found or the environment already named one.
QString UseProjectFontConfig(const char* argv0);

}  // namespace zarvel
