#pragma once

#include <QSaveFile>
#include <QString>

#include <memory>

class QIODevice;

namespace zarvel {

class TfrxCustomExportFilter;

// The device a filter writes its one output to: the filter's Stream when set, otherwise its file,
// written beside the target and put in place only by Commit, so a failed export never leaves a
// half-written file or destroys an existing one.
class ExportOutput {
public:
  // Opens the output; raises Exception "Cannot write the file <name>: <reason>" on failure.
  explicit ExportOutput(TfrxCustomExportFilter& filter);
  ExportOutput(const QString& fileName);
  ~ExportOutput();

  QIODevice& Device();
  // Makes the written file the target; raises Exception when that fails. Nothing for a stream.
  void Commit();

private:
  QIODevice* FStream = nullptr;
  std::unique_ptr<QSaveFile> FFile;
};

}  // namespace zarvel
