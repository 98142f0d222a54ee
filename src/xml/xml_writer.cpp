/*
 * Turns element trees into XML text, gathered in FBuffer and passed to the stream in large blocks.
 * A caller either hands over a whole tree with WriteRootItem, which flushes at the end, or pairs
 * WriteElementStart with WriteElementEnd. The destructor writes nothing, so Flush must follow the
 * last single piece. Subtrees that are still unloaded are read back just before they are written
 * and dropped again afterwards.
 */
#include "xml/xml_writer.h"

#include "base/ansi_codepage.h"
#include "base/ascii_text.h"
#include "base/exception.h"
#include "xml/xml_arena.h"
#include "xml/xml_item_layout.h"
#include "xml/xml_reader.h"

#include <vector>

namespace zarvel {
namespace {

// The buffer goes to the stream once it holds more than this; texts longer than this bypass it.
constexpr std::size_t kFlushSize = std::size_t{64} << 10;

}  // namespace

TfrxXMLWriter::TfrxXMLWriter(QIODevice& stream) : FStream(stream), FArena(nullptr) {
  // WriteLine checks the size only after a line is complete, so the buffer passes kFlushSize
  // before it is emptied; the slack takes short lines without a reallocation.
  FBuffer.reserve(kFlushSize + 4096);
}

TfrxXMLWriter::TfrxXMLWriter(QIODevice& stream, detail::XmlArena& arena)
    : FStream(stream), FArena(&arena) {
  FBuffer.reserve(kFlushSize + 4096);
}

TfrxXMLWriter::~TfrxXMLWriter() = default;

void TfrxXMLWriter::Flush() {
  if (FBuffer.empty()) return;
  const qint64 size = static_cast<qint64>(FBuffer.size());
  const qint64 written = FStream.write(FBuffer.data(), size);
  // Cleared before the check, so bytes of a failed write are not sent again by a later Flush.
  FBuffer.clear();
  if (written != size) throw Exception(QStringLiteral("Stream write error"));
}

void TfrxXMLWriter::WriteLine() {
  if (FAutoIndent) FBuffer += "\r\n";
  if (FBuffer.size() > kFlushSize) Flush();
}

void TfrxXMLWriter::AppendName(std::string_view name) {
  if (IsAscii(name))
    FBuffer += name;
  else
    FBuffer += Utf8ToAnsi(name);
}

void TfrxXMLWriter::AppendText(std::string_view text) {
  if (text.size() <= kFlushSize) {
    FBuffer += text;
    return;
  }
  // What is already buffered precedes this text in the document, so it has to reach the stream
  // first.
  Flush();
  const qint64 size = static_cast<qint64>(text.size());
  if (FStream.write(text.data(), size) != size)
    throw Exception(QStringLiteral("Stream write error"));
}

void TfrxXMLWriter::WriteHeader() {
  FBuffer += R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";
  WriteLine();
}

// Leaves the tag open; the caller adds ">" or "/>". Text is not escaped here. Name "a", text
// x="1", unloadable and level 2 give two blanks and then <a x="1" ld="0".
void TfrxXMLWriter::WriteStartTag(std::string_view name, std::string_view text, bool unloadable,
                                  int level) {
  FBuffer.append(static_cast<std::size_t>(level), ' ');
  FBuffer += '<';
  AppendName(name);
  if (!text.empty() || unloadable) {
    // Empty text with the marker yields two blanks: the reader's Tag::Text() drops the first, and
    // the marker that FindUnloadMarker looks for begins with a blank itself.
    if (text.empty() || text.front() != ' ') FBuffer += ' ';
    AppendText(text);
    if (unloadable) FBuffer += R"( ld="0")";
  }
}

void TfrxXMLWriter::WriteOpeningLine(const TfrxXMLItem* item, int level) {
  const std::string_view name = item->NameUtf8();
  WriteStartTag(name, item->TextUtf8(), item->Unloadable(), level);
  // Children win over a value: an element with both is written without its value.
  if (item->Count() > 0) {
    FBuffer += '>';
  } else if (const QString value = item->Value(); !value.isEmpty()) {
    // The value is the caller's own markup: written as it is, not escaped.
    FBuffer += '>';
    const QByteArray utf8 = value.toUtf8();
    AppendText({utf8.constData(), static_cast<std::size_t>(utf8.size())});
    FBuffer += "</";
    AppendName(name);
    FBuffer += '>';
  } else {
    FBuffer += "/>";
  }
  WriteLine();
}

void TfrxXMLWriter::WriteClosingLine(std::string_view name, int level) {
  FBuffer.append(static_cast<std::size_t>(level), ' ');
  FBuffer += "</";
  AppendName(name);
  FBuffer += '>';
  WriteLine();
}

// With hasChildren true, the caller must later call WriteElementEnd with the same name and depth;
// with false the element is already closed.
void TfrxXMLWriter::WriteElementStart(std::string_view name, std::string_view text,
                                      bool hasChildren, int depth) {
  WriteStartTag(name, text, false, depth * IndentStep());
  FBuffer += hasChildren ? ">" : "/>";
  WriteLine();
}

void TfrxXMLWriter::WriteElementEnd(std::string_view name, int depth) {
  WriteClosingLine(name, depth * IndentStep());
}

bool TfrxXMLWriter::Reload(TfrxXMLItem* item) {
  const bool parkedInTemp = (item->FFlags & TfrxXMLItem::kParkedInTempFlag) != 0;
  QIODevice* store = parkedInTemp || !FSourceStream ? FTempStream : FSourceStream;
  // Without a store the element is written without children.
  if (!store) return false;
  if (!FArena) {
    FOwnArena = std::make_unique<detail::XmlArena>();
    FArena = FOwnArena.get();
  }
  // The element's own name and text may have been changed while it was unloaded: they win over
  // what the store holds. The store may also be the stream being written: its position is put back.
  const std::string name(item->NameUtf8());
  const std::string text(item->TextUtf8());
  const qint64 position = store->pos();
  {
    TfrxXMLReader reader(*store, *FArena);
    // No header is read here, so the format has to be set by hand.
    reader.SetOldFormat(store == FSourceStream && !parkedInTemp && FSourceOldFormat);
    reader.SetPosition(static_cast<std::int64_t>(item->Offset()));
    reader.ReadRootItem(item, true);
  }
  // The reader's destructor seeks the store too, so the block above must end before this line.
  store->seek(position);
  item->AssignBytes(name, text);
  return true;
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem* rootItem) {
  WriteSubtree(rootItem, 0);
  Flush();
}

// Walks depth-first with its own stack, so deep nesting costs heap, not call stack. The indent
// follows from the stack size: with depth 1, a step of 2 and three open ancestors, the level is (1
// + 3) * 2 = 8.
void TfrxXMLWriter::WriteSubtree(TfrxXMLItem* rootItem, int depth) {
  struct Frame {
    TfrxXMLItem* item;
    int next;
    bool reloaded;
  };
  std::vector<Frame> frames;
  const int step = IndentStep();

  // Writes one element's opening line and returns whether its children follow.
  auto open = [&](TfrxXMLItem* item) {
    // True only if this call loaded the children; elements that were loaded beforehand keep
    // theirs.
    const bool reloaded = item->Unloadable() && !item->Loaded() && Reload(item);
    try {
      WriteOpeningLine(item, (depth + static_cast<int>(frames.size())) * step);
    } catch (...) {
      // The item is not on the stack yet, so the outer handler would miss it.
      if (reloaded) item->Clear();
      throw;
    }
    if (item->Count() > 0) {
      frames.push_back({item, 0, reloaded});
    } else if (reloaded) {
      item->Clear();
    }
  };

  try {
    open(rootItem);
    while (!frames.empty()) {
      Frame& top = frames.back();
      if (top.next < top.item->Count()) {
        // The index is advanced before the call, because open may grow the vector and leave top
        // dangling; the loop then fetches it afresh.
        open(top.item->GetItems(top.next++));
        continue;
      }
      TfrxXMLItem* item = top.item;
      const bool reloaded = top.reloaded;
      // Popped before the closing line, so the stack size again gives the level of the opening
      // line.
      frames.pop_back();
      WriteClosingLine(item->NameUtf8(), (depth + static_cast<int>(frames.size())) * step);
      if (reloaded) item->Clear();  // back to the unloaded state
    }
  } catch (...) {
    for (const Frame& frame : frames)
      if (frame.reloaded) frame.item->Clear();
    throw;
  }
}

}  // namespace zarvel
