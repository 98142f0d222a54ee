#pragma once

#include "xml/xml_item.h"

#include <QIODevice>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

namespace detail {
class XmlArena;
}

// Reads elements from a stream: the declaration (ReadHeader) and one element with its subtree
// (ReadRootItem). It knows elements, attributes, one declaration and comments; text between tags
// is skipped. Malformed input raises TfrxInvalidXMLException ("Invalid file format").
//
// Reading is iterative: nesting depth costs heap memory, never stack. The reader consumes the
// stream through its own buffer; Position is the stream position just behind the last byte it has
// consumed, and destroying the reader seeks a random-access stream there, so a caller may go on
// reading the stream afterwards.
class TfrxXMLReader {
public:
  // Reads from the stream's current position. The stream stays the caller's and must outlive the
  // reader.
  explicit TfrxXMLReader(QIODevice& stream);
  ~TfrxXMLReader();
  TfrxXMLReader(const TfrxXMLReader&) = delete;
  TfrxXMLReader& operator=(const TfrxXMLReader&) = delete;

  // Reads the first tag, which must be a declaration ("<?xml ..."). Version "1.0" without a
  // "standalone=" attribute marks the old format: attribute text in the ANSI code page.
  void ReadHeader();
  // Reads one element with its subtree into `item` (its name and text are replaced; children are
  // appended). With `readChildren` false, an element carrying the lazy-loading marker keeps no
  // children: it becomes Unloadable, not Loaded, with Offset at its start. The marker is removed
  // from every text either way. A stream that ends before the element, while elements are open,
  // or inside a tag or a comment, raises "Invalid file format": a file cut off must not load as a
  // shorter one.
  void ReadRootItem(TfrxXMLItem* item, bool readChildren = true);

  std::int64_t Position() const;
  // Drops the buffered bytes and seeks the stream.
  void SetPosition(std::int64_t position);
  std::int64_t Size() const { return FSize; }
  // Attribute text is taken in the ANSI code page. Set by ReadHeader; a caller that re-reads part
  // of an old-format stream without its header sets it itself.
  bool OldFormat() const { return FOldFormat; }
  void SetOldFormat(bool value) { FOldFormat = value; }

  // Raises TfrxInvalidXMLException with "Invalid file format".
  [[noreturn]] static void RaiseException();

private:
  friend class TfrxXMLDocument;
  friend class TfrxXMLWriter;

  // Elements go to `arena`, which must outlive the reader (the document's, so that the many small
  // reads of lazy loading share its chunks).
  TfrxXMLReader(QIODevice& stream, detail::XmlArena& arena);
  TfrxXMLReader(QIODevice& stream, std::unique_ptr<detail::XmlArena> ownArena,
                detail::XmlArena* arena);

  // One open element while reading: the element (none while its subtree is only validated), where
  // its children start in FPending and, for validated-only subtrees, where its name is in FNames.
  struct Frame {
    TfrxXMLItem* item;
    std::size_t firstPending;
    std::int64_t start;
    std::size_t nameOffset;
    std::size_t nameLength;
    bool skipChildren;  // children are validated, not kept
    bool parkAtClose;   // the element carries the marker and is left unloaded
  };

  // The tag just read (its bytes between the angle brackets, one trailing blank dropped), split at
  // the first blank into name and attribute text. The bytes live in the buffer or FCollect and stay
  // valid until the next tag is read.
  struct Tag {
    const char* bytes = nullptr;
    std::size_t length = 0;
    std::size_t nameLength = 0;
    std::string_view Name() const { return {bytes, nameLength}; }
    std::string_view Text() const {
      return nameLength < length ? std::string_view(bytes + nameLength + 1, length - nameLength - 1)
                                 : std::string_view();
    }
  };

  bool Refill();
  // Reads the next tag into FTag; false when the stream ends outside a tag. Raises when it ends
  // inside a tag or a comment.
  bool ReadTag();
  enum class LongTag { Tag, Comment };
  LongTag ReadLongTag(const char* start);
  // Skips a comment body up to its closing "-->"; false when the stream ends first.
  bool SkipComment();
  void SetTag(const char* bytes, std::size_t length);

  // Fills `item` from the current tag: the first `nameLength` bytes of its name and `textLength`
  // bytes of its text (so a closing "/" can be left out), converted as the format asks and without
  // the lazy-loading marker. True when the marker was there.
  bool AssignTag(TfrxXMLItem* item, std::size_t nameLength, std::size_t textLength);
  TfrxXMLItem* NewElement(TfrxXMLItem* parent);
  void AttachChildren(Frame& frame);
  bool EndTagMatches(std::string_view endName, const Frame& frame) const;

  QIODevice& FStream;
  std::unique_ptr<detail::XmlArena> FOwnArena;
  detail::XmlArena& FArena;
  std::unique_ptr<char[]> FBuffer;
  const char* FCur = nullptr;
  const char* FEnd = nullptr;
  std::int64_t FBufferStart = 0;  // stream position of FBuffer[0]
  std::int64_t FSize = 0;
  bool FSequential = false;
  bool FOldFormat = false;
  Tag FTag;
  std::string FCollect;                // a tag that runs past the buffer
  std::string FScratch;                // converted name and text
  std::vector<TfrxXMLItem*> FPending;  // children read, not yet in their parent's exact list
  std::vector<Frame> FFrames;
  std::string FNames;  // names of open elements whose subtree is only validated
};

}  // namespace zarvel
