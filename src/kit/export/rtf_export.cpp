// Rich text: every report page as a table laid out like the page (fonts, colours, frames, fills,
// merged cells, pictures as PNG), pages separated by page breaks, with the report's paper size and
// margins.

#include "base/exception.h"
#include "kit/export/grid_export_filter.h"

#include <QHash>
#include <QIODevice>
#include <QImage>

#include <cmath>
#include <deque>
#include <vector>

namespace zarvel {

namespace {

constexpr double kTwipsPerPixel = 15;  // 1440 per inch, 96 pixels per inch
constexpr double kTwipsPerMm = 56.6929;

int Twips(double px) { return static_cast<int>(std::lround(px * kTwipsPerPixel)); }

// Text with everything beyond ASCII as Unicode escapes (the "?" after each one is what readers
// without Unicode show), RTF's own characters escaped, line breaks as \line.
QString RtfText(const QString& text) {
  QString out;
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
      out += QLatin1Char('\\') + QString(c);
    else if (c == QLatin1Char('\n'))
      out += QLatin1String("\\line ");
    else if (c == QLatin1Char('\t'))
      out += QLatin1String("\\tab ");
    else if (u < 0x20)
      continue;
    else if (u < 0x80)
      out += c;
    else
      out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
  }
  return out;
}

// Fonts and colours in order of first use (first pass).
class RtfTables final : public grid::GridSink {
public:
  void BeginSheet(int, std::span<const double>) override {}
  // Has to register the font and each colour RtfWriter later asks for, under the same conditions,
  // because an index that was not registered silently reads as 0.
  void Row(int, double, std::span<const grid::GridCell> cells) override {
    for (const grid::GridCell& c : cells) {
      const grid::CellStyle& s = c.object->style;
      Font(s.fontName);
      Color(s.fontColor);
      if (s.fill) Color(*s.fill);
      for (const grid::BorderLine* b : {&s.left, &s.top, &s.right, &s.bottom})
        if (b->style != grid::LineStyle::None) Color(b->color);
    }
  }
  int Font(const QString& name) {
    auto it = FFonts.find(name);
    if (it != FFonts.end()) return *it;
    FFontOrder.push_back(name);
    return *FFonts.insert(name, static_cast<int>(FFonts.size()));
  }
  int Color(QRgb c) {
    c &= 0xffffff;
    auto it = FColors.find(c);
    if (it != FColors.end()) return *it;
    FColorOrder.push_back(c);
    return *FColors.insert(c, static_cast<int>(FColors.size()) + 1);  // 0 is the automatic colour
  }
  int FontIndex(const QString& name) const { return FFonts.value(name); }
  int ColorIndex(QRgb c) const { return FColors.value(c & 0xffffff); }
  QString Header() const {
    // Entries are written in the order their numbers were given, as RTF numbers colours by
    // position alone. The bare semicolon after \colortbl is entry 0, the automatic colour. A
    // document without fonts still gets \f0, which \deff0 names.
    QString x = QStringLiteral("{\\fonttbl");
    for (std::size_t i = 0; i < FFontOrder.size(); ++i)
      x += QStringLiteral("{\\f%1\\fnil\\fcharset204 %2;}").arg(i).arg(RtfText(FFontOrder[i]));
    if (FFontOrder.empty()) x += QLatin1String("{\\f0\\fnil\\fcharset204 Arial;}");
    x += QLatin1String("}\n{\\colortbl;");
    for (QRgb c : FColorOrder)
      x += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    return x + QLatin1String("}\n");
  }

private:
  QHash<QString, int> FFonts;
  QHash<QRgb, int> FColors;
  std::vector<QString> FFontOrder;
  std::vector<QRgb> FColorOrder;
};

// The second pass writes each sheet as a table, using the numbers the first pass gave. The FMerged
// vectors carry cells that span rows from one Row call to the next, so rows must arrive in order
// within a sheet.
class RtfWriter final : public grid::GridSink {
public:
  RtfWriter(QIODevice& device, const RtfTables& tables, bool pictures)
      : FDevice(device), FTables(tables), FPictures(pictures) {}

  void BeginSheet(int sheet, std::span<const double> widths) override {
    if (sheet > 0) Write(QStringLiteral("\\pard\\plain\\page\n"));
    FRight.clear();
    double x = 0;
    // The running sum is rounded, not each width, so errors do not pile up: three columns of 10.03
    // pixels end at 150, 301 and 451.
    for (double w : widths) FRight.push_back(Twips(x += w));
    FMergedUntil.assign(widths.size(), -1);
    FMergedSpan.assign(widths.size(), 1);
    FMergedStyle.assign(widths.size(), nullptr);
    FStyleCopies.clear();
  }

  // RTF wants the cell definitions of a row before its contents, so both are gathered side by
  // side. Each branch adds exactly one \cellx and one \cell; if the counts differed, contents
  // would land in the wrong cells.
  void Row(int row, double height, std::span<const grid::GridCell> cells) override {
    // A negative \trrh asks for an exact height, so long text cannot stretch the row.
    QString defs = QStringLiteral("\\trowd\\trgaph15\\trleft0\\trrh-%1").arg(Twips(height));
    QString body;
    const int columns = static_cast<int>(FRight.size());
    std::size_t next = 0;
    for (int col = 0; col < columns;) {
      // Cells must be sorted by column: one whose column has been passed would hold up those after
      // it.
      if (next < cells.size() && cells[next].col == col) {
        const grid::GridCell& c = cells[next++];
        const int last = std::min(columns, col + c.colSpan) - 1;
        defs += CellDef(c.object->style, c.rowSpan > 1 ? QStringLiteral("\\clvmgf") : QString()) +
                QStringLiteral("\\cellx%1").arg(FRight[last]);
        body += CellBody(*c.object) + QLatin1String("\\cell ");
        if (c.rowSpan > 1) {
          // A cell in row 4 spanning 3 rows sets 6 here, so rows 5 and 6 take the merge branch
          // below. Only the leftmost column of the span is marked; its width is kept in
          // FMergedSpan.
          FMergedUntil[col] = row + c.rowSpan - 1;
          FMergedSpan[col] = last - col + 1;
          FStyleCopies.push_back(c.object->style);  // cells of later rows outlive this one
          FMergedStyle[col] = &FStyleCopies.back();
        }
        col = last + 1;
      } else if (FMergedUntil[col] >= row) {
        const int last = std::min(columns, col + FMergedSpan[col]) - 1;
        // The first cell's style is repeated so that its frame and fill run down through the
        // merged rows.
        defs += CellDef(*FMergedStyle[col], QStringLiteral("\\clvmrg")) +
                QStringLiteral("\\cellx%1").arg(FRight[last]);
        body += QLatin1String("\\pard\\intbl\\cell ");
        col = last + 1;
      } else {
        // Empty columns up to the next cell or merge join one empty cell.
        int last = col;
        // From column 1 with the next cell at 4 and no merges, last stops at 3 and one cell covers
        // columns 1 to 3.
        while (last + 1 < columns && !(next < cells.size() && cells[next].col == last + 1) &&
               FMergedUntil[last + 1] < row)
          ++last;
        defs += QStringLiteral("\\cellx%1").arg(FRight[last]);
        body += QLatin1String("\\pard\\intbl\\cell ");
        col = last + 1;
      }
    }
    Write(defs + QStringLiteral("\n") + body + QStringLiteral("\\row\n"));
  }

  void Write(const QString& text) {
    const QByteArray bytes = text.toLatin1();  // all non-ASCII is escaped
    if (FDevice.write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(FDevice.errorString()));
  }

private:
  QString Border(const char* side, const grid::BorderLine& b) const {
    if (b.style == grid::LineStyle::None) return {};
    const char* kind = "\\brdrs";
    switch (b.style) {
      case grid::LineStyle::Dash: kind = "\\brdrdash"; break;
      case grid::LineStyle::Dot: kind = "\\brdrdot"; break;
      case grid::LineStyle::DashDot: kind = "\\brdrdashd"; break;
      case grid::LineStyle::DashDotDot: kind = "\\brdrdashdd"; break;
      case grid::LineStyle::Double: kind = "\\brdrdb"; break;
      default: break;
    }
    // Width is held to 1-75 twips: a hairline that rounds to 0 still gets a width, and one above 5
    // pixels is cut to 75.
    return QStringLiteral("\\clbrdr%1%2\\brdrw%3\\brdrcf%4")
        .arg(QLatin1String(side), QLatin1String(kind))
        .arg(std::clamp(Twips(b.width), 1, 75))
        .arg(FTables.ColorIndex(b.color));
  }
  QString CellDef(const grid::CellStyle& s, const QString& merge) const {
    const char* v = s.vAlign == grid::VAlign::Top      ? "\\clvertalt"
                    : s.vAlign == grid::VAlign::Bottom ? "\\clvertalb"
                                                       : "\\clvertalc";
    QString x = merge + QLatin1String(v) + Border("l", s.left) + Border("t", s.top) +
                Border("r", s.right) + Border("b", s.bottom);
    if (s.fill) x += QStringLiteral("\\clcbpat%1").arg(FTables.ColorIndex(*s.fill));
    return x;
  }
  QString CellBody(const grid::GridObject& o) const {
    const grid::CellStyle& s = o.style;
    // Indexed by the numeric value of hAlign, so the order here must follow that enumeration.
    const char* align[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
    // \plain clears the character settings of the cell before, so the attributes below only need
    // switching on. \fs counts half points: 10.5 points give 21.
    QString x = QStringLiteral("\\pard\\intbl%1\\plain\\f%2\\fs%3\\cf%4")
                    .arg(QLatin1String(align[int(s.hAlign)]))
                    .arg(FTables.FontIndex(s.fontName))
                    .arg(static_cast<int>(std::lround(s.fontSize * 2)))
                    .arg(FTables.ColorIndex(s.fontColor));
    if (s.bold) x += QLatin1String("\\b");
    if (s.italic) x += QLatin1String("\\i");
    if (s.underline) x += QLatin1String("\\ul");
    if (s.strikeOut) x += QLatin1String("\\strike");
    // The space ends the last control word; without it a text starting with a letter or digit
    // would be read as part of it.
    x += QLatin1Char(' ');
    if (!o.picture.isEmpty() && FPictures) {
      // Decoding serves only to learn the pixel size; the PNG bytes themselves go out as hex. Data
      // that does not load leaves the cell empty, since the text is not used in this branch.
      QImage image;
      if (image.loadFromData(o.picture, "PNG"))
        x += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 %5}")
                 .arg(image.width())
                 .arg(image.height())
                 .arg(Twips(o.rect.width()))
                 .arg(Twips(o.rect.height()))
                 .arg(QString::fromLatin1(o.picture.toHex()));
      return x;
    }
    const bool link = !o.url.isEmpty() && !o.url.startsWith(QLatin1Char('@')) &&
                      !o.url.startsWith(QLatin1Char('#'));
    if (link)
      x += QStringLiteral("{\\field{\\*\\fldinst HYPERLINK \"%1\"}{\\fldrslt %2}}")
               .arg(RtfText(o.url), RtfText(o.text));
    else
      x += RtfText(o.text);
    return x;
  }

  QIODevice& FDevice;
  const RtfTables& FTables;
  bool FPictures;
  std::vector<int> FRight;
  std::vector<int> FMergedUntil;
  std::vector<int> FMergedSpan;
  std::vector<const grid::CellStyle*> FMergedStyle;
  // A deque, because push_back leaves earlier elements in place and FMergedStyle points at them; a
  // growing vector would move them.
  std::deque<grid::CellStyle> FStyleCopies;
};

class TfrxRTFExport final : public GridExportFilter {
public:
  TfrxRTFExport() {
    AddOption(QStringLiteral("Pictures"), QStringLiteral("export pictures (default on)"),
              FPictures);
  }
  QString ClassName() const override { return QStringLiteral("TfrxRTFExport"); }
  QString DefaultExt() const override { return QStringLiteral(".rtf"); }
  QString Description() const override { return QStringLiteral("Документ RTF"); }

protected:
  bool ExportsPictures() const override { return FPictures; }
  // A table per page, with the columns that page needs.
  grid::SheetRules Rules() const override { return {1, 1048576}; }

  // The grid is walked twice, since the font and colour tables stand in the header and must be
  // complete before the first row is written.
  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    RtfTables tables;
    grid.Finish(tables);
    RtfWriter writer(device, tables, FPictures);
    const QSizeF paper = PaperSize();
    const double* m = Margins();
    writer.Write(
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n") + tables.Header() +
        QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margt%4\\margr%5\\margb%6%7\n")
            .arg(std::lround(paper.width() * kTwipsPerMm))
            .arg(std::lround(paper.height() * kTwipsPerMm))
            .arg(std::lround(m[0] * kTwipsPerMm))
            .arg(std::lround(m[1] * kTwipsPerMm))
            .arg(std::lround(m[2] * kTwipsPerMm))
            .arg(std::lround(m[3] * kTwipsPerMm))
            .arg(paper.width() > paper.height() ? QStringLiteral("\\landscape") : QString()));
    grid.Finish(writer);
    // A paragraph has to follow the last table; at \fs2, one point, it takes hardly any room. The
    // brace closes the group opened by \rtf1.
    writer.Write(QStringLiteral("\\pard\\plain\\fs2\\par\n}\n"));
  }

private:
  bool FPictures = true;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxRTFExport() {
  return std::make_unique<TfrxRTFExport>();
}

}  // namespace zarvel
