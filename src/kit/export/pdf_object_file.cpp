/*
 * Finds objects through the cross-reference table and cuts them out of the file by scanning their
 * syntax. The constructor runs ReadTable, which keeps just the place of each subsection's entries.
 * A lookup then goes to the file: OffsetOf reads one entry, Head reads from that offset until
 * FindObjectEnd meets a keyword, and Body checks the object's header. Object, Text and StreamData
 * build on this path and differ in what may follow the head. They do not look at FReadable, so
 * callers ask Readable() first.
 */
#include "kit/export/pdf_object_file.h"

#include "kit/export/pdf_dictionary_text.h"
#include "kit/export/pdf_syntax.h"

#include <QString>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <algorithm>
#include <cctype>
#include <exception>

namespace zarvel {

namespace {

// Every cross-reference entry is 20 bytes: "oooooooooo ggggg n" and a two-byte line end.
constexpr qint64 kEntrySize = 20;
constexpr int kEntriesPerRead = 1024;
constexpr qint64 kHeadChunk = 512;
// Head stops growing at this size, after 2048 chunks, so an object whose end is never found cannot
// pull the whole file into memory.
constexpr qint64 kLongestHead = 1 << 20;

qsizetype SkipSpace(const QByteArray& text, qsizetype at) {
  while (at < text.size() && IsPdfSpace(text[at])) ++at;
  return at;
}

// Reads the unsigned integer at `at`, moving `at` past it; nothing when there is none.
std::optional<qint64> ReadNumber(const QByteArray& text, qsizetype& at) {
  const qsizetype start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  // At most 18 digits are taken, so neither toLongLong nor the sum of two such numbers can
  // overflow 64 bits.
  if (at == start || at - start > 18) return std::nullopt;
  return text.mid(start, at - start).toLongLong();
}

struct Entry {
  qint64 Offset = 0;
  int Gen = 0;
  bool InUse = false;
};

// The entry at the start of `bytes`; nothing when they hold no well-formed entry.
std::optional<Entry> ParseEntry(QByteArrayView bytes) {
  if (bytes.size() < kEntrySize) return std::nullopt;
  const char* e = bytes.data();
  for (int i = 0; i < 18; ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(e[i])) != 0;
    // Bytes 10 and 16 are the separators and the others up to 15 are digits; byte 17, the type
    // letter, is checked below.
    if ((i == 10 || i == 16) ? e[i] != ' ' : (i < 17 && !digit)) return std::nullopt;
  }
  if ((e[17] != 'n' && e[17] != 'f') || !IsPdfSpace(e[18]) || !IsPdfSpace(e[19]))
    return std::nullopt;
  // "0000000015 00000 n" gives offset 15, generation 0, in use. Ten and five digits always fit the
  // types they go into.
  return Entry{QByteArray(e, 10).toLongLong(), QByteArray(e + 11, 5).toInt(), e[17] == 'n'};
}

// A filter may be a name or an array; [/FlateDecode] counts as the name alone, while a chain of
// two filters does not and leaves the data as stored.
bool IsFlate(QPDFObjectHandle filter) {
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  return filter.isName() && filter.getName() == "/FlateDecode";
}

// Where the object's own part ends in `text`: the position of its first "stream" or "endobj"
// keyword, read item by item so that names (/BitstreamVeraSans), strings and comments holding
// those letters do not count; -1 when `text` ends first. The scan goes on from `resume`, which it
// leaves at the start of the last item it read, as that item may go on in a longer text.
qsizetype FindObjectEnd(const QByteArray& text, qsizetype& resume) {
  const qsizetype n = text.size();
  qsizetype i = resume;
  while (i < n) {
    resume = i;
    const char c = text[i];
    if (IsPdfSpace(c) || c == '%') {
      i = SkipPdfSpaceAndComments(text, i);
    } else if (c == '(') {
      i = PdfStringEnd(text, i);
    } else if ((c == '<' || c == '>') && i + 1 < n && text[i + 1] == c) {
      // "<<" and ">>" are stepped over as pairs, so that the opening of a dictionary is not taken
      // for a hexadecimal string and its keys skipped up to the next '>'.
      i += 2;
    } else if (c == '<') {
      const qsizetype close = text.indexOf('>', i);
      i = close < 0 ? n : close + 1;
    } else if (c != '/' && EndsPdfToken(c)) {
      ++i;
    } else {
      const qsizetype end = PdfTokenEnd(text, i);
      const QByteArrayView token(text.constData() + i, end - i);
      // A keyword touching the end of the text is not accepted yet: the next chunk may continue
      // it. As `resume` still points at its start, it is read again whole.
      if (end < n && (token == QByteArrayView("stream") || token == QByteArrayView("endobj")))
        return i;
      i = end;
    }
  }
  return -1;
}

}  // namespace

PdfObjectFile::PdfObjectFile(const QString& fileName) : FFile(fileName) {
  FContext.setSuppressWarnings(true);
  FReadable = FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && ReadTable();
}

// May return fewer bytes than asked for near the end of the file, and none for a bad offset;
// callers compare the content or the size instead of relying on `length`.
QByteArray PdfObjectFile::ReadAt(qint64 offset, qint64 length) {
  if (offset < 0 || !FFile.seek(offset)) return {};
  return FFile.read(length);
}

bool PdfObjectFile::ReadTable() {
  const qint64 size = FFile.size();
  const QByteArray tail = ReadAt(std::max<qint64>(0, size - 1024), 1024);
  // The last "startxref" is the one in force, hence the search from the back.
  qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0) return false;
  at = SkipSpace(tail, at + 9);
  const std::optional<qint64> xref = ReadNumber(tail, at);
  // A cross-reference stream starts with an object header instead of "xref", so such files are
  // turned down here.
  if (!xref || *xref >= size || ReadAt(*xref, 4) != "xref") return false;
  FXrefOffset = *xref;

  qint64 position = *xref + 4;
  while (position < size) {
    const QByteArray line = ReadAt(position, 64);
    qsizetype i = SkipSpace(line, 0);
    if (line.mid(i, 7) == "trailer") {
      position += i + 7;
      break;
    }
    // A subsection header such as "0 6" and a line feed leaves `i` at 4: the entries start 4 bytes
    // after `position`, and the next header follows 6 * 20 = 120 bytes later.
    const std::optional<qint64> first = ReadNumber(line, i);
    while (i < line.size() && line[i] == ' ') ++i;
    const std::optional<qint64> count = ReadNumber(line, i);
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == '\r') ++i;
    if (i < line.size() && line[i] == '\n') ++i;
    // The limit keeps every object number of the subsection, and First + Count, within int for the
    // narrowing below and for OffsetOf.
    if (!first || !count || *first + *count > (1 << 30)) return false;
    const Subsection subsection{int(*first), int(*count), position + i};
    // Only the first entry is tested here, enough to notice a header whose line end was misjudged;
    // the others are checked when they are read.
    if (subsection.Count > 0 && !ParseEntry(ReadAt(subsection.Entries, kEntrySize))) return false;
    FSubsections.push_back(subsection);
    position = subsection.Entries + subsection.Count * kEntrySize;
  }
  QByteArray trailer = ReadAt(position, 1 << 16);
  const qsizetype end = trailer.indexOf("startxref");
  // Also the way out when the loop ran off the file without meeting "trailer": the read then
  // yields nothing.
  if (end < 0) return false;
  trailer.truncate(end);
  FTrailer = trailer.trimmed();
  // Any of these keys means that objects may be listed outside this table or be encrypted, which
  // the lookups here do not handle.
  return FTrailer.startsWith("<<") && !HasTopLevelKey(FTrailer, "/Prev") &&
         !HasTopLevelKey(FTrailer, "/XRefStm") && !HasTopLevelKey(FTrailer, "/Encrypt");
}

void PdfObjectFile::ForEachObject(const std::function<void(QPDFObjGen, qint64)>& visit) {
  for (const Subsection& subsection : FSubsections)
    for (int done = 0; done < subsection.Count; done += kEntriesPerRead) {
      const int n = std::min(kEntriesPerRead, subsection.Count - done);
      const QByteArray entries = ReadAt(subsection.Entries + done * kEntrySize, n * kEntrySize);
      for (int k = 0; k < n; ++k) {
        // After a short read the slice start is held at the end of the buffer, as sliced() must
        // not go beyond it; the empty view then parses to no entry.
        const std::optional<Entry> entry = ParseEntry(
            QByteArrayView(entries).sliced(std::min<qsizetype>(k * kEntrySize, entries.size())));
        if (entry && entry->InUse && entry->Offset > 0)
          visit(QPDFObjGen(subsection.First + done + k, entry->Gen), entry->Offset);
      }
    }
}

// Rescans only from `resume` after each chunk, so a long dictionary is not read from its start
// every time. When no keyword turns up, the head comes back uncut, and Text and StreamData find
// out by looking at the bytes that follow it.
QByteArray PdfObjectFile::Head(qint64 offset) {
  QByteArray head;
  qsizetype resume = 0;
  while (head.size() < kLongestHead) {
    const QByteArray chunk = ReadAt(offset + head.size(), kHeadChunk);
    if (chunk.isEmpty()) break;
    head += chunk;
    const qsizetype end = FindObjectEnd(head, resume);
    if (end >= 0) {
      head.truncate(end);
      break;
    }
  }
  return head;
}

std::optional<qint64> PdfObjectFile::OffsetOf(QPDFObjGen id) {
  for (const Subsection& s : FSubsections) {
    if (id.getObj() < s.First || id.getObj() >= s.First + s.Count) continue;
    const std::optional<Entry> entry =
        ParseEntry(ReadAt(s.Entries + (id.getObj() - s.First) * kEntrySize, kEntrySize));
    // The generation has to match too: a reference to an earlier generation of a reused number
    // names an object that is gone.
    if (!entry || !entry->InUse || entry->Gen != id.getGen()) return std::nullopt;
    return entry->Offset;
  }
  return std::nullopt;
}

QByteArray PdfObjectFile::Body(QPDFObjGen id, const QByteArray& head) const {
  qsizetype at = SkipSpace(head, 0);
  const std::optional<qint64> number = ReadNumber(head, at);
  at = SkipSpace(head, at);
  const std::optional<qint64> gen = ReadNumber(head, at);
  at = SkipSpace(head, at);
  // Guards against a table entry that points at another object or into the middle of one. A number
  // that could not be read is an empty optional, which differs from any id.
  if (number != id.getObj() || gen != id.getGen() || head.mid(at, 3) != "obj") return {};
  return head.mid(at + 3);
}

QPDFObjectHandle PdfObjectFile::Object(QPDFObjGen id) {
  const std::optional<qint64> offset = OffsetOf(id);
  if (!offset) return QPDFObjectHandle::newNull();
  const QByteArray body = Body(id, Head(*offset));
  if (body.trimmed().isEmpty()) return QPDFObjectHandle::newNull();
  try {
    // Parsing against FContext lets the text hold references; they become handles of that context.
    return QPDFObjectHandle::parse(&FContext, body.toStdString(), id.unparse(' '));
  } catch (const std::exception&) {
    return QPDFObjectHandle::newNull();
  }
}

QByteArray PdfObjectFile::Text(QPDFObjGen id) {
  const std::optional<qint64> offset = OffsetOf(id);
  if (!offset) return {};
  const QByteArray head = Head(*offset);
  // Head also stops at "stream", at the size limit or at the end of the file, so the keyword
  // itself must be seen before the text counts as complete.
  if (ReadAt(*offset + head.size(), 6) != "endobj") return {};
  return Body(id, head);
}

std::optional<std::string> PdfObjectFile::StreamData(QPDFObjGen id) {
  const std::optional<qint64> offset = OffsetOf(id);
  if (!offset) return std::nullopt;
  const QByteArray head = Head(*offset);
  const QByteArray keyword = ReadAt(*offset + head.size(), 8);
  if (!keyword.startsWith("stream")) return std::nullopt;
  QPDFObjectHandle dictionary = Object(id);
  if (!dictionary.isDictionary()) return std::nullopt;
  QPDFObjectHandle length = dictionary.getKey("/Length");
  // FContext cannot resolve the reference, so a length kept in its own object is fetched through
  // the table.
  if (length.isIndirect()) length = Object(length.getObjGen());
  if (!length.isInteger() || length.getIntValue() < 0) return std::nullopt;
  // The data starts after the keyword's line end: CR LF or LF.
  qint64 start = *offset + head.size() + 6;
  if (keyword.mid(6, 2) == "\r\n")
    start += 2;
  else if (keyword.mid(6, 1) == "\n")
    start += 1;
  const QByteArray raw = ReadAt(start, length.getIntValue());
  // A stream cut off by the end of the file gives nothing instead of partial data.
  if (raw.size() != length.getIntValue()) return std::nullopt;
  QPDFObjectHandle filter = dictionary.getKey("/Filter");
  if (filter.isIndirect()) filter = Object(filter.getObjGen());
  // Font programs are stored deflated without parameters; anything else is hashed as stored.
  if (!IsFlate(filter) || !dictionary.getKey("/DecodeParms").isNull()) return raw.toStdString();
  std::string data;
  Pl_String sink("stream data", nullptr, data);
  Pl_Flate inflate("inflate", &sink, Pl_Flate::a_inflate);
  inflate.write(reinterpret_cast<const unsigned char*>(raw.constData()), size_t(raw.size()));
  // finish() flushes what the inflater still holds into `data`, so it must come before the return.
  inflate.finish();
  return data;
}

}  // namespace zarvel
