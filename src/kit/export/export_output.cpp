/*
 * Directs an export either to the filter's stream, which is borrowed, or to an atomic save this
 * object owns. Construction sets exactly one of the two, and that choice decides what Device
 * returns and whether Commit acts.
 */
#include "kit/export/export_output.h"

#include "base/exception.h"
#include "fp3/export_filter.h"

namespace zarvel {

namespace {

std::unique_ptr<AtomicFileSave> OpenFile(const QString& fileName) {
  if (fileName.isEmpty()) throw Exception(QStringLiteral("Cannot create file \"\". No file name."));
  return std::make_unique<AtomicFileSave>(fileName);
}

}  // namespace

ExportOutput::ExportOutput(TfrxCustomExportFilter& filter) : FStream(filter.Stream()) {
  if (!FStream) FFile = OpenFile(filter.FileName());
}

ExportOutput::ExportOutput(const QString& fileName) : FFile(OpenFile(fileName)) {}

ExportOutput::~ExportOutput() = default;

QIODevice& ExportOutput::Device() { return FStream ? *FStream : FFile->Device(); }

void ExportOutput::Commit() {
  if (FFile) FFile->Commit();
}

}  // namespace zarvel
