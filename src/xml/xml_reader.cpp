#include "xml/xml_reader.h"

#include "base/ansi_codepage.h"
#include "base/ascii_text.h"
#include "xml/xml_arena.h"
#include "xml/xml_document.h"
#include "xml/xml_item_layout.h"
#include "xml/xml_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zarvel {

using detail::XmlArena;

namespace {

// 64 KiB instead of the classic 4 KiB: on a 300 MB file about 6% less time (fewer device calls,
// fewer tags that run past the buffer), and it still sits in the L2 cache.
constexpr std::int64_t kReadBufferSize = std::int64_t{64} << 10;
constexpr std::size_t kMarkerLength = 7;  // " ld=\"0\""

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

TfrxXMLReader::TfrxXMLReader(QIODevice& stream)
    : TfrxXMLReader(stream, std::make_unique<XmlArena>(), nullptr) {}

TfrxXMLReader::TfrxXMLReader(QIODevice& stream, XmlArena& arena)
    : TfrxXMLReader(stream, nullptr, &arena) {}

TfrxXMLReader::TfrxXMLReader(QIODevice& stream, std::unique_ptr<XmlArena> ownArena, XmlArena* arena)
    : FStream(stream),
      FOwnArena(std::move(ownArena)),
      FArena(arena ? *arena : *FOwnArena),
      FBuffer(new char[kReadBufferSize]),
      FCur(FBuffer.get()),
      FEnd(FBuffer.get()),
      FBufferStart(stream.pos()),
      FSize(stream.size()),
      FSequential(stream.isSequential()) {}

TfrxXMLReader::~TfrxXMLReader() {
  if (!FSequential) FStream.seek(Position());
}

void TfrxXMLReader::RaiseException() { throw TfrxInvalidXMLException(); }

std::int64_t TfrxXMLReader::Position() const { return FBufferStart + (FCur - FBuffer.get()); }

void TfrxXMLReader::SetPosition(std::int64_t position) {
  FStream.seek(position);
  FBufferStart = position;
  FCur = FEnd = FBuffer.get();
}

bool TfrxXMLReader::Refill() {
  FBufferStart += FEnd - FBuffer.get();
  FCur = FEnd = FBuffer.get();
  std::int64_t wanted = kReadBufferSize;
  if (!FSequential) wanted = std::min(wanted, FSize - FBufferStart);
  if (wanted <= 0) return false;
  const qint64 got = FStream.read(FBuffer.get(), wanted);
  if (got < 0) throw Exception(QStringLiteral("Stream read error"));
  FEnd = FBuffer.get() + got;
  return got > 0;
}

void TfrxXMLReader::SetTag(const char* bytes, std::size_t length) {
  if (length && bytes[length - 1] == ' ') --length;
  const void* blank = std::memchr(bytes, ' ', length);
  FTag.bytes = bytes;
  FTag.length = length;
  FTag.nameLength =
      blank ? static_cast<std::size_t>(static_cast<const char*>(blank) - bytes) : length;
}

bool TfrxXMLReader::ReadTag() {
  for (;;) {
    // Outside a tag everything up to "<" is skipped: blanks, element text, a byte-order mark.
    while (FCur == FEnd || *FCur != '<') {  // most tags follow the previous one directly
      const void* open = std::memchr(FCur, '<', static_cast<std::size_t>(FEnd - FCur));
      if (open) {
        FCur = static_cast<const char*>(open);
        break;
      }
      FCur = FEnd;
      if (!Refill()) return false;
    }
    const char* start = ++FCur;
    const char* stop = detail::FindAngleBracket(start, FEnd);
    // Three collected bytes "!--" make the tag a comment, whatever follows them.
    if (stop - start >= 3 && start[0] == '!' && start[1] == '-' && start[2] == '-') {
      FCur = start + 3;
      if (!SkipComment()) RaiseException();  // the stream ends inside a comment
      continue;
    }
    if (stop != FEnd) {
      if (*stop == '<') RaiseException();
      FCur = stop + 1;
      SetTag(start, static_cast<std::size_t>(stop - start));
      return true;
    }
    if (ReadLongTag(start) == LongTag::Tag) return true;
  }
}

TfrxXMLReader::LongTag TfrxXMLReader::ReadLongTag(const char* start) {
  FCollect.assign(start, FEnd);
  FCur = FEnd;
  for (;;) {
    if (!Refill()) RaiseException();  // the stream ends inside a tag
    const char* stop = detail::FindAngleBracket(FCur, FEnd);
    if (FCollect.size() < 3) {
      const std::size_t take =
          std::min<std::size_t>(3 - FCollect.size(), static_cast<std::size_t>(stop - FCur));
      FCollect.append(FCur, take);
      FCur += take;
      if (FCollect == "!--") {
        if (!SkipComment()) RaiseException();  // the stream ends inside a comment
        return LongTag::Comment;
      }
    }
    FCollect.append(FCur, stop);
    if (stop != FEnd) {
      if (*stop == '<') RaiseException();
      FCur = stop + 1;
      SetTag(FCollect.data(), FCollect.size());
      return LongTag::Tag;
    }
    FCur = FEnd;
  }
}

bool TfrxXMLReader::SkipComment() {
  // A comment ends at ">" behind two dashes; a third dash starts the count again, so the run of
  // dashes before the ">" must have a length of 2 modulo 3. Runs may cross buffer refills.
  std::size_t dashes = 0;
  for (;;) {
    const void* found = std::memchr(FCur, '>', static_cast<std::size_t>(FEnd - FCur));
    const char* stop = found ? static_cast<const char*>(found) : FEnd;
    const char* run = stop;
    while (run > FCur && run[-1] == '-') --run;
    dashes = run == FCur ? dashes + static_cast<std::size_t>(stop - FCur)
                         : static_cast<std::size_t>(stop - run);
    if (found) {
      FCur = stop + 1;
      if (dashes % 3 == 2) return true;
      dashes = 0;
      continue;
    }
    FCur = FEnd;
    if (!Refill()) return false;
  }
}

void TfrxXMLReader::ReadHeader() {
  if (!ReadTag()) RaiseException();
  if (!FTag.Name().starts_with("?xml")) RaiseException();
  const std::string_view text = FTag.Text();
  std::string_view version;
  const std::size_t at = text.find("version=");
  if (at != std::string_view::npos) version = text.substr(std::min(text.size(), at + 9), 3);
  FOldFormat = version == "1.0" && text.find("standalone=") == std::string_view::npos;
}

bool TfrxXMLReader::AssignTag(TfrxXMLItem* item, std::size_t nameLength, std::size_t textLength) {
  const std::string_view name(FTag.bytes, nameLength);
  const std::string_view text = FTag.Text().substr(0, textLength);
  const char* source = FTag.bytes;
  std::size_t sourceName = nameLength;
  std::size_t sourceText = textLength;
  // The tag's own bytes already have the stored layout (name, blank, text) unless a "/" was cut
  // from the name or something must be converted from the ANSI code page.
  if (FOldFormat || nameLength != FTag.nameLength || !IsAscii(name)) {
    FScratch.clear();
    if (IsAscii(name))
      FScratch.append(name);
    else
      AppendAnsiAsUtf8(name, FScratch);
    sourceName = FScratch.size();
    if (!text.empty()) {
      FScratch += ' ';
      if (FOldFormat)
        AppendAnsiAsUtf8(text, FScratch);
      else
        FScratch.append(text);
    }
    source = FScratch.data();
    sourceText = text.empty() ? 0 : FScratch.size() - sourceName - 1;
  }

  const char* textStart = source + sourceName + 1;
  const char* marker = sourceText >= kMarkerLength
                           ? detail::FindUnloadMarker(textStart, textStart + sourceText)
                           : nullptr;
  const bool hasMarker = marker && marker != textStart + sourceText;
  std::size_t finalText = hasMarker ? sourceText - kMarkerLength : sourceText;
  if (hasMarker) {
    // The marker may have stood between a stray "/" and the tag's end ("<page0 / ld="0">"): a
    // text ending in "/" would be written back as an empty element and its children would make
    // the saved file unreadable. The slash holds no attribute and goes with the blanks before it.
    const std::size_t tail =
        sourceText - kMarkerLength - static_cast<std::size_t>(marker - textStart);
    if (tail == 0 || std::all_of(marker + kMarkerLength, textStart + sourceText, IsBlankByte)) {
      std::size_t kept = finalText - tail;
      while (kept && IsBlankByte(textStart[kept - 1])) --kept;
      if (kept && textStart[kept - 1] == '/') {
        --kept;
        while (kept && IsBlankByte(textStart[kept - 1])) --kept;
        finalText = kept;
      }
    }
  }
  const std::size_t size = detail::BlockSize(sourceName, finalText);
  char* block = nullptr;
  std::uint8_t chunkClass = 0;
  if (size) {
    if (size <= XmlArena::kMaxRequest) {
      block = FArena.AllocateBytes(size);
      chunkClass = FArena.ChunkClass();
    } else {
      block = static_cast<char*>(std::malloc(size));
      if (!block) throw std::bad_alloc();
    }
    if (!hasMarker) {
      std::memcpy(block, source, size);
    } else if (finalText == 0) {
      std::memcpy(block, source, sourceName);
    } else {
      const std::size_t head = std::min(static_cast<std::size_t>(marker - source), size);
      std::memcpy(block, source, head);
      std::memcpy(block + head, marker + kMarkerLength, size - head);
    }
  }
  if (!item->FStore && sourceName <= detail::kMaxCompactNameLength &&
      finalText <= detail::kMaxCompactTextLength) {
    // A new element: nothing to give back first.
    item->FStore = block;
    item->FNameLength = static_cast<std::uint16_t>(sourceName);
    item->FTextLength = static_cast<std::uint32_t>(finalText);
    item->SetChunkClass(TfrxXMLItem::kBytesField, chunkClass);
  } else {
    item->AdoptBytes(block, sourceName, finalText, chunkClass);
  }
  return hasMarker;
}

TfrxXMLItem* TfrxXMLReader::NewElement(TfrxXMLItem* parent) {
  auto* item = new (FArena.AllocateAligned(sizeof(TfrxXMLItem))) TfrxXMLItem;
  item->SetChunkClass(TfrxXMLItem::kSelfField, FArena.ChunkClass());
  item->FParent = parent;
  FPending.push_back(item);
  return item;
}

void TfrxXMLReader::AttachChildren(Frame& frame) {
  const std::size_t count = FPending.size() - frame.firstPending;
  TfrxXMLItem* item = frame.item;
  if (count && !item->FChildren) {
    // The list is sized exactly: most lists never change after loading.
    const std::size_t size = TfrxXMLItem::ChildList::SizeFor(count);
    const bool inArena = size <= XmlArena::kMaxRequest;
    void* memory = inArena ? FArena.AllocateAligned(size) : std::malloc(size);
    if (!memory) throw std::bad_alloc();
    const std::uint8_t chunkClass = inArena ? FArena.ChunkClass() : 0;
    auto* list = static_cast<TfrxXMLItem::ChildList*>(memory);
    list->count = list->capacity = static_cast<std::uint32_t>(count);
    std::memcpy(list->Items(), FPending.data() + frame.firstPending, count * sizeof(TfrxXMLItem*));
    item->FChildren = list;
    item->SetChunkClass(TfrxXMLItem::kChildrenField, chunkClass);
  } else {
    for (std::size_t i = frame.firstPending; i < FPending.size(); ++i) {
      if (!FPending[i]) continue;
      item->AppendChild(FPending[i]);
      FPending[i] = nullptr;
    }
  }
  FPending.resize(frame.firstPending);
}

bool TfrxXMLReader::EndTagMatches(std::string_view endName, const Frame& frame) const {
  const std::string_view open =
      frame.item ? frame.item->NameUtf8()
                 : std::string_view(FNames.data() + frame.nameOffset, frame.nameLength);
  if (IsAscii(endName) && IsAscii(open)) return EqualsAsciiIgnoringCase(endName, open);
  return AnsiToUnicode(endName).compare(
             QString::fromUtf8(open.data(), static_cast<qsizetype>(open.size())),
             Qt::CaseInsensitive) == 0;
}

void TfrxXMLReader::ReadRootItem(TfrxXMLItem* item, bool readChildren) {
  FFrames.clear();
  FPending.clear();
  FNames.clear();

  // Parks an element that carries the marker: no children, Offset at its start in this stream.
  auto park = [](TfrxXMLItem* element, std::int64_t start) {
    if (element->FChildren) element->Clear();
    element->SetOffset(static_cast<std::uint64_t>(start));
    element->SetFlag(TfrxXMLItem::kParkedInTempFlag, false);
    element->SetUnloadable(true);
    element->SetLoaded(false);
  };

  // Splits the current tag into name and text lengths without a closing "/"; true when the tag
  // closes its own element.
  auto selfClosing = [this](std::size_t& nameLength, std::size_t& textLength) {
    nameLength = FTag.nameLength;
    textLength = FTag.length > nameLength ? FTag.length - nameLength - 1 : 0;
    if (nameLength && FTag.bytes[nameLength - 1] == '/') {
      --nameLength;
      return true;
    }
    if (textLength && FTag.bytes[FTag.length - 1] == '/') {
      --textLength;
      return true;
    }
    return false;
  };

  std::int64_t start = Position();
  if (!ReadTag()) RaiseException();  // no element at all: a document cut off behind its declaration
  std::size_t nameLength, textLength;
  if (FTag.nameLength == 0 || FTag.bytes[0] == '/') {
    AssignTag(item, FTag.nameLength, FTag.Text().size());
    return;
  }
  bool complete = selfClosing(nameLength, textLength);
  bool parkIt = AssignTag(item, nameLength, textLength) && !readChildren;
  if (complete) {
    if (parkIt) park(item, start);
    return;
  }
  FFrames.push_back({item, FPending.size(), start, 0, 0, parkIt, parkIt});

  try {
    while (!FFrames.empty()) {
      start = Position();
      // A stream that ends while elements are open was cut off: what it lost cannot be told.
      if (!ReadTag()) RaiseException();
      const std::string_view name = FTag.Name();
      if (name.empty() || name[0] == '/') {
        // An end tag closes the open element; "<>" closes it whatever its name.
        Frame& top = FFrames.back();
        if (!name.empty() && !EndTagMatches(name.substr(1), top)) RaiseException();
        if (top.item) AttachChildren(top);
        if (top.parkAtClose) park(top.item, top.start);
        if (!top.item) FNames.resize(top.nameOffset);
        FFrames.pop_back();
        continue;
      }
      complete = selfClosing(nameLength, textLength);
      if (FFrames.back().skipChildren) {
        // Inside a parked element: the subtree is checked, nothing is kept.
        if (!complete) {
          const std::size_t offset = FNames.size();
          const std::string_view childName(FTag.bytes, nameLength);
          if (IsAscii(childName))
            FNames.append(childName);
          else
            AppendAnsiAsUtf8(childName, FNames);
          FFrames.push_back(
              {nullptr, FPending.size(), start, offset, FNames.size() - offset, true, false});
        }
        continue;
      }
      TfrxXMLItem* child = NewElement(FFrames.back().item);
      parkIt = AssignTag(child, nameLength, textLength) && !readChildren;
      if (complete) {
        if (parkIt) park(child, start);
        continue;
      }
      FFrames.push_back({child, FPending.size(), start, 0, 0, parkIt, parkIt});
    }
  } catch (...) {
    // Whatever was read stays in the tree, so that every element has an owner.
    while (!FFrames.empty()) {
      if (FFrames.back().item) AttachChildren(FFrames.back());
      FFrames.pop_back();
    }
    throw;
  }
}

}  // namespace zarvel
