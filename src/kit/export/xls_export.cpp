// Excel 97/2000/XP workbooks: BIFF8 records (fonts, formats, XF records, the shared string table
// with continue records, numbers, merged cells, column widths, row heights, page breaks, pictures
// anchored to their cells, workbook protection) in the compound-file container, with the sheet
// splitting of the Excel export options.

#include "base/exception.h"
#include "kit/export/grid/text_encoding.h"
#include "kit/export/grid_export_filter.h"
#include "kit/export/xls_drawing.h"
#include "kit/export/xls_records.h"
#include "kit/export/xls_shared_strings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace zarvel {

namespace {

using xls::Bytes;
using xls::ChunkWriter;
using xls::CopyFile;
using xls::Record;

// Row numbers run from 0 to 65535 and column numbers from 0 to 255, so both fit the 16-bit fields
// of the cell records.
constexpr int kMaxSheetRows = 65536;
constexpr int kMaxColumns = 256;
// Numbers below 164 belong to Excel's built-in formats.
constexpr int kFirstCustomFormat = 164;
constexpr int kFirstCellXf = 16;  // 15 style records and the default cell record come first

// Palette: 56 entries from index 8; the colours cells use go there in order of first use, others
// take the nearest one.
class Palette {
public:
  // The result lies between 8 and 63, which fits the 7-bit colour fields that Xf packs. The alpha
  // byte is masked off first, so colours that differ only in alpha share an entry. The first
  // colour gets 8 and the 56th gets 63; from then on a new colour is matched, not stored.
  int Index(QRgb c) {
    c &= 0xffffff;
    if (auto it = FIndex.find(c); it != FIndex.end()) return *it;
    if (FColors.size() < 56) {
      FColors.push_back(c);
      return *FIndex.insert(c, 8 + int(FColors.size()) - 1);
    }
    // Distance is the sum of the channel differences: 0x101010 lies 48 away from black. The strict
    // comparison keeps the earliest entry on a tie, and -1 marks that nothing has been compared
    // yet.
    int best = 8;
    long bestDistance = -1;
    for (std::size_t i = 0; i < FColors.size(); ++i) {
      const long d = std::labs(long(qRed(FColors[i])) - qRed(c)) +
                     std::labs(long(qGreen(FColors[i])) - qGreen(c)) +
                     std::labs(long(qBlue(FColors[i])) - qBlue(c));
      if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = 8 + int(i);
    }
    return best;
  }
  QByteArray RecordBytes() const {
    Bytes b;
    b.U16(56);
    for (int i = 0; i < 56; ++i) {
      // The record has a fixed 56 entries, so slots without a colour are filled with black at even
      // and white at odd positions.
      const QRgb c = i < int(FColors.size()) ? FColors[i] : (i % 2 ? 0xffffff : 0);
      b.U8(qRed(c)).U8(qGreen(c)).U8(qBlue(c)).U8(0);
    }
    return Record(0x0092, b.Data());
  }

private:
  QHash<QRgb, int> FIndex;
  std::vector<QRgb> FColors;
};

// The result is the format's line code, at most 12, so it fits the 4 bits Xf gives it. Only solid
// lines have a thick form: width 3 gives 5 for a solid line but 8, the medium code, for a dashed
// one.
int BorderStyle(const grid::BorderLine& b) {
  using grid::LineStyle;
  const bool medium = b.width >= 1.5, thick = b.width >= 2.5;
  switch (b.style) {
    case LineStyle::None: return 0;
    case LineStyle::Dash: return medium ? 8 : 3;
    case LineStyle::Dot: return 4;
    case LineStyle::DashDot: return medium ? 10 : 9;
    case LineStyle::DashDotDot: return medium ? 12 : 11;
    case LineStyle::Double: return 6;
    case LineStyle::Solid: return thick ? 5 : medium ? 2 : 1;
  }
  return 1;
}

// Fonts, number formats and cell formats of the workbook, numbered as cells first use them.
class WorkbookTables {
public:
  // The key holds the style attributes that go into the record, so cells that agree in them share
  // one font. Making a new font may also take a palette entry for its colour.
  int Font(const grid::CellStyle& s) {
    const QString key = QStringLiteral("%1|%2|%3%4%5%6|%7")
                            .arg(s.fontName)
                            .arg(s.fontSize)
                            .arg(s.bold)
                            .arg(s.italic)
                            .arg(s.underline)
                            .arg(s.strikeOut)
                            .arg(s.fontColor & 0xffffff);
    if (auto it = FFontIndex.find(key); it != FFontIndex.end()) return *it;
    Bytes b;
    // The height is stored in twentieths of a point: 10 points become 200.
    b.U16(int(std::lround(s.fontSize * 20)))
        .U16((s.bold ? 0x01 : 0) | (s.italic ? 0x02 : 0) | (s.strikeOut ? 0x08 : 0))
        .U16(palette.Index(s.fontColor))
        .U16(s.bold ? 700 : 400)
        .U16(0)
        .U8(s.underline ? 1 : 0)
        .U8(0)
        .U8(204)
        .U8(0)
        .Text(s.fontName.left(255), false);
    fonts.push_back(Record(0x0031, b.Data()));
    // The size is read after the push, so the first font here gets 1 + 4 = 5, directly after the
    // four defaults although it is the fifth record.
    const int index = int(fonts.size()) + 4;  // index 4 is never used; 0-3 are the defaults
    return *FFontIndex.insert(key, index);
  }
  // An empty code means format 0, the general format, and makes no record. The index is taken
  // before the push, so the first custom code gets 164.
  int Format(const QString& code) {
    if (code.isEmpty()) return 0;
    if (auto it = FFormatIndex.find(code); it != FFormatIndex.end()) return *it;
    const int index = kFirstCustomFormat + int(formats.size());
    Bytes b;
    b.U16(index).Text(code, true);
    formats.push_back(Record(0x041E, b.Data()));
    return *FFormatIndex.insert(code, index);
  }
  // Builds the whole record body and uses it as the lookup key, so styles that differ only in ways
  // the format cannot express end up with one number. The first distinct body gets 16.
  int Xf(const grid::GridObject& o) {
    const grid::CellStyle& s = o.style;
    const int font = Font(s);
    // A date is stored as a plain number, so without a format of its own it would be shown as one.
    const int format = Format(o.numberFormat.isEmpty() && o.kind == grid::CellKind::DateTime
                                  ? QStringLiteral("dd.mm.yyyy")
                                  : o.numberFormat);
    const int align = s.hAlign == grid::HAlign::Right     ? 3
                      : s.hAlign == grid::HAlign::Center  ? 2
                      : s.hAlign == grid::HAlign::Justify ? 5
                                                          : 1;
    const int valign = s.vAlign == grid::VAlign::Top ? 0 : s.vAlign == grid::VAlign::Center ? 1 : 2;
    // Excel shows a line break inside a cell only when the cell wraps, so a newline in the text
    // turns wrapping on.
    const bool wrap = s.wrap || o.text.contains(QLatin1Char('\n'));
    // The first step brings any angle into 0 to 359, so -90 becomes 270. The format keeps 0 to 90
    // for turning one way and 91 to 180 for the other: 270 becomes 180 and 315 becomes 135. Angles
    // it cannot hold go to the nearer limit of that scale, 120 to 90 and 200 to 180.
    int rotation = ((s.rotation % 360) + 360) % 360;
    rotation = rotation <= 90    ? rotation
               : rotation >= 270 ? 90 + (360 - rotation)
               : rotation < 180  ? 90
                                 : 180;
    // A side without a line gives colour 0 and leaves the palette alone, so unseen colours neither
    // use up entries nor make equal formats differ.
    auto colorOf = [&](const grid::BorderLine& b) {
      return b.style == grid::LineStyle::None ? 0 : palette.Index(b.color);
    };
    // Four 4-bit line codes fill the low half, in the order left, right, top, bottom; the 7-bit
    // left and right colours start at bits 16 and 23. Thin solid lines all round in colour 8 give
    // 0x04081111.
    const quint32 borders1 = quint32(BorderStyle(s.left)) | quint32(BorderStyle(s.right)) << 4 |
                             quint32(BorderStyle(s.top)) << 8 |
                             quint32(BorderStyle(s.bottom)) << 12 | quint32(colorOf(s.left)) << 16 |
                             quint32(colorOf(s.right)) << 23;
    // The top and bottom colours take 7 bits each, and the value 1 at bit 26 selects the solid
    // fill pattern.
    const quint32 borders2 =
        quint32(colorOf(s.top)) | quint32(colorOf(s.bottom)) << 7 | (s.fill ? 1u << 26 : 0u);
    // A solid fill is drawn in the foreground colour, so the cell's colour goes into the low 7
    // bits. Without a fill the value is 0x20C0, the same as in the default records that
    // WriteDocument writes.
    const int fill = (s.fill ? palette.Index(*s.fill) : 0x40) | 0x41 << 7;
    Bytes b;
    b.U16(font)
        .U16(format)
        .U16(0x0001)
        .U8(align | (wrap ? 0x08 : 0) | valign << 4)
        .U8(rotation)
        .U8(0)
        .U8(0xFC)
        .U32(borders1)
        .U32(borders2)
        .U16(fill);
    const QByteArray key = b.Data();
    if (auto it = FXfIndex.find(key); it != FXfIndex.end()) return *it;
    xfs.push_back(Record(0x00E0, key));
    return *FXfIndex.insert(key, kFirstCellXf + int(xfs.size()) - 1);
  }
  Palette palette;
  std::vector<QByteArray> fonts, formats, xfs;

private:
  QHash<QString, int> FFontIndex, FFormatIndex;
  QHash<QByteArray, int> FXfIndex;
};

// Works from the last byte to the first, rotating a 15-bit value left by one before mixing in each
// byte; bit 14 comes back as bit 0. One more rotation, the length and a constant finish it: the
// single byte 0x61 gives 0xCE88. The caller passes single-byte text and skips an empty password.
quint16 PasswordHash(const QByteArray& password) {
  quint16 hash = 0;
  for (qsizetype i = password.size(); i > 0; --i) {
    hash = quint16(((hash >> 14) & 0x01) | ((hash << 1) & 0x7fff));
    hash ^= static_cast<unsigned char>(password[i - 1]);
  }
  hash = quint16(((hash >> 14) & 0x01) | ((hash << 1) & 0x7fff));
  hash ^= quint16(password.size());
  hash ^= 0xCE4B;
  return hash;
}

// The sheet substreams, each into its own temporary file as the rows come; the fonts, cell
// formats and strings they use are numbered on the way, for the workbook globals written last.
class SheetWriter final : public grid::GridSink {
public:
  // `pictures` receives the sheets' pictures; none: pictures are left out.
  SheetWriter(WorkbookTables& tables, xls::SharedStrings& strings, const QString& folder,
              bool gridLines, bool pageBreaks, xls::WorkbookPictures* pictures)
      : FTables(tables),
        FStrings(strings),
        FFolder(folder),
        FGridLines(gridLines),
        FPageBreaks(pageBreaks),
        FPictures(pictures) {}

  // Starts a sheet and resets its row count, merges and breaks; Row and EndSheet need the file
  // opened here. Columns past the 256th are dropped. The sheet number names the file, so it must
  // differ between sheets of one export.
  void BeginSheet(int sheet, std::span<const double> widths) override {
    FFile = std::make_unique<QFile>(QStringLiteral("%1/sheet%2.bin").arg(FFolder).arg(sheet));
    if (!FFile->open(QIODevice::WriteOnly))
      throw Exception(QStringLiteral("Cannot write a temporary file for the workbook"));
    FColumns = std::min(int(widths.size()), kMaxColumns);
    FRows = 0;
    FMerges.clear();
    FBreaks.clear();
    Bytes bof;
    bof.U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0x000000C1).U32(0x00000006);
    Put(Record(0x0809, bof.Data()));
    // EndSheet returns to this position, because the row count is not known until then.
    FDimensionsAt = FFile->pos();
    Put(Record(0x0200, QByteArray(14, '\0')));  // filled in when the sheet ends
    for (int c = 0; c < FColumns; ++c) {
      Bytes col;
      // Widths are stored in 1/256 of a character, taking 7 units a character and 5 units of
      // padding: 65 gives 70 * 256 / 7 = 2560, ten characters. The lower clamp keeps a column at
      // least one character wide. The 15 in the record is the default cell format.
      const int width = std::clamp(int(std::lround((widths[c] + 5) * 256 / 7.0)), 256, 65535);
      col.U16(c).U16(c).U16(width).U16(15).U16(0).U16(0);
      Put(Record(0x007D, col.Data()));
    }
  }
  // The first row needs no break before it. Breaks beyond 1026 in a sheet are dropped.
  void BeginPage(int, int firstRow) override {
    if (FPageBreaks && firstRow > 0 && FBreaks.size() < 1026) FBreaks.push_back(firstRow);
  }
  // Rows must come in ascending order: the row count is taken from the latest one, and pending
  // blanks are dropped once their last row has been reached.
  void Row(int row, double height, std::span<const grid::GridCell> cells) override {
    FRows = row + 1;
    Bytes r;
    r.U16(row)
        .U16(0)
        .U16(FColumns)
        .U16(std::clamp(int(std::lround(height * 15)), 1, 8179))
        .U16(0)
        .U16(0)
        .U16(0x0140)
        .U16(0x000F);
    Put(Record(0x0208, r.Data()));
    // This must come before the loop, which adds areas that start at the next row.
    WritePendingBlanks(row);
    for (const grid::GridCell& c : cells) {
      if (c.col >= FColumns) continue;
      const grid::GridObject& o = *c.object;
      const int xf = FTables.Xf(o);
      Bytes cell;
      cell.U16(row).U16(c.col).U16(xf);
      // Any kind but text is stored as a number. Text goes in as its shared string index, and an
      // empty text still gets a blank record so that its frame and fill show.
      if (o.kind != grid::CellKind::Text) {
        cell.F64(o.number);
        Put(Record(0x0203, cell.Data()));
      } else if (!o.text.isEmpty()) {
        cell.U32(FStrings.Index(o.text));
        Put(Record(0x00FD, cell.Data()));
      } else {
        Put(Record(0x0201, cell.Data()));
      }
      // A picture whose area passes the last row of the sheet is left out, while its cell is still
      // written; on the right the area is cut at the last column. The end row and column are
      // exclusive: row 4 with a span of 3 ends at 7.
      if (FPictures && !o.picture.isEmpty() && row + c.rowSpan <= kMaxSheetRows)
        FAnchors.push_back({row, c.col, row + c.rowSpan, std::min(FColumns, c.col + c.colSpan),
                            FPictures->Add(o.picture)});
      // Merged areas carry their format on every cell, so frames and fills cover the whole area.
      if (c.rowSpan > 1 || c.colSpan > 1) {
        // Inclusive, and cut to the columns written: column 254 with a span of 4 in 256 columns
        // ends at 255.
        const int lastCol = std::min(FColumns, c.col + c.colSpan) - 1;
        for (int k = c.col + 1; k <= lastCol; ++k) {
          Bytes blank;
          blank.U16(row).U16(k).U16(xf);
          Put(Record(0x0201, blank.Data()));
        }
        // Bounds are inclusive. A cell in row 2 spanning 3 rows is merged over rows 2 to 4; its
        // blanks in row 2 are written above, and those of rows 3 and 4 wait.
        FMerges.push_back({row, row + c.rowSpan - 1, c.col, lastCol});
        if (c.rowSpan > 1)
          FPendingBlanks.push_back({row + 1, row + c.rowSpan - 1, c.col, lastCol, xf});
      }
    }
  }
  // Closes the substream in a fixed order: pictures, window settings, breaks, merged areas, end
  // record. Only then is the dimensions record rewritten, since that moves the file position back
  // to the start.
  void EndSheet() override {
    if (FPictures) Put(FPictures->SheetRecords(FAnchors));
    FAnchors.clear();
    Bytes window;
    // With grid lines off, only their bit is cleared: 0x06B6 becomes 0x06B4.
    window.U16(0x06B6 & ~(FGridLines ? 0 : 0x0002))
        .U16(0)
        .U16(0)
        .U16(0x40)
        .U16(0)
        .U16(0)
        .U16(0)
        .U32(0);
    Put(Record(0x023E, window.Data()));
    if (!FBreaks.empty()) {
      Bytes breaks;
      breaks.U16(int(FBreaks.size()));
      // A break is stored as its row and the columns it spans, 0 to 255.
      for (int r : FBreaks) breaks.U16(r).U16(0).U16(255);
      Put(Record(0x001B, breaks.Data()));
    }
    // A full record takes 2 + 1026 * 8 = 8210 bytes, below the 8224 a record may hold. 2000 areas
    // make two records, of 1026 and 974.
    for (std::size_t i = 0; i < FMerges.size(); i += 1026) {
      Bytes merged;
      const std::size_t n = std::min<std::size_t>(1026, FMerges.size() - i);
      merged.U16(int(n));
      for (std::size_t k = i; k < i + n; ++k)
        merged.U16(FMerges[k][0]).U16(FMerges[k][1]).U16(FMerges[k][2]).U16(FMerges[k][3]);
      Put(Record(0x00E5, merged.Data()));
    }
    Put(Record(0x000A, {}));
    Bytes dims;
    // The last row and column are exclusive. The body must stay at 14 bytes, like the placeholder,
    // or it would overwrite the column records behind it.
    dims.U32(0).U32(quint32(FRows)).U16(0).U16(FColumns).U16(0);
    FFile->seek(FDimensionsAt);
    Put(Record(0x0200, dims.Data()));
    // Closing flushes the data; WriteDocument later takes the file's size for the sheet offsets.
    FFile->close();
    files.push_back(FFile->fileName());
    FFile.reset();
    FPendingBlanks.clear();
  }

  // Paths of the finished sheets, in the order they appear in the workbook.
  std::vector<QString> files;

private:
  // Inclusive bounds of the part of a merged area below its first row, with the format number to
  // repeat there.
  struct PendingBlanks {
    int firstRow, lastRow, firstCol, lastCol, xf;
  };
  // Formatted blanks in the later rows of merged areas, written when their row is reached so that
  // cell records stay in row order.
  void WritePendingBlanks(int row) {
    for (auto it = FPendingBlanks.begin(); it != FPendingBlanks.end();) {
      if (it->firstRow <= row) {
        for (int k = it->firstCol; k <= it->lastCol; ++k) {
          Bytes blank;
          blank.U16(row).U16(k).U16(it->xf);
          Put(Record(0x0201, blank.Data()));
        }
      }
      // An area waiting for rows 3 and 4 is written and kept at row 3, then written and erased at
      // row 4.
      it = it->lastRow <= row ? FPendingBlanks.erase(it) : it + 1;
    }
  }
  // A short write counts as a failure too, since the offsets depend on complete files.
  void Put(const QByteArray& bytes) {
    if (FFile->write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write a temporary file for the workbook"));
  }

  // The tables, strings and pictures belong to the caller and must outlive the writer.
  WorkbookTables& FTables;
  xls::SharedStrings& FStrings;
  QString FFolder;
  bool FGridLines;
  bool FPageBreaks;
  xls::WorkbookPictures* FPictures;
  // Collected by Row for the current sheet and emptied by EndSheet.
  std::vector<xls::WorkbookPictures::Anchor> FAnchors;
  std::unique_ptr<QFile> FFile;
  qint64 FDimensionsAt = 0;
  int FColumns = 0;
  int FRows = 0;
  std::vector<std::array<int, 4>> FMerges;
  std::vector<int> FBreaks;
  std::vector<PendingBlanks> FPendingBlanks;
};

class TfrxBIFFExport final : public GridExportFilter {
public:
  TfrxBIFFExport() {
    AddOption(
        QStringLiteral("PagesPerSheet"),
        QStringLiteral("report pages per worksheet; -1 = as many whole pages as fit (default)"),
        FPagesPerSheet);
    AddOption(
        QStringLiteral("ExportDataMode"),
        QStringLiteral("0 = one sheet without page breaks, 1 = keep the page layout (default)"),
        FExportDataMode);
    AddOption(
        QStringLiteral("ChunkSize"),
        QStringLiteral("rows per worksheet piece (default 65535); 0 = one sheet per report page"),
        FChunkSize);
    AddOption(QStringLiteral("SingleSheet"),
              QStringLiteral("collect the rows of all pages and cut them into sheets (default on)"),
              FSingleSheet);
    AddOption(QStringLiteral("PageBreaks"), QStringLiteral("page breaks written into the sheets"),
              FPageBreaks);
    AddOption(QStringLiteral("GridLines"), QStringLiteral("show grid lines (default on)"),
              FGridLines);
    AddOption(QStringLiteral("Pictures"), QStringLiteral("export pictures (default on)"),
              FPictures);
    AddOption(QStringLiteral("ExportFormulas"), QStringLiteral("export formulas (default on)"),
              FExportFormulas);
    for (auto& [name, target] :
         std::initializer_list<std::pair<const char*, QString*>>{{"Author", &FAuthor},
                                                                 {"Comment", &FComment},
                                                                 {"Keywords", &FKeywords},
                                                                 {"Revision", &FRevision},
                                                                 {"AppName", &FAppName},
                                                                 {"Subject", &FSubject},
                                                                 {"Category", &FCategory},
                                                                 {"Company", &FCompany},
                                                                 {"Title", &FTitle},
                                                                 {"Manager", &FManager}})
      AddOption(QString::fromLatin1(name), QStringLiteral("document property"), *target);
    AddOption(QStringLiteral("Password"),
              QStringLiteral("protects the workbook (fewer than 256 characters)"), FPassword);
  }
  QString ClassName() const override { return QStringLiteral("TfrxBIFFExport"); }
  QString DefaultExt() const override { return QStringLiteral(".xls"); }
  QString Description() const override { return QStringLiteral("Книга Excel 97/2000/XP"); }

protected:
  bool ExportsPictures() const override { return FPictures; }
  void CheckOptions() const override {
    // Zero passes, because Rules reads it as one sheet per report page.
    if (FChunkSize < 0)
      throw Exception(QStringLiteral("Размер блока должен быть положительным целым числом."));
    if (FPassword.size() > 255)
      throw Exception(QStringLiteral("Попытка установить пароль длиной %1 символов. Максимальная "
                                     "длина пароля равна %2 символов.")
                          .arg(FPassword.size())
                          .arg(255));
  }

  // Sheet splitting of the export options: one sheet per page (chunk size 0), N pages per sheet,
  // or as many whole pages as fit under the row limit; never more rows than a sheet holds.
  grid::SheetRules Rules() const override {
    // A chunk size of 100000 is cut to 65536 rows. The pages per sheet count only when SingleSheet
    // is off: 3 pages with the default chunk size give {3, 65535}.
    const int rows = FChunkSize > 0 ? std::min(FChunkSize, kMaxSheetRows) : kMaxSheetRows;
    if (FChunkSize == 0) return {1, kMaxSheetRows};
    if (!FSingleSheet && FPagesPerSheet > 0) return {FPagesPerSheet, rows};
    return {0, rows};
  }

  // Sheets are written first, because that fills the font, format, colour and string tables the
  // globals need. The globals are then measured, the sheet offsets worked out, and the parts
  // joined in the container. The device receives data only after the container is complete, so an
  // earlier failure leaves it untouched.
  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    QTemporaryDir dir;
    if (!dir.isValid())
      throw Exception(QStringLiteral("Cannot create a temporary folder for the workbook"));
    WorkbookTables tables;
    xls::SharedStrings strings(dir.filePath(QStringLiteral("strings.bin")));
    xls::WorkbookPictures pictures(dir.filePath(QStringLiteral("pictures.bin")));
    SheetWriter sheets(tables, strings, dir.path(), FGridLines, FPageBreaks && FExportDataMode != 0,
                       FPictures ? &pictures : nullptr);
    grid.Finish(sheets);
    // A workbook needs at least one sheet, so an empty report gets a blank one.
    if (sheets.files.empty()) {
      sheets.BeginSheet(0, {});
      sheets.EndSheet();
    }

    // Globals: everything up to the sheets' offsets is known once the sheet names are; the
    // drawing group and the string table close them, copied from their spill files, and the sheets
    // follow.
    std::vector<QString> names;
    for (std::size_t i = 0; i < sheets.files.size(); ++i)
      names.push_back(QStringLiteral("Лист%1").arg(i + 1));
    // Called twice: without offsets to learn the size, then with the real ones. Both results have
    // the same length because an offset always takes 4 bytes, and the tables must not change in
    // between.
    auto globals = [&](const std::vector<quint32>& offsets) {
      QByteArray g;
      Bytes bof;
      bof.U16(0x0600).U16(0x0005).U16(0x0DBB).U16(0x07CC).U32(0x000000C1).U32(0x00000006);
      g += Record(0x0809, bof.Data());
      g += Record(0x0042, Bytes().U16(1200).Data());  // code page: UTF-16
      if (!FPassword.isEmpty()) {
        g += Record(0x0012, Bytes().U16(1).Data());  // workbook structure protected
        g += Record(
            0x0013,
            Bytes()
                .U16(PasswordHash(exports::EncodeText(FPassword, exports::TextEncoding::Cp1251)))
                .Data());
      }
      g += Record(0x003D, Bytes()
                              .U16(0)
                              .U16(0)
                              .U16(0x3000)
                              .U16(0x2000)
                              .U16(0x0038)
                              .U16(0)
                              .U16(0)
                              .U16(1)
                              .U16(0x0258)
                              .Data());
      g += Record(0x0022, Bytes().U16(0).Data());  // dates count from 1900
      grid::CellStyle plain;
      QByteArray defaultFont;
      {
        Bytes f;
        f.U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(204).U8(0).Text(
            QStringLiteral("Arial"), false);
        defaultFont = Record(0x0031, f.Data());
      }
      // These take font numbers 0 to 3, so the cell fonts must follow directly to match the
      // numbers Font gave out.
      for (int i = 0; i < 4; ++i) g += defaultFont;
      for (const QByteArray& f : tables.fonts) g += f;
      for (const QByteArray& f : tables.formats) g += f;
      Bytes styleXf;
      styleXf.U16(0).U16(0).U16(0xFFF5).U8(0x20).U8(0).U8(0).U8(0).U32(0).U32(0).U16(0x20C0);
      // Fifteen style records take numbers 0 to 14 and the default cell record 15, which makes the
      // first cell format 16 as kFirstCellXf says.
      for (int i = 0; i < 15; ++i) g += Record(0x00E0, styleXf.Data());
      g += Record(0x00E0, Bytes()
                              .U16(0)
                              .U16(0)
                              .U16(0x0001)
                              .U8(0x20)
                              .U8(0)
                              .U8(0)
                              .U8(0)
                              .U32(0)
                              .U32(0)
                              .U16(0x20C0)
                              .Data());
      for (const QByteArray& xf : tables.xfs) g += xf;
      g +=
          Record(0x0293, Bytes().U16(0x8000).U8(0).U8(0xFF).Data());  // the built-in "Normal" style
      g += tables.palette.RecordBytes();
      for (std::size_t i = 0; i < names.size(); ++i) {
        Bytes sheet;
        sheet.U32(offsets.empty() ? 0 : offsets[i]).U16(0).Text(names[i], false);
        g += Record(0x0085, sheet.Data());
      }
      return g;
    };
    const QByteArray globalsEnd = Record(0x000A, {});
    // The first sheet starts behind all the parts summed here. With 3000 bytes of globals, no
    // pictures, 500 bytes of strings and the 4-byte end record it starts at 3504, and a sheet of
    // 2000 bytes puts the next at 5504.
    qint64 at = globals({}).size() + pictures.GroupSize() + strings.Finish() + globalsEnd.size();
    std::vector<quint32> offsets;
    for (const QString& file : sheets.files) {
      // The sheet records hold offsets in 32 bits, so a larger one would be cut off silently.
      if (at > std::numeric_limits<quint32>::max())
        throw Exception(QStringLiteral("The workbook is too large for the format"));
      offsets.push_back(quint32(at));
      at += QFileInfo(file).size();
    }
    const QByteArray head = globals(offsets);

    const QString path = dir.filePath(QStringLiteral("book.xls"));
    WriteContainer(path, [&](const ChunkWriter& write) {
      // The order must match the sum above, or the offsets would point into the wrong place. The
      // first failed write stops the rest.
      bool ok = write(head) && pictures.WriteGroup(write) && CopyFile(strings.Records(), write) &&
                write(globalsEnd);
      for (const QString& name : sheets.files) {
        QFile file(name);
        ok = ok && file.open(QIODevice::ReadOnly) && CopyFile(file, write);
      }
      return ok;
    });
    QFile book(path);
    if (!book.open(QIODevice::ReadOnly))
      throw Exception(QStringLiteral("Cannot read the written workbook back"));
    if (!CopyFile(book,
                  [&](const QByteArray& chunk) { return device.write(chunk) == chunk.size(); }))
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(device.errorString()));
  }

private:
  // The compound file: the "Workbook" stream, which `fill` writes in pieces, and the document
  // properties.
  void WriteContainer(const QString& path, const std::function<bool(const ChunkWriter&)>& fill) {
    // Failures after the sink is created are kept in `ok` and raised at the end, once the library
    // objects have been closed and released.
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink) {
      const QString message = error ? QString::fromUtf8(error->message) : QString();
      if (error) g_error_free(error);
      throw Exception(QStringLiteral("Cannot create the workbook: %1").arg(message));
    }
    GsfOutfile* outfile = gsf_outfile_msole_new(sink);
    // The container holds its own reference to the sink, so ours can go at once.
    g_object_unref(sink);
    GsfOutput* stream = gsf_outfile_new_child(outfile, "Workbook", FALSE);
    bool ok = fill([stream](const QByteArray& chunk) {
      return gsf_output_write(stream, gsize(chunk.size()),
                              reinterpret_cast<const guint8*>(chunk.constData()));
    });
    gsf_output_close(stream);
    g_object_unref(stream);
    WriteProperties(outfile);
    // The close stands first so that it runs even after a failed write.
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    g_object_unref(outfile);
    if (!ok) throw Exception(QStringLiteral("Cannot write the workbook"));
  }

  void WriteProperties(GsfOutfile* outfile) {
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    auto put = [&](const char* name, const QString& value) {
      if (value.isEmpty()) return;
      GValue* v = g_new0(GValue, 1);
      g_value_init(v, G_TYPE_STRING);
      g_value_set_string(v, value.toUtf8().constData());
      // The metadata object takes over the copied name and the value, so neither is freed here.
      gsf_doc_meta_data_insert(meta, g_strdup(name), v);
    };
    put(GSF_META_NAME_TITLE, FTitle);
    put(GSF_META_NAME_SUBJECT, FSubject);
    put(GSF_META_NAME_CREATOR, FAuthor);
    put(GSF_META_NAME_KEYWORDS, FKeywords);
    put(GSF_META_NAME_DESCRIPTION, FComment);
    bool isNumber = false;
    // Stored as an integer, so a text that is not a whole number, such as "1.2", is left out.
    if (const int revision = FRevision.toInt(&isNumber); isNumber) {
      GValue* v = g_new0(GValue, 1);
      g_value_init(v, G_TYPE_INT);
      g_value_set_int(v, revision);
      gsf_doc_meta_data_insert(meta, g_strdup(GSF_META_NAME_REVISION_COUNT), v);
    }
    put(GSF_META_NAME_GENERATOR, FAppName);
    put(GSF_META_NAME_CATEGORY, FCategory);
    put(GSF_META_NAME_COMPANY, FCompany);
    put(GSF_META_NAME_MANAGER, FManager);
    // The flag selects which properties go into which stream. The names start with the control
    // character 5, written in octal because a hexadecimal escape would swallow the D of
    // "Document".
    for (auto [name, docInfo] :
         {std::pair<const char*, gboolean>{"\005SummaryInformation", FALSE},
          std::pair<const char*, gboolean>{"\005DocumentSummaryInformation", TRUE}}) {
      GsfOutput* out = gsf_outfile_new_child(outfile, name, FALSE);
      gsf_doc_meta_data_write_to_msole(meta, out, docInfo);
      gsf_output_close(out);
      g_object_unref(out);
    }
    g_object_unref(meta);
  }

  int FPagesPerSheet = -1;
  int FExportDataMode = 1;
  int FChunkSize = 65535;
  bool FSingleSheet = true;
  bool FPageBreaks = false;
  bool FGridLines = true;
  bool FPictures = true;
  bool FExportFormulas = true;
  QString FAuthor, FComment, FKeywords, FRevision, FAppName, FSubject, FCategory, FCompany, FTitle,
      FManager;
  QString FPassword;
};

}  // namespace

// The class is local to this source file, so callers create the filter through this function.
std::unique_ptr<TfrxCustomExportFilter> NewTfrxBIFFExport() {
  return std::make_unique<TfrxBIFFExport>();
}

}  // namespace zarvel
