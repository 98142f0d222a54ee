// XML spreadsheets (the 2003 workbook XML): typed cells, styles, merges, links, page breaks.

#include "base/exception.h"
#include "kit/export/grid_export_filter.h"
#include "kit/export/xml_text.h"

#include <QDate>
#include <QHash>
#include <QIODevice>

#include <cmath>
#include <vector>

namespace zarvel {

namespace {

// 72 points to 96 pixels per inch: a column 100 pixels wide becomes 75 points.
constexpr double kPointsPerPixel = 0.75;

// XML readers turn a raw line feed in an attribute into a space, so it is written as a character
// reference. The replacement follows XmlText, which would otherwise escape the reference's own
// ampersand.
QString Attr(const QString& text) {
  QString out = XmlText(text);
  out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
  return out;
}

// The mask drops the alpha byte and the padding keeps six digits: 0xff0000ff gives "#0000FF".
QString Color(QRgb c) {
  return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')).toUpper();
}

// Fifteen significant digits hide binary noise: 0.1 is written as "0.1", not
// "0.10000000000000001".
QString Num(double v) { return QString::number(v, 'g', 15); }

QString BorderXml(const char* position, const grid::BorderLine& b) {
  // An empty result lets StyleXml leave out the whole Borders element when no side has a line.
  if (b.style == grid::LineStyle::None) return {};
  const char* line = "Continuous";
  switch (b.style) {
    case grid::LineStyle::Dash: line = "Dash"; break;
    case grid::LineStyle::Dot: line = "Dot"; break;
    case grid::LineStyle::DashDot: line = "DashDot"; break;
    case grid::LineStyle::DashDotDot: line = "DashDotDot"; break;
    case grid::LineStyle::Double: line = "Double"; break;
    default: break;
  }
  // Widths below 1.5 give weight 1, from 1.5 up to 2.5 weight 2, and from 2.5 weight 3.
  const int weight = b.width >= 2.5 ? 3 : b.width >= 1.5 ? 2 : 1;
  return QStringLiteral(
             "<Border ss:Position=\"%1\" ss:LineStyle=\"%2\" ss:Weight=\"%3\" ss:Color=\"%4\"/>")
      .arg(QLatin1String(position), QLatin1String(line))
      .arg(weight)
      .arg(Color(b.color));
}

// The style element's content for a cell; identical contents share one style.
QString StyleXml(const grid::GridObject& o) {
  const grid::CellStyle& s = o.style;
  // Both arrays are indexed by the enum values, so their order must follow that of the
  // enumerators.
  const char* h[] = {"Left", "Right", "Center", "Justify"};
  const char* v[] = {"Top", "Bottom", "Center"};
  // Text with a line feed wraps even if its style does not, so two objects of equal style can get
  // different contents. Angles above 180 become negative and the result is held within -90 to 90:
  // 270 gives -90, 45 stays, 180 gives 90. A zero angle writes no attribute.
  QString x =
      QStringLiteral("<Alignment ss:Horizontal=\"%1\" ss:Vertical=\"%2\"%3%4/>")
          .arg(QLatin1String(h[int(s.hAlign)]), QLatin1String(v[int(s.vAlign)]),
               s.wrap || o.text.contains(QLatin1Char('\n')) ? QStringLiteral(" ss:WrapText=\"1\"")
                                                            : QString(),
               s.rotation
                   ? QStringLiteral(" ss:Rotate=\"%1\"")
                         .arg(std::clamp(s.rotation > 180 ? s.rotation - 360 : s.rotation, -90, 90))
                   : QString());
  const QString borders = BorderXml("Left", s.left) + BorderXml("Top", s.top) +
                          BorderXml("Right", s.right) + BorderXml("Bottom", s.bottom);
  if (!borders.isEmpty()) x += QStringLiteral("<Borders>") + borders + QStringLiteral("</Borders>");
  // The arguments go in with one call, which substitutes in a single pass, so a percent sign
  // followed by a digit in a font name is not taken for a placeholder.
  x += QStringLiteral("<Font ss:FontName=\"%1\" ss:Size=\"%2\" ss:Color=\"%3\"%4%5%6%7/>")
           .arg(Attr(s.fontName), Num(s.fontSize), Color(s.fontColor),
                s.bold ? QStringLiteral(" ss:Bold=\"1\"") : QString(),
                s.italic ? QStringLiteral(" ss:Italic=\"1\"") : QString(),
                s.underline ? QStringLiteral(" ss:Underline=\"Single\"") : QString(),
                s.strikeOut ? QStringLiteral(" ss:StrikeThrough=\"1\"") : QString());
  if (s.fill)
    x += QStringLiteral("<Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>").arg(Color(*s.fill));
  if (!o.numberFormat.isEmpty())
    x += QStringLiteral("<NumberFormat ss:Format=\"%1\"/>").arg(Attr(o.numberFormat));
  return x;
}

// First pass: the distinct styles in order of first use.
class StyleCollector final : public grid::GridSink {
public:
  void BeginSheet(int, std::span<const double>) override {}
  void Row(int, double, std::span<const grid::GridCell> cells) override {
    for (const grid::GridCell& c : cells) {
      QString xml = StyleXml(*c.object);
      if (!ids.contains(xml)) {
        // The size before the push is the zero-based position, so ids start at 1 and `order[id -
        // 1]` holds the content. The insert copies the string and must come before the move.
        ids.insert(xml, static_cast<int>(order.size()) + 1);
        order.push_back(std::move(xml));
      }
    }
  }
  QHash<QString, int> ids;
  std::vector<QString> order;
};

// Second pass: streams the sheets to the device as the grid delivers them. It keeps references to
// the device and the style ids and a pointer to the margins, so all three must outlive it.
class XmlSheetWriter final : public grid::GridSink {
public:
  XmlSheetWriter(QIODevice& device, const QHash<QString, int>& styles, bool pageBreaks,
                 bool gridLines, QSizeF paper, const double* margins)
      : FDevice(device),
        FStyles(styles),
        FPageBreaks(pageBreaks),
        FGridLines(gridLines),
        FPaper(paper),
        FMargins(margins) {}

  void BeginSheet(int sheet, std::span<const double> widths) override {
    QString x = QStringLiteral(" <Worksheet ss:Name=\"Лист%1\">\n  <Table>\n").arg(sheet + 1);
    for (double w : widths)
      x += QStringLiteral("   <Column ss:Width=\"%1\"/>\n").arg(Num(w * kPointsPerPixel));
    Write(x);
    // Breaks are kept per sheet, since they can be written only after its table is closed.
    FBreaks.clear();
  }
  void BeginPage(int, int firstRow) override {
    // A page at the top of a sheet needs no break. Rows count from zero, so a page starting at row
    // 40 has exactly 40 rows above it.
    if (FPageBreaks && firstRow > 0) FBreaks.push_back(firstRow);
  }
  void Row(int row, double height, std::span<const grid::GridCell> cells) override {
    // Grid rows count from 0 and ss:Index from 1. Turning off the automatic fit keeps the height
    // given here.
    QString x = QStringLiteral("   <Row ss:Index=\"%1\" ss:AutoFitHeight=\"0\" ss:Height=\"%2\">")
                    .arg(row + 1)
                    .arg(Num(height * kPointsPerPixel));
    for (const grid::GridCell& c : cells) x += Cell(c);
    x += QLatin1String("</Row>\n");
    Write(x);
  }
  void EndSheet() override {
    // Margins are read as left, top, right, bottom and converted from millimetres to inches: 25.4
    // gives 1. Only paper wider than it is high gets an orientation element.
    QString x =
        QStringLiteral(
            "  </Table>\n  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
            "   <PageSetup>%1<PageMargins x:Left=\"%2\" x:Top=\"%3\" x:Right=\"%4\" "
            "x:Bottom=\"%5\"/></PageSetup>\n")
            .arg(FPaper.width() > FPaper.height()
                     ? QStringLiteral("<Layout x:Orientation=\"Landscape\"/>")
                     : QString())
            .arg(Num(FMargins[0] / 25.4), Num(FMargins[1] / 25.4), Num(FMargins[2] / 25.4),
                 Num(FMargins[3] / 25.4));
    if (!FGridLines) x += QLatin1String("   <DoNotDisplayGridlines/>\n");
    x += QLatin1String("  </WorksheetOptions>\n");
    if (!FBreaks.empty()) {
      x += QLatin1String(
          "  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\"><RowBreaks>");
      for (int r : FBreaks) x += QStringLiteral("<RowBreak><Row>%1</Row></RowBreak>").arg(r);
      x += QLatin1String("</RowBreaks></PageBreaks>\n");
    }
    x += QLatin1String(" </Worksheet>\n");
    Write(x);
    // Lets WriteDocument see whether the grid produced any sheet.
    ++FSheets;
  }
  void Write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Both an error (-1) and a short write differ from the size and raise the exception.
    if (FDevice.write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(FDevice.errorString()));
  }
  int Sheets() const { return FSheets; }

private:
  QString Cell(const grid::GridCell& c) const {
    const grid::GridObject& o = *c.object;
    // The style content is built again and used as the key, so StyleXml must give the same string
    // in both passes. An unknown content would look up as 0 and name the style "s0", which is not
    // defined, because ids start at 1.
    QString x = QStringLiteral("<Cell ss:Index=\"%1\" ss:StyleID=\"s%2\"")
                    .arg(c.col + 1)
                    .arg(FStyles.value(StyleXml(o)));
    // The merge attributes count the cells added to the first one: a span of 3 columns is written
    // as 2. The explicit ss:Index lets later cells skip the covered columns.
    if (c.colSpan > 1) x += QStringLiteral(" ss:MergeAcross=\"%1\"").arg(c.colSpan - 1);
    if (c.rowSpan > 1) x += QStringLiteral(" ss:MergeDown=\"%1\"").arg(c.rowSpan - 1);
    // Addresses starting with "@" or "#" get no link; the cell still shows its text.
    if (!o.url.isEmpty() && !o.url.startsWith(QLatin1Char('@')) &&
        !o.url.startsWith(QLatin1Char('#')))
      x += QStringLiteral(" ss:HRef=\"%1\"").arg(Attr(o.url));
    x += QLatin1Char('>');
    if (o.kind == grid::CellKind::Number) {
      x += QStringLiteral("<Data ss:Type=\"Number\">%1</Data>").arg(Num(o.number));
    } else if (o.kind == grid::CellKind::DateTime) {
      const QDate origin(1899, 12, 30);
      // Whole days count from the origin and the fraction is the time of day, so 1.5 is noon on
      // the day after it. Rounding down keeps the fraction positive for negative values: -0.25
      // becomes day -1 and 0.75, which is 18:00 on the day before the origin.
      const double days = std::floor(o.number);
      const QDateTime when(
          origin.addDays(static_cast<qint64>(days)),
          QTime::fromMSecsSinceStartOfDay(
              static_cast<int>(std::lround((o.number - days) * 86400000.0)) % 86400000));
      x += QStringLiteral("<Data ss:Type=\"DateTime\">%1</Data>")
               .arg(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    } else if (!o.text.isEmpty()) {
      // Attr serves element content too: the reader turns the reference back into a line feed.
      // Empty text writes no Data element, leaving a cell with only its style.
      x += QStringLiteral("<Data ss:Type=\"String\">%1</Data>").arg(Attr(o.text));
    }
    x += QLatin1String("</Cell>");
    return x;
  }

  QIODevice& FDevice;
  const QHash<QString, int>& FStyles;
  bool FPageBreaks;
  bool FGridLines;
  QSizeF FPaper;
  // Four values, not owned; EndSheet reads them for each sheet.
  const double* FMargins;
  std::vector<int> FBreaks;
  int FSheets = 0;
};

class TfrxXMLExport final : public GridExportFilter {
public:
  TfrxXMLExport() {
    AddOption(
        QStringLiteral("ExportPageBreaks"),
        QStringLiteral("page breaks between report pages (default on; off for 999 pages or more)"),
        FExportPageBreaks);
    AddOption(QStringLiteral("PagesPerSheet"),
              QStringLiteral("report pages per worksheet; 0 = all on one sheet (default)"),
              FPagesPerSheet);
    AddOption(QStringLiteral("GridLines"), QStringLiteral("show the sheet's grid lines"),
              FGridLines);
  }
  QString ClassName() const override { return QStringLiteral("TfrxXMLExport"); }
  QString DefaultExt() const override { return QStringLiteral(".xml"); }
  QString Description() const override { return QStringLiteral("Таблица Excel (XML)"); }

protected:
  grid::SheetRules Rules() const override { return {FPagesPerSheet, 1048576}; }

  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    StyleCollector styles;
    // The Styles element precedes the worksheets and the output is streamed, so the grid is walked
    // twice: once to collect the styles, once to write the rows. Both walks must deliver the same
    // cells.
    grid.Finish(styles);
    XmlSheetWriter writer(device, styles.ids, FExportPageBreaks, FGridLines, PaperSize(),
                          Margins());
    QString head = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
        " <Styles>\n");
    // The style content is substituted last, so percent signs in a number format such as "0.00%"
    // are not scanned for placeholders.
    for (std::size_t i = 0; i < styles.order.size(); ++i)
      head += QStringLiteral("  <Style ss:ID=\"s%1\">%2</Style>\n").arg(i + 1).arg(styles.order[i]);
    head += QLatin1String(" </Styles>\n");
    writer.Write(head);
    grid.Finish(writer);
    // A workbook needs at least one worksheet, so an empty grid gets a bare one, named as
    // BeginSheet would name the first.
    if (writer.Sheets() == 0)
      writer.Write(QStringLiteral(" <Worksheet ss:Name=\"Лист1\"><Table/></Worksheet>\n"));
    writer.Write(QStringLiteral("</Workbook>\n"));
  }

private:
  bool FExportPageBreaks = true;
  int FPagesPerSheet = 0;
  bool FGridLines = false;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxXMLExport() {
  return std::make_unique<TfrxXMLExport>();
}

}  // namespace zarvel
