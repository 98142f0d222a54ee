/*
 * Expands the list in export_formats.def twice, first to declare the factory functions and then to
 * fill a table built on first use. Lookups by index or name scan that table, and creating a filter
 * goes through the same index lookup.
 */
#include "kit/export/export_formats.h"

#include <algorithm>

namespace zarvel {

#define ZARVEL_EXPORT_FORMAT(index, name, ClassName) \
  std::unique_ptr<TfrxCustomExportFilter> New##ClassName();
#include "kit/export/export_formats.def"
#undef ZARVEL_EXPORT_FORMAT

const std::vector<ExportFormat>& ExportFormats() {
  static const std::vector<ExportFormat> formats = [] {
    std::vector<ExportFormat> list{
#define ZARVEL_EXPORT_FORMAT(index, name, ClassName) {index, QStringLiteral(name), &New##ClassName},
#include "kit/export/export_formats.def"
#undef ZARVEL_EXPORT_FORMAT
    };
    // Entries that share an index keep their listed order, so the lookup by index returns the
    // first of them.
    std::stable_sort(list.begin(), list.end(), [](const ExportFormat& a, const ExportFormat& b) {
      return a.Index < b.Index;
    });
    return list;
  }();
  return formats;
}

const ExportFormat* FindExportFormat(int index) {
  for (const ExportFormat& format : ExportFormats())
    if (format.Index == index) return &format;
  return nullptr;
}

const ExportFormat* FindExportFormat(const QString& nameOrIndex) {
  const QString key = nameOrIndex.trimmed();
  bool isNumber = false;
  const int index = key.toInt(&isNumber, 10);
  // A key that parses as a number is not tried as a name: "07" means index 7.
  if (isNumber) return FindExportFormat(index);
  for (const ExportFormat& format : ExportFormats())
    if (format.CliName.compare(key, Qt::CaseInsensitive) == 0) return &format;
  return nullptr;
}

std::unique_ptr<TfrxCustomExportFilter> CreateExportFilter(int index) {
  const ExportFormat* format = FindExportFormat(index);
  return format ? format->Create() : nullptr;
}

}  // namespace zarvel
