#pragma once

#include "xml/xml_item.h"

#include <QIODevice>

#include <memory>
#include <string>
#include <string_view>

namespace zarvel {

namespace detail {
class XmlArena;
}

// Writes the declaration and element subtrees to a stream through a byte buffer. Attribute text is
// written as stored (UTF-8, still escaped), names in the ANSI code page. Without AutoIndent the
// output has no line breaks at all; with it every opening and end tag is a line of its own ending
// in CR LF, indented by two blanks per level. Stream write failures raise an Exception.
class TfrxXMLWriter {
public:
  // The stream stays the caller's and must outlive the writer.
  explicit TfrxXMLWriter(QIODevice& stream);
  // Output still buffered is dropped: WriteRootItem is what flushes (after a failure nothing more
  // goes to the stream).
  ~TfrxXMLWriter();
  TfrxXMLWriter(const TfrxXMLWriter&) = delete;
  TfrxXMLWriter& operator=(const TfrxXMLWriter&) = delete;

  // The line <?xml version="1.0" encoding="utf-8" standalone="no"?>.
  void WriteHeader();
  // Writes the subtree of `rootItem` and flushes the buffer. Unloadable elements carry the marker
  // " ld=\"0\""; those not Loaded are first read back from TempStream (when set) at their Offset,
  // written whole and unloaded again.
  void WriteRootItem(TfrxXMLItem* rootItem);

  // For writers that make their elements as they go instead of building a tree first; the lines
  // are those WriteRootItem writes for a tree of such elements. The buffer goes to the stream as it
  // fills; Flush writes out the rest.
  //
  // The opening line of an element at nesting depth `depth` (0 for the root) with the attribute
  // text `text` (stored form); without children it is closed at once ("/>").
  void WriteElementStart(std::string_view name, std::string_view text, bool hasChildren, int depth);
  // The end tag of an element written by WriteElementStart with children.
  void WriteElementEnd(std::string_view name, int depth);
  // The subtree of `item` as WriteRootItem writes it, with `item` at nesting depth `depth`.
  void WriteSubtree(TfrxXMLItem* item, int depth);
  // Writes out what the buffer holds.
  void Flush();

  bool AutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool value) { FAutoIndent = value; }
  QIODevice* TempStream() const { return FTempStream; }
  void SetTempStream(QIODevice* stream) { FTempStream = stream; }

private:
  friend class TfrxXMLDocument;

  TfrxXMLWriter(QIODevice& stream, detail::XmlArena& arena);
  // Elements unloaded by a lazy load are re-read from the kept source stream, those parked by
  // UnloadItem from TempStream.
  void SetSourceStream(QIODevice* stream, bool oldFormat) {
    FSourceStream = stream;
    FSourceOldFormat = oldFormat;
  }

  int IndentStep() const { return FAutoIndent ? 2 : 0; }
  void WriteLine();
  void AppendName(std::string_view name);
  void AppendText(std::string_view text);
  // "<name text" (an Unloadable element's marker after the text) after `level` blanks.
  void WriteStartTag(std::string_view name, std::string_view text, bool unloadable, int level);
  void WriteOpeningLine(const TfrxXMLItem* item, int level);
  void WriteClosingLine(std::string_view name, int level);
  // Reads an unloaded element's subtree back from its store; false when there is no store.
  bool Reload(TfrxXMLItem* item);

  QIODevice& FStream;
  std::unique_ptr<detail::XmlArena> FOwnArena;
  detail::XmlArena* FArena;
  std::string FBuffer;
  bool FAutoIndent = false;
  QIODevice* FTempStream = nullptr;
  QIODevice* FSourceStream = nullptr;
  bool FSourceOldFormat = false;
};

}  // namespace zarvel
