// Office Open XML workbooks: typed cells, merges, fonts, borders, fills, number formats, links and
// pictures, one sheet per group of pages.

#include "base/exception.h"
#include "kit/export/grid_export_filter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QImageReader>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace zarvel {

namespace {

// Drops the alpha byte, so 0xFF336699 becomes 0x336699. Opaque black becomes 0, the value Format
// tests for before it sets a font or border colour.
lxw_color_t Rgb(QRgb c) { return static_cast<lxw_color_t>(c & 0xffffff); }

// Maps a line's style and width to the border kinds a cell can have. Width matters in steps: a
// solid line of 1 is thin, 1.5 medium and 2.5 thick. Dashed styles have no thick form, so a dash
// of 3 is medium dashed, while dotted and double lines ignore the width.
uint8_t BorderOf(const grid::BorderLine& b) {
  using grid::LineStyle;
  const bool thick = b.width >= 2.5, medium = b.width >= 1.5;
  switch (b.style) {
    case LineStyle::None: return LXW_BORDER_NONE;
    case LineStyle::Dash: return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case LineStyle::Dot: return LXW_BORDER_DOTTED;
    case LineStyle::DashDot: return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case LineStyle::DashDotDot:
      return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case LineStyle::Double: return LXW_BORDER_DOUBLE;
    case LineStyle::Solid:
      return thick ? LXW_BORDER_THICK : medium ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
  }
  // Reached only by a style value outside the enumerators above, which is drawn as a thin line.
  return LXW_BORDER_THIN;
}

// What decides a cell's format: its style, number format and kind, and whether its text has line
// breaks (which wrap it even when its object does not wrap).
struct FormatKey {
  grid::CellStyle style;
  QString numberFormat;
  grid::CellKind kind;
  bool multiLine;
  // Memberwise equality decides whether two cells share a format, so a difference in any member,
  // even a slight one in font size, gives a separate format.
  bool operator==(const FormatKey&) const = default;
};

// Must agree with the equality above: equal keys have to hash alike, so add only values that the
// comparison also looks at. Leaving a value out merely costs collisions.
struct FormatKeyHash {
  std::size_t operator()(const FormatKey& k) const noexcept {
    const grid::CellStyle& s = k.style;
    auto line = [](const grid::BorderLine& b) {
      return qHashMulti(0, int(b.style), b.width, b.color);
    };
    // The fill goes in as both value and presence, which tells a missing fill from a fill whose
    // value is 0.
    return qHashMulti(0, s.fontName, s.fontSize, s.bold, s.italic, s.underline, s.strikeOut,
                      s.fontColor, s.fill.value_or(0), s.fill.has_value(), line(s.left),
                      line(s.top), line(s.right), line(s.bottom), int(s.hAlign), int(s.vAlign),
                      s.wrap, s.rotation, k.numberFormat, int(k.kind), k.multiLine);
  }
};

// Turns a library error code into an exception naming the failed step. Both texts are put in by a
// single arg call, so a percent sign in one is not taken for a placeholder.
void Check(lxw_error e, const char* what) {
  if (e != LXW_NO_ERROR)
    throw Exception(QStringLiteral("Cannot write the workbook (%1): %2")
                        .arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(e))));
}

// Receives the grid sheet by sheet and writes it straight into the workbook. For each sheet the
// order is BeginSheet, then pages and rows from top to bottom, then EndSheet. Rows cannot be
// revisited, because the workbook is opened in constant memory mode. Page breaks and tall merges
// are collected on the way, and formats are shared by all sheets.
class XlsxSink final : public grid::GridSink {
public:
  XlsxSink(lxw_workbook* workbook, bool pageBreaks, bool gridLines, bool pictures,
           QString sheetWord)
      : FBook(workbook),
        FPageBreaks(pageBreaks),
        FGridLines(gridLines),
        FPictures(pictures),
        FSheetWord(std::move(sheetWord)) {}

  void BeginSheet(int sheet, std::span<const double> widths) override {
    // Sheet numbers start at 0 and names at 1, so sheet 0 with the word "Лист" becomes "Лист1".
    const QByteArray name = QStringLiteral("%1%2").arg(FSheetWord).arg(sheet + 1).toUtf8();
    FSheet = workbook_add_worksheet(FBook, name.constData());
    if (!FSheet) throw Exception(QStringLiteral("Cannot add a worksheet to the workbook"));
    // Each column is set on its own, as a range of one, with its width rounded to whole pixels.
    for (std::size_t c = 0; c < widths.size(); ++c)
      worksheet_set_column_pixels(FSheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                  static_cast<uint32_t>(std::lround(widths[c])), nullptr);
    if (!FGridLines) worksheet_gridlines(FSheet, LXW_HIDE_ALL_GRIDLINES);
    FBreaks.clear();
  }

  // Notes the row where a page starts. Row 0 is left out: nothing precedes it to break from, and 0
  // ends the list handed over in EndSheet. After 1023 breaks further pages get none.
  void BeginPage(int, int firstRow) override {
    if (FPageBreaks && firstRow > 0 && FBreaks.size() < 1023)
      FBreaks.push_back(static_cast<lxw_row_t>(firstRow));
  }

  // Rows must come in ascending order. Merges begun in earlier rows are continued before this
  // row's own cells are written, so a merge starting here is first continued on the next row.
  void Row(int row, double height, std::span<const grid::GridCell> cells) override {
    const auto r = static_cast<lxw_row_t>(row);
    worksheet_set_row_pixels(FSheet, r, static_cast<uint32_t>(std::lround(height)), nullptr);
    ContinueTallMerges(r);
    for (const grid::GridCell& cell : cells) WriteCell(r, cell);
  }

  // Declares the merges whose last row was never written, then hands over the page breaks. It must
  // follow the sheet's last Row call, and it empties the merge list so that nothing carries over
  // to the next sheet.
  void EndSheet() override {
    for (const TallMerge& m : FTallMerges)
      Check(worksheet_merge_range(FSheet, m.first, m.col, m.last, m.lastCol, "", m.format),
            "merge");
    FTallMerges.clear();
    if (!FBreaks.empty()) {
      // The library reads the breaks as an array ended by 0. BeginSheet clears the list,
      // terminator included.
      FBreaks.push_back(0);
      Check(worksheet_set_h_pagebreaks(FSheet, FBreaks.data()), "page breaks");
    }
  }

private:
  // A merged area taller than one row. The workbook keeps only the row being written in memory
  // (constant memory mode), where a merge can be declared only while its last row is the current
  // one: until then its cells are padded row by row with its format.
  struct TallMerge {
    // Zero-based and inclusive at both ends: a cell at row 4 spanning 3 rows has first 4 and last
    // 6.
    lxw_row_t first, last;
    lxw_col_t col, lastCol;
    lxw_format* format;
  };

  // Carries the open merges through row r and drops those that end there. For a merge over rows 4
  // to 6, row 5 is only padded, while row 6 is padded, declared as merged and removed from the
  // list.
  void ContinueTallMerges(lxw_row_t r) {
    std::erase_if(FTallMerges, [&](const TallMerge& m) {
      if (r <= m.first || r > m.last) return false;
      for (lxw_col_t c = m.col; c <= m.lastCol; ++c) worksheet_write_blank(FSheet, r, c, m.format);
      if (r < m.last) return false;
      Check(worksheet_merge_range(FSheet, m.first, m.col, m.last, m.lastCol, "", m.format),
            "merge");
      return true;
    });
  }

  // Lays out the cell's area first and writes its content second, since merging puts an empty
  // value in the first cell that the content must then replace. Content is chosen in order:
  // picture, number, link, text, blank.
  void WriteCell(lxw_row_t r, const grid::GridCell& cell) {
    const grid::GridObject& o = *cell.object;
    const auto c = static_cast<lxw_col_t>(cell.col);
    // Inclusive, so column 2 with a span of 3 ends at column 4.
    const auto lastCol = static_cast<lxw_col_t>(c + cell.colSpan - 1);
    lxw_format* format = Format(o);
    if (cell.rowSpan > 1) {
      // Padded from its first cell, as a merge would; a value written next replaces the blank.
      for (lxw_col_t pad = c; pad <= lastCol; ++pad) worksheet_write_blank(FSheet, r, pad, format);
      // The merge itself waits for ContinueTallMerges or EndSheet; only this first row is padded
      // now.
      FTallMerges.push_back({r, static_cast<lxw_row_t>(r + cell.rowSpan - 1), c, lastCol, format});
    } else if (cell.colSpan > 1) {
      Check(worksheet_merge_range(FSheet, r, c, r, lastCol, "", format), "merge");
    }
    const QByteArray text = o.text.toUtf8();
    if (!o.picture.isEmpty() && FPictures) {
      InsertPicture(r, c, o);
    } else if (o.kind != grid::CellKind::Text) {
      // Any kind other than Text is stored as a number, and its look comes from the number format.
      // The object's text and link are not used here.
      Check(worksheet_write_number(FSheet, r, c, o.number, format), "number");
    } else if (!o.url.isEmpty() && o.url.size() <= 255) {
      // A link without text shows its address. If the library refuses the link, the text is
      // written plainly instead of failing the export. Links over 255 characters never get here
      // and are treated as ordinary text.
      const QByteArray url = o.url.toUtf8();
      if (worksheet_write_url_opt(FSheet, r, c, url.constData(), format,
                                  text.isEmpty() ? nullptr : text.constData(),
                                  nullptr) != LXW_NO_ERROR)
        Check(worksheet_write_string(FSheet, r, c, text.constData(), format), "text");
    } else if (!text.isEmpty()) {
      Check(worksheet_write_string(FSheet, r, c, text.constData(), format), "text");
    } else if (cell.rowSpan == 1 && cell.colSpan == 1) {
      // Keeps the borders and fill of an empty single cell. Merged areas already got their format
      // from the padding or the merge.
      Check(worksheet_write_blank(FSheet, r, c, format), "cell");
    }
  }

  // Places the encoded picture at the cell, scaled to fill the object's rectangle: a picture 200
  // pixels wide in an object 400 wide gets a scale of 2.
  void InsertPicture(lxw_row_t r, lxw_col_t c, const grid::GridObject& o) {
    // Only the picture's size is needed: read from its header, not decoded.
    QBuffer buffer;
    buffer.setData(o.picture);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer, "PNG").size();
    // An unreadable header gives an invalid size. Returning here skips the picture and keeps the
    // divisions below from using zero.
    if (size.width() <= 0 || size.height() <= 0) return;
    lxw_image_options options{};
    options.x_scale = o.rect.width() / size.width();
    options.y_scale = o.rect.height() / size.height();
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    Check(worksheet_insert_image_buffer_opt(
              FSheet, r, c, reinterpret_cast<const unsigned char*>(o.picture.constData()),
              static_cast<size_t>(o.picture.size()), &options),
          "picture");
  }

  // Returns the workbook format for an object, building it the first time a key is seen. Anything
  // new that affects the result must also be part of FormatKey, or cells that differ in it would
  // share one format.
  lxw_format* Format(const grid::GridObject& o) {
    const grid::CellStyle& s = o.style;
    FormatKey key{s, o.numberFormat, o.kind, o.text.contains(QLatin1Char('\n'))};
    if (auto found = FFormats.find(key); found != FFormats.end()) return found->second;
    lxw_format* f = workbook_add_format(FBook);
    const QByteArray font = s.fontName.toUtf8();
    format_set_font_name(f, font.constData());
    format_set_font_size(f, s.fontSize);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.strikeOut) format_set_font_strikeout(f);
    // Black is left unset, as it is the default text colour and the library takes 0 to mean no
    // colour.
    if ((s.fontColor & 0xffffff) != 0) format_set_font_color(f, Rgb(s.fontColor));
    if (s.fill) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, Rgb(*s.fill));
    }
    const std::pair<const grid::BorderLine*, void (*)(lxw_format*, uint8_t)> lines[] = {
        {&s.left, format_set_left},
        {&s.top, format_set_top},
        {&s.right, format_set_right},
        {&s.bottom, format_set_bottom}};
    // Must list the sides in the same order as the array above, because the loop uses one index
    // for both.
    const std::pair<const grid::BorderLine*, void (*)(lxw_format*, lxw_color_t)> colors[] = {
        {&s.left, format_set_left_color},
        {&s.top, format_set_top_color},
        {&s.right, format_set_right_color},
        {&s.bottom, format_set_bottom_color}};
    for (int i = 0; i < 4; ++i) {
      if (lines[i].first->style == grid::LineStyle::None) continue;
      lines[i].second(f, BorderOf(*lines[i].first));
      if ((lines[i].first->color & 0xffffff) != 0) colors[i].second(f, Rgb(lines[i].first->color));
    }
    switch (s.hAlign) {
      case grid::HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
      case grid::HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
      case grid::HAlign::Justify: format_set_align(f, LXW_ALIGN_JUSTIFY); break;
      default: format_set_align(f, LXW_ALIGN_LEFT); break;
    }
    switch (s.vAlign) {
      case grid::VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
      case grid::VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
      default: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
    }
    if (s.wrap || key.multiLine) format_set_text_wrap(f);
    if (s.rotation != 0) {
      // Cells turn text by -90 to 90 degrees; other angles take the nearest end.
      const int angle = ((s.rotation % 360) + 360) % 360;
      const int cellAngle = angle <= 90    ? angle
                            : angle >= 270 ? angle - 360
                            : angle < 180  ? 90
                                           : -90;
      format_set_rotation(f, static_cast<int16_t>(cellAngle));
    }
    if (!o.numberFormat.isEmpty()) {
      const QByteArray code = o.numberFormat.toUtf8();
      format_set_num_format(f, code.constData());
    }
    FFormats.emplace(std::move(key), f);
    return f;
  }

  // Not owned: WriteDocument opens and closes it, and the sink must not be used after that.
  lxw_workbook* FBook;
  lxw_worksheet* FSheet = nullptr;
  bool FPageBreaks;
  bool FGridLines;
  bool FPictures;
  QString FSheetWord;
  std::vector<lxw_row_t> FBreaks;
  std::vector<TallMerge> FTallMerges;
  // The formats belong to the workbook and live until it is closed, so the map holds plain
  // pointers and serves every sheet.
  std::unordered_map<FormatKey, lxw_format*, FormatKeyHash> FFormats;
};

class TfrxXLSXExport final : public GridExportFilter {
public:
  TfrxXLSXExport() {
    AddOption(QStringLiteral("PagesPerSheet"),
              QStringLiteral("report pages per worksheet; 0 = all on one sheet (default)"),
              FPagesPerSheet);
    AddOption(QStringLiteral("PageBreaks"),
              QStringLiteral("page breaks between report pages (default on)"), FPageBreaks);
    AddOption(QStringLiteral("GridLines"), QStringLiteral("show the sheet's grid lines"),
              FGridLines);
    AddOption(QStringLiteral("Pictures"), QStringLiteral("export pictures (default on)"),
              FPictures);
    AddOption(QStringLiteral("Title"), QStringLiteral("document title"), FTitle);
    AddOption(QStringLiteral("Author"), QStringLiteral("document author"), FAuthor);
  }
  QString ClassName() const override { return QStringLiteral("TfrxXLSXExport"); }
  QString DefaultExt() const override { return QStringLiteral(".xlsx"); }
  QString Description() const override { return QStringLiteral("Книга Excel 2007 (XLSX)"); }

protected:
  bool ExportsPictures() const override { return FPictures; }
  grid::SheetRules Rules() const override { return {FPagesPerSheet, 1048576}; }

  // Builds the workbook in a temporary folder, since the library writes to a path, then copies the
  // finished file to the device. The folder is declared first and so is removed last, after the
  // file inside it has been closed.
  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    QTemporaryDir dir;
    if (!dir.isValid())
      throw Exception(QStringLiteral("Cannot create a temporary folder for the workbook"));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray pathBytes = QFile::encodeName(path);
    const QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    // Rows go to the file as they are written, so memory does not grow with the report (texts
    // are stored in their cells then, not in a shared table).
    options.constant_memory = LXW_TRUE;
    // The option takes a plain pointer, so the encoded path is held in a named variable that
    // outlives the call.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(pathBytes.constData(), &options);
    if (!book) throw Exception(QStringLiteral("Cannot create the workbook"));
    const QByteArray title = FTitle.toUtf8(), author = FAuthor.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.constData());
    properties.author = const_cast<char*>(author.constData());
    workbook_set_properties(book, &properties);
    try {
      // The word given here plus 1 must match the "Лист1" looked up below; otherwise a spare empty
      // sheet would be added to every workbook.
      XlsxSink sink(book, FPageBreaks, FGridLines, FPictures, QStringLiteral("Лист"));
      grid.Finish(sink);
    } catch (...) {
      // Closing releases the workbook. Its result is ignored so that the first error is the one
      // reported.
      workbook_close(book);
      throw;
    }
    // A workbook needs a sheet even when no page was exported.
    if (!workbook_get_worksheet_by_name(book, "Лист1")) workbook_add_worksheet(book, "Лист1");
    // The file is complete only after closing, so this comes before reading it back. Closing also
    // frees the workbook, even when it fails, so the pointer must not be used again.
    Check(workbook_close(book), "close");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(QStringLiteral("Cannot read the written workbook back"));
    // Copies in pieces of up to 1 MiB to avoid loading the whole workbook at once. A short write
    // counts as a failure.
    while (!file.atEnd()) {
      const QByteArray chunk = file.read(1 << 20);
      if (device.write(chunk) != chunk.size())
        throw Exception(QStringLiteral("Cannot write the file: %1").arg(device.errorString()));
    }
  }

private:
  int FPagesPerSheet = 0;
  bool FPageBreaks = true;
  bool FGridLines = false;
  bool FPictures = true;
  QString FTitle;
  QString FAuthor;
};

}  // namespace

// The filter class is local to this source, so callers create it here and own it through the base
// type.
std::unique_ptr<TfrxCustomExportFilter> NewTfrxXLSXExport() {
  return std::make_unique<TfrxXLSXExport>();
}

}  // namespace zarvel
