#pragma once

#include <QByteArray>

#include <qpdf/QPDFObjGen.hh>

#include <vector>

class QIODevice;
class QString;

namespace zarvel {

// Writes a PDF file followed by an update section: the file's bytes as they are, the objects
// added or changed, a cross-reference section for those objects and the new trailer. Objects go
// to the target as they come; only their offsets are kept, for the cross-reference section.
// Raises std::runtime_error when the source cannot be read or the target not written.
class PdfUpdateWriter {
public:
  // Copies the file `source` to `target` (open for writing).
  PdfUpdateWriter(const QString& source, QIODevice& target);

  // Writes the object `id` with the text `body` (a dictionary or an array); each id once.
  void Add(QPDFObjGen id, const QByteArray& body);
  // Writes the stream object `id` holding `data` as it is (no filter); `entries` are the text of
  // its dictionary's entries other than /Length.
  void AddStream(QPDFObjGen id, const QByteArray& entries, const QByteArray& data);
  // Writes the cross-reference section and `trailer`, the trailer dictionary's text, which names
  // the file's own cross-reference table as /Prev.
  void Finish(const QByteArray& trailer);

private:
  struct Entry {
    int Object = 0;
    int Gen = 0;
    qint64 Offset = 0;
  };
  // Notes that the object `id` starts at the current offset; returns its "N G obj" line.
  QByteArray ObjectStart(QPDFObjGen id);
  void Write(const QByteArray& bytes);

  QIODevice& FTarget;
  qint64 FOffset = 0;
  std::vector<Entry> FEntries;
};

}  // namespace zarvel
