/*
 * Builds an incremental update: copies the source, appends objects and closes with a table of
 * where they start. Each write advances one running offset, which supplies the object positions
 * and that of the table, so the target must be empty at the start. Finish comes last, once the
 * objects are in.
 */
#include "kit/export/pdf_update_writer.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <stdexcept>

namespace zarvel {

PdfUpdateWriter::PdfUpdateWriter(const QString& source, QIODevice& target) : FTarget(target) {
  QFile copied(source);
  if (!copied.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the PDF file back: " +
                             copied.errorString().toStdString());
  QByteArray last;
  while (!copied.atEnd()) {
    last = copied.read(1 << 20);
    Write(last);
  }
  // Keeps the first added object from running on from the last line of the source.
  if (!last.endsWith('\n')) Write("\n");
}

void PdfUpdateWriter::Write(const QByteArray& bytes) {
  if (FTarget.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write the PDF file: " + FTarget.errorString().toStdString());
  FOffset += bytes.size();
}

QByteArray PdfUpdateWriter::ObjectStart(QPDFObjGen id) {
  FEntries.push_back({id.getObj(), id.getGen(), FOffset});
  return QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " obj\n";
}

void PdfUpdateWriter::Add(QPDFObjGen id, const QByteArray& body) {
  Write(ObjectStart(id) + body.trimmed() + "\nendobj\n");
}

void PdfUpdateWriter::AddStream(QPDFObjGen id, const QByteArray& entries, const QByteArray& data) {
  // /Length counts data alone; the newline put before endstream lies outside it.
  Write(ObjectStart(id) + "<< " + entries.trimmed() + " /Length " +
        QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n");
}

void PdfUpdateWriter::Finish(const QByteArray& trailer) {
  std::sort(FEntries.begin(), FEntries.end(),
            [](const Entry& a, const Entry& b) { return a.Object < b.Object; });
  // Taken before the keyword is written, since startxref must point at the word xref.
  const qint64 xref = FOffset;
  Write("xref\n");
  // Consecutive object numbers share a subsection.
  for (std::size_t first = 0; first < FEntries.size();) {
    // Relies on the sort above: objects 3, 4 and 7 give the headers "3 2" and "7 1", a first
    // number and a count.
    std::size_t end = first + 1;
    while (end < FEntries.size() && FEntries[end].Object == FEntries[end - 1].Object + 1) ++end;
    Write(QByteArray::number(FEntries[first].Object) + ' ' + QByteArray::number(end - first) +
          '\n');
    // The format fixes an entry at 20 bytes: 10 digits, a blank, 5 digits and the four characters
    // of " n \n".
    for (; first < end; ++first)
      Write(QByteArray::number(FEntries[first].Offset).rightJustified(10, '0') + ' ' +
            QByteArray::number(FEntries[first].Gen).rightJustified(5, '0') + " n \n");
  }
  Write("trailer\n" + trailer.trimmed() + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
}

}  // namespace zarvel
