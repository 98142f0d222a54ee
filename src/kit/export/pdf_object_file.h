#pragma once

#include <QByteArray>
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QString;

namespace zarvel {

// Reads single objects of a PDF file by their numbers, straight from the file: neither the
// cross-reference table nor the objects are held, so the memory it takes does not grow with the
// file. It follows files whose one cross-reference section is a table (no earlier sections, no
// cross-reference streams, no encryption), as the painter writes them; Readable() tells.
// Objects read are direct objects; the references in them are handles of the reader's own small
// context, of use for their numbers (getObjGen) only: they resolve to nothing, so neither ask them
// for their type nor write out what holds them (Text gives an object's text as it is).
class PdfObjectFile {
public:
  explicit PdfObjectFile(const QString& fileName);
  PdfObjectFile(const PdfObjectFile&) = delete;
  PdfObjectFile& operator=(const PdfObjectFile&) = delete;

  bool Readable() const { return FReadable; }
  // The offset of the cross-reference table, which an update section names as its previous one.
  qint64 XrefOffset() const { return FXrefOffset; }
  // The text of the trailer dictionary.
  const QByteArray& Trailer() const { return FTrailer; }

  // Calls `visit` with every object in use and the offset of its bytes, in the table's order.
  void ForEachObject(const std::function<void(QPDFObjGen, qint64)>& visit);
  // The object's bytes at `offset`, from its "N G obj" up to its stream data or its end (at most
  // 1 MiB): enough to look for keys of its dictionary without reading a stream.
  QByteArray Head(qint64 offset);
  // The object `id`, for a stream its dictionary; a null handle when the file does not hold it.
  QPDFObjectHandle Object(QPDFObjGen id);
  // The text of the object `id` after its "N G obj" and before its "endobj"; empty when the file
  // does not hold it or it is a stream.
  QByteArray Text(QPDFObjGen id);
  // The data of stream `id` after its filter when that is /FlateDecode, as stored otherwise;
  // nothing when `id` is no stream of the file.
  std::optional<std::string> StreamData(QPDFObjGen id);

private:
  struct Subsection {
    int First = 0;
    int Count = 0;
    qint64 Entries = 0;  // offset of its first 20-byte entry
  };

  QByteArray ReadAt(qint64 offset, qint64 length);
  bool ReadTable();
  std::optional<qint64> OffsetOf(QPDFObjGen id);
  // The object's text after "N G obj" from its head; empty when the head is not that of `id`.
  QByteArray Body(QPDFObjGen id, const QByteArray& head) const;

  QFile FFile;
  bool FReadable = false;
  qint64 FXrefOffset = 0;
  std::vector<Subsection> FSubsections;
  QPDF FContext;
  QByteArray FTrailer;
};

}  // namespace zarvel
