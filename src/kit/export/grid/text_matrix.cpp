#include "kit/export/grid/text_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zarvel::grid {

namespace {

constexpr double kEdgeTolerance = 2;
// The largest page the matrix holds: 4,096 columns, and as many lines as keep it within 2^25
// character cells (8,192 lines at full width, hundreds of thousands for a page of usual width
// that grows downwards), far beyond any paper at any scale, and small enough that a damaged file
// placing an object billions of pixels away cannot exhaust memory. What lies past it is cut off.
constexpr int kMaxColumns = 4096;
constexpr int kMaxCells = 1 << 25;

// Character cells of `pixels` at `cell` pixels each, rounded, within 0..limit (also for values
// that are not finite).
int Cells(double pixels, double cell, int limit) {
  const double cells = pixels / cell;
  if (!(cells > 0)) return 0;
  return cells >= limit ? limit : static_cast<int>(std::lround(cells));
}

// Line-drawing directions of one character cell.
enum : unsigned char { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

QChar BoxChar(unsigned char m, bool ascii) {
  // The mask must not be 0. A single direction is the end of a line and is drawn as a full stroke.
  const bool h = m & (kLeft | kRight), v = m & (kUp | kDown);
  if (ascii) return h && v ? QLatin1Char('+') : h ? QLatin1Char('-') : QLatin1Char('|');
  switch (m) {
    case kLeft | kRight:
    case kLeft:
    case kRight: return QChar(0x2500);
    case kUp | kDown:
    case kUp:
    case kDown: return QChar(0x2502);
    case kDown | kRight: return QChar(0x250C);
    case kDown | kLeft: return QChar(0x2510);
    case kUp | kRight: return QChar(0x2514);
    case kUp | kLeft: return QChar(0x2518);
    case kUp | kDown | kRight: return QChar(0x251C);
    case kUp | kDown | kLeft: return QChar(0x2524);
    case kLeft | kRight | kDown: return QChar(0x252C);
    case kLeft | kRight | kUp: return QChar(0x2534);
    default: return QChar(0x253C);
  }
}

std::vector<double> Clustered(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::vector<double> out;
  // Distance is measured from the first value of a cluster, not from the previous value, so
  // clusters cannot creep: 10, 11.5 and 13 give 10 and 13.
  for (double x : v)
    if (out.empty() || x - out.back() > kEdgeTolerance) out.push_back(x);
  return out;
}

// Needs at least one edge. A tie goes to the lower edge: between 10 and 13, the value 11.5 picks
// 10.
int Nearest(const std::vector<double>& edges, double y) {
  auto it = std::lower_bound(edges.begin(), edges.end(), y);
  if (it == edges.end()) return static_cast<int>(edges.size()) - 1;
  int i = static_cast<int>(it - edges.begin());
  return i > 0 && y - edges[i - 1] <= edges[i] - y ? i - 1 : i;
}

// The object's text cut into lines of at most `width` characters; words move to the next line
// when the style wraps, otherwise lines are cut.
QStringList WrapText(const QString& text, int width, bool wrap) {
  QStringList out;
  if (width < 1) return out;
  // Most texts are one line that fits: no splitting for them.
  if ((!wrap || text.size() <= width) && !text.contains(QLatin1Char('\n'))) {
    out << text.left(width);
    return out;
  }
  for (const QString& para : text.split(QLatin1Char('\n'))) {
    if (!wrap || para.size() <= width) {
      out << para.left(width);
      continue;
    }
    QString line;
    for (const QString& word : para.split(QLatin1Char(' '))) {
      QString w = word;
      while (w.size() > width) {  // a word longer than the box is cut into pieces
        if (!line.isEmpty()) out << line;
        out << w.left(width);
        w = w.mid(width);
        line.clear();
      }
      if (line.isEmpty())
        line = w;
      else if (line.size() + 1 + w.size() <= width)
        line += QLatin1Char(' ') + w;
      else {
        out << line;
        line = w;
      }
    }
    out << line;
  }
  return out;
}

bool HasHorizontal(const CellStyle& s, bool top) {
  return (top ? s.top : s.bottom).style != LineStyle::None;
}

}  // namespace

QStringList RenderTextMatrix(std::span<const GridObject> objects, const MatrixOptions& options) {
  const double cw = options.charWidth > 0 ? options.charWidth : 8;
  const double lh = options.lineHeight > 0 ? options.lineHeight : 16;
  std::vector<const GridObject*> shown;
  std::vector<double> ys;
  for (const GridObject& o : objects) {
    if (o.rect.height() <= 0 || o.rect.width() <= 0) continue;
    shown.push_back(&o);
    ys.push_back(o.rect.top());
    ys.push_back(o.rect.bottom());
  }
  if (shown.empty()) return {};
  const std::vector<double> edges = Clustered(std::move(ys));
  const int edgeCount = static_cast<int>(edges.size());
  auto colOf = [&](double x) { return Cells(x, cw, kMaxColumns - 1); };

  // Per edge: whether a frame line lies on it; per interval after it: lines its own objects need.
  std::vector<bool> framed(edgeCount, false);
  std::vector<int> needed(edgeCount, 0);
  struct Placed {
    const GridObject* o;
    int top, bottom, left, right;
    QStringList lines;  // the text wrapped to the box, found once for its height and its drawing
  };
  std::vector<Placed> placed;
  for (const GridObject* o : shown) {
    Placed p{o,
             Nearest(edges, o->rect.top()),
             Nearest(edges, o->rect.bottom()),
             colOf(o->rect.left()),
             colOf(o->rect.right()),
             {}};
    if (p.bottom <= p.top) p.bottom = std::min(p.top + 1, edgeCount - 1);
    if (p.right <= p.left) p.right = std::min(p.left + 1, kMaxColumns - 1);
    if (options.frames) {
      if (HasHorizontal(o->style, true)) framed[p.top] = true;
      if (HasHorizontal(o->style, false)) framed[p.bottom] = true;
    }
    const int inner = p.right - p.left - (options.frames ? 1 : 0);
    p.lines = WrapText(o->text, inner, o->style.wrap);
    const int lines = o->text.isEmpty() ? 0 : static_cast<int>(p.lines.size());
    if (p.bottom == p.top + 1)
      needed[p.top] = std::max(needed[p.top], lines);
    else
      needed[p.top] = std::max(needed[p.top], lines > 0 ? 1 : 0);
    placed.push_back(std::move(p));
  }

  int width = 1;
  for (const Placed& p : placed) width = std::max(width, p.right + 1);
  const int maxLines = kMaxCells / width;

  // Lines of each edge (its frame line when it has one) and where each interval's text starts.
  std::vector<int> edgeLine(edgeCount), textLine(edgeCount);
  int cur = 0;
  for (int k = 0; k < edgeCount; ++k) {
    edgeLine[k] = cur;
    if (framed[k] && cur < maxLines - 1) ++cur;
    textLine[k] = cur;
    if (k + 1 < edgeCount) {
      const int fit = Cells(edges[k + 1] - edges[k], lh, maxLines) - (framed[k] ? 1 : 0);
      cur = std::min(cur + std::max({fit, needed[k], 0}), maxLines - 1);
    }
  }
  const int totalLines = cur + 1;

  std::vector<QString> text(totalLines, QString(width, QLatin1Char(' ')));
  // Line-drawing directions by line and column; only frames need them.
  std::vector<unsigned char> masks(options.frames ? std::size_t(totalLines) * width : 0, 0);
  auto mask = [&](int line, int col) -> unsigned char& {
    return masks[std::size_t(line) * width + col];
  };
  auto hline = [&](int line, int c0, int c1) {
    for (int c = c0; c <= c1; ++c) mask(line, c) |= (c > c0 ? kLeft : 0) | (c < c1 ? kRight : 0);
  };
  auto vline = [&](int col, int l0, int l1) {
    for (int l = l0; l <= l1; ++l) mask(l, col) |= (l > l0 ? kUp : 0) | (l < l1 ? kDown : 0);
  };
  for (const Placed& p : placed) {
    const CellStyle& s = p.o->style;
    if (options.frames) {
      const int l0 = edgeLine[p.top], l1 = edgeLine[p.bottom];
      if (s.top.style != LineStyle::None) hline(l0, p.left, p.right);
      if (s.bottom.style != LineStyle::None) hline(l1, p.left, p.right);
      if (s.left.style != LineStyle::None) vline(p.left, l0, l1);
      if (s.right.style != LineStyle::None) vline(p.right, l0, l1);
    }
    const int c0 = p.left + (options.frames ? 1 : 0);
    const int inner = p.right - c0;
    const int firstLine = textLine[p.top];
    const int lastLine =
        options.frames && framed[p.bottom] ? edgeLine[p.bottom] - 1 : edgeLine[p.bottom] - 1;
    const QStringList& lines = p.lines;
    const int room = std::max(1, lastLine - firstLine + 1);
    int start = firstLine;
    if (s.vAlign == VAlign::Bottom)
      start = firstLine + std::max(0, room - static_cast<int>(lines.size()));
    else if (s.vAlign == VAlign::Center)
      start = firstLine + std::max(0, room - static_cast<int>(lines.size())) / 2;
    for (int i = 0; i < lines.size() && start + i < totalLines && start + i < firstLine + room;
         ++i) {
      const QString& line = lines[i];
      int pad = 0;
      if (s.hAlign == HAlign::Right)
        pad = inner - static_cast<int>(line.size());
      else if (s.hAlign == HAlign::Center)
        pad = (inner - static_cast<int>(line.size())) / 2;
      text[start + i].replace(c0 + std::max(0, pad), line.size(), line);
    }
  }
  QStringList out;
  for (int l = 0; l < totalLines; ++l) {
    QString& line = text[l];
    if (options.frames)
      for (int c = 0; c < width; ++c)
        if (mask(l, c) && line[c] == QLatin1Char(' '))
          line[c] = BoxChar(mask(l, c), options.asciiFrames);
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1) == QLatin1Char(' ')) --end;
    line.truncate(end);
    out << line;
  }
  while (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
  return out;
}

}  // namespace zarvel::grid
