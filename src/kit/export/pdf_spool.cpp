/*
 * Serialises records to a temporary file and replays them, keeping a count and the file position
 * as its bookkeeping. Adding appends at the current position. A replay rewinds, decodes as many
 * records as were added, then restores the position so that adding can go on.
 */
#include "kit/export/pdf_spool.h"

#include "base/exception.h"
#include "kit/export/pdf_document_extras.h"

#include <QDataStream>
#include <QTemporaryFile>

namespace zarvel {

namespace {

QDataStream& operator<<(QDataStream& out, const PdfExtras::Link& link) {
  return out << link.Page << link.Rect << link.Uri << link.TargetPage << link.TargetTop;
}
// Reads the fields in the order they were written; the stream carries no field names, so both
// operators of a pair must change together.
QDataStream& operator>>(QDataStream& in, PdfExtras::Link& link) {
  return in >> link.Page >> link.Rect >> link.Uri >> link.TargetPage >> link.TargetTop;
}
QDataStream& operator<<(QDataStream& out, const PdfExtras::OutlineItem& item) {
  return out << item.Title << item.Page << item.Top << item.Level;
}
QDataStream& operator>>(QDataStream& in, PdfExtras::OutlineItem& item) {
  return in >> item.Title >> item.Page >> item.Top >> item.Level;
}

[[noreturn]] void Fail(const QTemporaryFile& file) {
  throw Exception(QStringLiteral("Cannot use a temporary file: %1").arg(file.errorString()));
}

}  // namespace

template <typename Record>
PdfSpool<Record>::PdfSpool() = default;
template <typename Record>
PdfSpool<Record>::PdfSpool(PdfSpool&&) noexcept = default;
template <typename Record>
PdfSpool<Record>& PdfSpool<Record>::operator=(PdfSpool&&) noexcept = default;
// Defined here because the header only declares QTemporaryFile; destroying that object also
// deletes the file.
template <typename Record>
PdfSpool<Record>::~PdfSpool() = default;

template <typename Record>
void PdfSpool<Record>::Add(const Record& record) {
  if (!FFile) {
    FFile = std::make_unique<QTemporaryFile>();
    if (!FFile->open()) Fail(*FFile);
  }
  QDataStream out(FFile.get());
  out << record;
  if (out.status() != QDataStream::Ok) Fail(*FFile);
  ++FCount;
}

template <typename Record>
void PdfSpool<Record>::ForEach(const std::function<void(const Record&)>& visit) const {
  if (!FFile) return;
  const qint64 end = FFile->pos();
  if (!FFile->seek(0)) Fail(*FFile);
  QDataStream in(FFile.get());
  // One record is reused for the whole pass, so the reference given to visit keeps its value just
  // for that call.
  Record record;
  for (qint64 i = 0; i < FCount; ++i) {
    in >> record;
    if (in.status() != QDataStream::Ok) Fail(*FFile);
    visit(record);
  }
  // Records added later follow the last one.
  if (!FFile->seek(end)) Fail(*FFile);
}

template class PdfSpool<PdfExtras::Link>;
template class PdfSpool<PdfExtras::OutlineItem>;

}  // namespace zarvel
