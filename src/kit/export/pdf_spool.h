#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QTemporaryFile;

namespace zarvel {

// Records the PDF export gathers for the whole file (links, outline items) kept in a temporary
// file rather than in memory: each is written as it comes, and they are read back, as often as
// needed, in the order they came. The file is private to one run, in QDataStream's form. Raises
// Exception when the temporary file cannot be made, written or read. Instantiated for the records
// of PdfExtras (pdf_document_extras.h).
template <typename Record>
class PdfSpool {
public:
  PdfSpool();
  PdfSpool(PdfSpool&&) noexcept;
  PdfSpool& operator=(PdfSpool&&) noexcept;
  ~PdfSpool();

  void Add(const Record& record);
  bool Empty() const { return FCount == 0; }
  qint64 Count() const { return FCount; }
  // Calls `visit` with every record in the order they were added.
  void ForEach(const std::function<void(const Record&)>& visit) const;

private:
  std::unique_ptr<QTemporaryFile> FFile;  // made by the first Add
  qint64 FCount = 0;
};

}  // namespace zarvel
