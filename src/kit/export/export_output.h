#pragma once

#include "base/file_save.h"

#include <QString>

#include <memory>

class QIODevice;

namespace zarvel {

class TfrxCustomExportFilter;

// The device a filter writes its one output to: the filter's Stream when set, otherwise its file
// through the program's atomic save (base/file_save.h), put in place only by Commit. So a failed
// export never leaves a half-written file or destroys an existing one, a target that is not a
// regular file (a FIFO, a device, a folder) is refused before anything is written, and a replaced
// file keeps its permission bits.
class ExportOutput {
public:
  // Opens the output; raises Exception ("Cannot create file \"<name>\". <reason>") on failure.
  explicit ExportOutput(TfrxCustomExportFilter& filter);
  explicit ExportOutput(const QString& fileName);
  ~ExportOutput();

  QIODevice& Device();
  // Makes the written file the target; raises Exception when that fails. Nothing for a stream.
  void Commit();

private:
  QIODevice* FStream = nullptr;
  std::unique_ptr<AtomicFileSave> FFile;
};

}  // namespace zarvel
