#include "kit/export/export_output.h"

#include "base/exception.h"
#include "fp3/export_filter.h"

#include <QFileInfo>

namespace zarvel {

ExportOutput::ExportOutput(TfrxCustomExportFilter& filter) : FStream(filter.Stream()) {
  if (!FStream) {
    ExportOutput file(filter.FileName());
    FFile = std::move(file.FFile);
  }
}

ExportOutput::ExportOutput(const QString& fileName) {
  // Writing onto a folder or a device would fail half-way or never end: only regular files (or
  // new names) are targets; a link is followed to the file it names.
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || (info.exists() && !info.isFile()))
    throw Exception(QStringLiteral("Cannot write the file %1: not a regular file").arg(fileName));
  FFile = std::make_unique<QSaveFile>(fileName);
  if (!FFile->open(QIODevice::WriteOnly))
    throw Exception(
        QStringLiteral("Cannot write the file %1: %2").arg(fileName, FFile->errorString()));
}

ExportOutput::~ExportOutput() = default;

QIODevice& ExportOutput::Device() { return FStream ? *FStream : static_cast<QIODevice&>(*FFile); }

void ExportOutput::Commit() {
  if (FFile && !FFile->commit())
    throw Exception(QStringLiteral("Cannot write the file %1: %2")
                        .arg(FFile->fileName(), FFile->errorString()));
}

}  // namespace zarvel
