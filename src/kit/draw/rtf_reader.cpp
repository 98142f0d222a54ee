// An RTF reader into QTextDocument: a tokenizer and a stack of group states.

#include "kit/draw/rtf_reader.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace zarvel {

namespace {

// Turns RTF bytes into formatted text in a QTextDocument. One pass over the bytes splits them into
// braces, control words and characters; a stack of group states holds the destination and the
// formatting in force, so a closing brace brings back what applied before the group. Characters
// gather in pending buffers and reach the document only when flushed, with the character format of
// the top state. Pending text must therefore be flushed before the state or the cursor changes.
// Font and colour tables fill lookup lists that later control words index, so they have to come
// before the text that uses them.
constexpr double kPixelsPerTwip = 96.0 / 1440.0;
constexpr int kMaxGroupDepth =
    256;  // deeper nesting is read as if flat, so input cannot exhaust the stack

// What text in a group does.
enum class Destination { Text, Skip, FontTable, ColorTable };

// Copied whole when a group opens and dropped when it closes, so whatever must end with its group
// belongs here; the font and colour tables, the skip counter and the table position live in the
// reader instead, because they outlast groups.
struct GroupState {
  Destination Dest = Destination::Text;
  QTextCharFormat Char;
  QTextBlockFormat Block;
  int FontSizeHalfPoints = 24;
  int CodePage = 0;  // 0: the document's
  int UnicodeSkip = 1;
  bool InTable = false;
  // Font table entry being read.
  int FontNumber = -1;
};

// Created on first use by either \fcharset or the end of the name, so an entry can have a code
// page and still no name.
struct FontEntry {
  QString Name;
  int CodePage = 0;  // 0: the document's
};

// Charsets not listed, including 0, give 1252, so a font that states its charset never falls back
// to the document's code page.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 204: return 1251;
    case 238: return 1250;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 163: return 1258;
    case 222: return 874;
    default: return 1252;
  }
}

// Bytes in a Windows code page as Unicode, through the C library's converters.
QString DecodeCodePage(const QByteArray& bytes, int codePage) {
  const QByteArray name = "CP" + QByteArray::number(codePage);
  // A code page the converter does not know falls back to Latin-1, so the text keeps its length
  // and its ASCII part stays readable.
  iconv_t cd = iconv_open("UTF-16LE", name.constData());
  if (cd == iconv_t(-1)) return QString::fromLatin1(bytes);
  QString result;
  // Four output bytes for each input byte, plus a few spare, leave room for two UTF-16 units per
  // byte.
  QByteArray out(bytes.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  // A pass normally converts everything; it runs again only after a byte that could not be
  // converted. What was converted before that byte is appended first, which keeps the order, and
  // stepping over the byte guarantees that the loop ends.
  while (inLeft > 0) {
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    result.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()),
                                     qsizetype((size_t(out.size()) - outLeft) / 2)));
    if (rc == size_t(-1) && inLeft > 0) {
      // A byte the code page leaves undefined: keep its value.
      result.append(QChar(static_cast<unsigned char>(*in)));
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return result;
}

class RtfReader {
public:
  // The data is held by reference and must outlive the reader.
  RtfReader(const QByteArray& data, QTextDocument& document, double scale)
      : FData(data), FDocument(document), FCursor(&document), FScale(scale) {}

  void Read() {
    GroupState initial;
    FStates.push_back(initial);
    // Needs the pushed state, since it works on the top of the stack.
    ApplySize();
    FCursor.setCharFormat(State().Char);
    int depth = 0;
    while (FPos < FData.size()) {
      const char c = FData[FPos];
      if (c == '{') {
        ++FPos;
        // The text so far belongs to the outer group and is written before the state is copied.
        FlushText();
        if (depth < kMaxGroupDepth) FStates.push_back(State());
        ++depth;
      } else if (c == '}') {
        ++FPos;
        FlushText();
        // Mirrors the limit on opening: with 257 groups open only 256 were pushed, so the 257th
        // closing brace pops nothing. The size test keeps the initial state, so State() has
        // something to return even with surplus braces.
        if (depth <= kMaxGroupDepth && FStates.size() > 1) {
          FStates.pop_back();
        }
        if (--depth <= 0) break;  // the document's own group has ended
      } else if (c == '\\') {
        ReadControl();
      } else if (c == '\r' || c == '\n') {
        // Bare line ends only wrap the RTF source; paragraphs come from control words.
        ++FPos;
      } else {
        ++FPos;
        Text(QChar(static_cast<unsigned char>(c)), c);
      }
    }
    // Data that stops without its closing brace still has text waiting here.
    FlushText();
    FCursor.setBlockFormat(State().Block);
  }

private:
  GroupState& State() { return FStates.back(); }

  void ReadControl() {
    ++FPos;  // the backslash
    if (FPos >= FData.size()) return;
    const char c = FData[FPos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++FPos;
      switch (c) {
        // Two hex digits give one byte in the current code page: \'e9 is 0xE9. Both places are
        // passed over even if they are not hex, and running past the end of the data simply ends
        // the main loop.
        case '\'': {
          bool ok = false;
          const int byte = FData.mid(FPos, 2).toInt(&ok, 16);
          FPos += 2;
          if (ok) HexByte(char(byte));
          return;
        }
        // Marks the group before its control word is read, so that word and the rest of the group
        // change nothing visible.
        case '*': State().Dest = Destination::Skip; return;
        // Characters made by a control pass 0 as their byte, so the font and colour tables cannot
        // take them for a name's letter or a closing semicolon.
        case '~': Text(QChar(0x00A0), 0); return;
        case '_': Text(QChar(0x2011), 0); return;
        case '-': return;  // optional hyphen
        case '\r':
        case '\n': Paragraph(); return;
        default: Text(QChar(static_cast<unsigned char>(c)), c); return;  // \\ \{ \}
      }
    }
    const qsizetype start = FPos;
    while (FPos < FData.size() && std::isalpha(static_cast<unsigned char>(FData[FPos])) &&
           FPos - start < 32)
      ++FPos;
    const QByteArray word = FData.mid(start, FPos - start);
    bool hasParam = false;
    long param = 0;
    const qsizetype numberStart = FPos;
    if (FPos < FData.size() &&
        (FData[FPos] == '-' || std::isdigit(static_cast<unsigned char>(FData[FPos])))) {
      // Takes the sign or the first digit. A lone minus is consumed too, but its conversion fails
      // and the word counts as having no number.
      ++FPos;
      while (FPos < FData.size() && std::isdigit(static_cast<unsigned char>(FData[FPos])) &&
             FPos - numberStart < 10)
        ++FPos;
      param = FData.mid(numberStart, FPos - numberStart).toLong(&hasParam);
    }
    if (FPos < FData.size() && FData[FPos] == ' ') ++FPos;  // the delimiter belongs to the word
    // Clamped while still a long, so the narrowing to int cannot overflow and later arithmetic on
    // the value stays small.
    Control(word, hasParam, int(std::clamp(param, -1000000L, 1000000L)));
  }

  void Control(const QByteArray& word, bool hasParam, int param) {
    GroupState& s = State();
    // A switch such as \b with no number means on, and \b0 means off.
    const int value = hasParam ? param : 1;
    // Unicode characters count in every destination (their replacement bytes must be skipped).
    if (word == "u") {
      Text(QChar(char16_t(param < 0 ? param + 65536 : param)), 0);
      FSkip = s.UnicodeSkip;
      return;
    }
    if (word == "uc") {
      s.UnicodeSkip = std::max(0, param);
      return;
    }
    if (s.Dest == Destination::FontTable) {
      // The number stays in the group state until the name's semicolon arrives, which ties name
      // and charset to the same entry.
      if (word == "f")
        s.FontNumber = param;
      else if (word == "fcharset" && s.FontNumber >= 0)
        FFonts[s.FontNumber].CodePage = CodePageOfCharset(param);
      return;
    }
    if (s.Dest == Destination::ColorTable) {
      if (word == "red")
        FColor.setRed(std::clamp(param, 0, 255));
      else if (word == "green")
        FColor.setGreen(std::clamp(param, 0, 255));
      else if (word == "blue")
        FColor.setBlue(std::clamp(param, 0, 255));
      // Tells an entry with components from an empty one; an entry that is only a semicolon stays
      // an invalid colour.
      FColorSet = true;
      return;
    }
    if (s.Dest == Destination::Skip) return;

    // Everything below may change the formatting, so text read so far is written with the old one
    // first. The reference s stays valid, as flushing does not touch the stack.
    FlushText();
    if (word == "fonttbl")
      s.Dest = Destination::FontTable;
    else if (word == "colortbl")
      s.Dest = Destination::ColorTable;
    else if (IsSkippedDestination(word))
      s.Dest = Destination::Skip;
    else if (word == "ansicpg")
      FDocumentCodePage = param;
    else if (word == "par")
      Paragraph();
    else if (word == "line")
      Text(QChar::LineSeparator, 0);
    else if (word == "tab")
      Text(u'\t', 0);
    else if (word == "emdash")
      Text(QChar(0x2014), 0);
    else if (word == "endash")
      Text(QChar(0x2013), 0);
    else if (word == "bullet")
      Text(QChar(0x2022), 0);
    else if (word == "lquote")
      Text(QChar(0x2018), 0);
    else if (word == "rquote")
      Text(QChar(0x2019), 0);
    else if (word == "ldblquote")
      Text(QChar(0x201C), 0);
    else if (word == "rdblquote")
      Text(QChar(0x201D), 0);
    else if (word == "plain") {
      // Drops the family and the colours along with the styles; the size has to be applied again
      // because it is a property of the format just replaced.
      s.Char = QTextCharFormat();
      s.FontSizeHalfPoints = 24;
      ApplySize();
    } else if (word == "b")
      s.Char.setFontWeight(value ? QFont::Bold : QFont::Normal);
    else if (word == "i")
      s.Char.setFontItalic(value != 0);
    else if (word == "ul")
      s.Char.setFontUnderline(value != 0);
    else if (word == "ulnone")
      s.Char.setFontUnderline(false);
    else if (word == "strike")
      s.Char.setFontStrikeOut(value != 0);
    else if (word == "super")
      s.Char.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (word == "sub")
      s.Char.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (word == "nosupersub")
      s.Char.setVerticalAlignment(QTextCharFormat::AlignNormal);
    else if (word == "fs") {
      // The lower bound keeps a zero or negative size out of the format.
      s.FontSizeHalfPoints = std::clamp(param, 1, 3276);
      ApplySize();
    } else if (word == "f") {
      // A number missing from the font table leaves the current font and code page alone.
      const auto font = FFonts.find(param);
      if (font != FFonts.end()) {
        if (!font->second.Name.isEmpty()) s.Char.setFontFamilies({font->second.Name});
        s.CodePage = font->second.CodePage ? font->second.CodePage : FDocumentCodePage;
      }
    } else if (word == "cf") {
      // Index 0 is the automatic colour, so it clears the setting, as does an index beyond the
      // table. With \colortbl;\red255; the red is entry 1 and \cf1 selects it.
      if (param > 0 && param < int(FColors.size()))
        s.Char.setForeground(FColors[std::size_t(param)]);
      else
        s.Char.clearForeground();
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
      if (param > 0 && param < int(FColors.size()))
        s.Char.setBackground(FColors[std::size_t(param)]);
      else
        s.Char.clearBackground();
    } else if (word == "pard") {
      // Also leaves table mode, so a table paragraph has to repeat \intbl after \pard; otherwise
      // the next text goes below the table.
      s.Block = QTextBlockFormat();
      s.InTable = false;
    } else if (word == "ql")
      s.Block.setAlignment(Qt::AlignLeft);
    else if (word == "qr")
      s.Block.setAlignment(Qt::AlignRight);
    else if (word == "qc")
      s.Block.setAlignment(Qt::AlignHCenter);
    else if (word == "qj")
      s.Block.setAlignment(Qt::AlignJustify);
    else if (word == "li")
      s.Block.setLeftMargin(Twips(param));
    else if (word == "ri")
      s.Block.setRightMargin(Twips(param));
    else if (word == "fi")
      s.Block.setTextIndent(Twips(param));
    else if (word == "sb")
      s.Block.setTopMargin(Twips(param));
    else if (word == "sa")
      s.Block.setBottomMargin(Twips(param));
    else if (word == "intbl")
      s.InTable = true;
    else if (word == "trowd")
      FCellRights.clear();
    else if (word == "cellx")
      FCellRights.push_back(Twips(param));
    else if (word == "cell")
      Cell();
    else if (word == "row")
      FRowEnded = true;
    // Anything else changes nothing we show.
  }

  static bool IsSkippedDestination(const QByteArray& word) {
    // Words are compared whole, so each header and footer variant needs its own entry. The
    // skipping lasts until the group closes: a field's instruction disappears while its result, in
    // a sibling group, is still read.
    static const char* const kSkipped[] = {"stylesheet",
                                           "info",
                                           "pict",
                                           "object",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "footnote",
                                           "fldinst",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "revtbl",
                                           "filetbl",
                                           "annotation",
                                           "atnid",
                                           "atnauthor",
                                           "bkmkstart",
                                           "bkmkend",
                                           "nonshppict",
                                           "shp",
                                           "private",
                                           "mmathPr",
                                           "pgdsctbl",
                                           "listtext",
                                           "fontemb",
                                           "fontfile"};
    for (const char* skipped : kSkipped)
      if (word == skipped) return true;
    return false;
  }

  // A twip is 1/15 pixel at 96 dots per inch: 720 twips at scale 2 give 96.
  double Twips(int twips) const { return twips * kPixelsPerTwip * FScale; }

  void ApplySize() {
    // Half-points to points to pixels: 24 is 12 points, or 16 pixels at scale 1.
    const double pixels = State().FontSizeHalfPoints / 2.0 * 96.0 / 72.0 * FScale;
    State().Char.setProperty(QTextFormat::FontPixelSize, std::max(1, int(std::lround(pixels))));
  }

  // Takes one decoded character and sends it where the group's destination says. The byte is the
  // raw source character, or 0 when a control word made the character.
  void Text(QChar c, char byte) {
    // Comes before the destination test, because replacement characters are counted in skipped
    // groups too.
    if (FSkip > 0) {
      --FSkip;
      return;
    }
    GroupState& s = State();
    if (s.Dest == Destination::FontTable) {
      // The semicolon ends the name; the name is cleared even without a font number, so it cannot
      // run into the next one.
      if (byte == ';') {
        if (s.FontNumber >= 0) FFonts[s.FontNumber].Name = FFontName.trimmed();
        FFontName.clear();
      } else if (byte) {
        FFontName.append(c);
      }
      return;
    }
    if (s.Dest == Destination::ColorTable) {
      if (byte == ';') {
        FColors.push_back(FColorSet ? FColor : QColor());
        // Back to black, so a component the next entry leaves out counts as 0.
        FColor = QColor(0, 0, 0);
        FColorSet = false;
      }
      return;
    }
    if (s.Dest != Destination::Text) return;
    // Bytes from hex escapes came before this character and have to be decoded first to keep the
    // order.
    FlushBytes();
    FText.append(c);
  }

  void HexByte(char byte) {
    if (FSkip > 0) {
      --FSkip;
      return;
    }
    if (State().Dest == Destination::FontTable) {
      FFontName.append(DecodeCodePage(QByteArray(1, byte), FDocumentCodePage));
      return;
    }
    if (State().Dest != Destination::Text) return;
    // Collected rather than decoded at once, so a character made of several bytes in a multi-byte
    // code page is converted as a whole.
    FBytes.append(byte);
  }

  void FlushBytes() {
    if (FBytes.isEmpty()) return;
    FText.append(DecodeCodePage(FBytes, State().CodePage ? State().CodePage : FDocumentCodePage));
    FBytes.clear();
  }

  void FlushText() {
    FlushBytes();
    if (FText.isEmpty()) return;
    // May move the cursor into or out of a table, so it has to precede the insertion.
    EnterTableIfNeeded();
    FCursor.insertText(FText, State().Char);
    FText.clear();
  }

  void Paragraph() {
    FlushText();
    EnterTableIfNeeded();
    // Paragraph settings count as they stand at the paragraph's end, so they are applied to the
    // finished block. The new block starts with the same ones, which carry over until changed.
    FCursor.setBlockFormat(State().Block);
    FCursor.insertBlock(State().Block, State().Char);
  }

  // Puts the cursor into the table when a table paragraph begins, or after it when a paragraph
  // outside the table follows one.
  void EnterTableIfNeeded() {
    if (State().InTable) {
      if (!FTable) {
        // The first row's cell edges fix the number of columns for the whole table; with no edges
        // there is one column.
        const int columns = std::max<int>(1, int(FCellRights.size()));
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellPadding(2 * FScale);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        QList<QTextLength> widths;
        double left = 0;
        for (double right : FCellRights) {
          // Edges are measured from the left, widths are the differences: edges at 96 and 288 give
          // columns of 96 and 192. The minimum of 1 covers edges that repeat or go backwards.
          widths << QTextLength(QTextLength::FixedLength, std::max(1.0, right - left));
          left = right;
        }
        if (!widths.isEmpty()) format.setColumnWidthConstraints(widths);
        FTable = FCursor.insertTable(1, columns, format);
        FRow = 0;
        FColumn = 0;
        FRowEnded = false;
        FCursor = FTable->cellAt(0, 0).firstCursorPosition();
      } else if (FRowEnded) {
        // The row is added only when more table content arrives, so the end of the last row leaves
        // no empty row behind.
        FTable->appendRows(1);
        FRow = FTable->rows() - 1;
        FColumn = 0;
        FRowEnded = false;
        FCursor = FTable->cellAt(FRow, 0).firstCursorPosition();
      }
    } else if (FTable) {
      // From the last cell, the next block is the one after the table. Forgetting the table makes
      // later table text start a new one.
      FCursor = FTable->lastCursorPosition();
      FCursor.movePosition(QTextCursor::NextBlock);
      FTable = nullptr;
    }
  }

  void Cell() {
    FlushText();
    // An empty cell has no text to flush, so this call is what opens the table or the new row for
    // it.
    EnterTableIfNeeded();
    if (!FTable) return;
    // After the last column the cursor stays where it is, so surplus cells add their text there.
    if (FColumn + 1 < FTable->columns()) {
      ++FColumn;
      FCursor = FTable->cellAt(FRow, FColumn).firstCursorPosition();
    }
  }

  const QByteArray& FData;
  QTextDocument& FDocument;
  // The one insertion point; paragraphs, cells and tables all move it.
  QTextCursor FCursor;
  double FScale;
  qsizetype FPos = 0;
  std::vector<GroupState> FStates;
  std::map<int, FontEntry> FFonts;
  QString FFontName;
  std::vector<QColor> FColors;
  QColor FColor{0, 0, 0};
  bool FColorSet = false;
  int FDocumentCodePage = 1252;
  int FSkip = 0;
  QString FText;
  // Raw bytes not yet decoded; they always follow what is already in FText.
  QByteArray FBytes;
  std::vector<double> FCellRights;
  // Owned by the document; null while the cursor is outside a table.
  QTextTable* FTable = nullptr;
  int FRow = 0;
  int FColumn = 0;
  bool FRowEnded = false;
};

}  // namespace

bool ReadRtf(const QByteArray& rtf, QTextDocument& document, double scale) {
  document.clear();
  // Bytes in front of the opening group are dropped, so reading starts at its brace.
  const qsizetype start = rtf.indexOf("{\\rtf");
  if (start < 0) return false;
  const QByteArray data = rtf.mid(start);
  RtfReader reader(data, document, scale);
  reader.Read();
  return true;
}

}  // namespace zarvel
