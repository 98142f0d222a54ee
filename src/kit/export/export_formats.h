#pragma once

#include "fp3/export_filter.h"

#include <QString>

#include <memory>
#include <vector>

namespace zarvel {

// The export formats this build offers, by the host's filter index.
//
// Indexes 0-15 are the export types of batch export, in the order of the preview's export and
// e-mail menus; 16 is the dot-matrix filter, which no menu offers. A slot without a registered
// format has no filter: the host keeps an empty slot there and batch export of that type fails.
//
// Adding an export format:
//   1. Write one file `src/kit/export/<format>_export.cpp` (a header beside it only when tests or
//      other code need the class) with a class derived from TfrxCustomExportFilter
//      (fp3/export_filter.h: the call order, geometry, error and output contracts are there), its
//      options declared with AddOption in the constructor, and a factory function
//      `std::unique_ptr<TfrxCustomExportFilter> NewTfrxXxxExport()` in namespace zarvel.
//   2. Add one line `ZARVEL_EXPORT_FORMAT(index, "command-line-name", TfrxXxxExport)` under the
//      comment of its index in export_formats.def.
// Nothing else changes: the host, batch export, `zarvel-cli export` and its help pick it up.
struct ExportFormat {
  int Index;
  QString CliName;  // the name `zarvel-cli export --format` accepts, e.g. "pdf"
  std::unique_ptr<TfrxCustomExportFilter> (*Create)();
};

// The registered formats, ordered by index.
const std::vector<ExportFormat>& ExportFormats();
// The format at the host's index, or nullptr when none is registered there.
const ExportFormat* FindExportFormat(int index);
// The format of a command-line name (ignoring case) or of a decimal index, or nullptr.
const ExportFormat* FindExportFormat(const QString& nameOrIndex);
// A new filter of the format at `index`, or nullptr when none is registered there.
std::unique_ptr<TfrxCustomExportFilter> CreateExportFilter(int index);

// Number of filter slots the host owns (0..16).
inline constexpr int kExportFilterSlots = 17;

}  // namespace zarvel
