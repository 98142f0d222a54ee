#pragma once

#include <QString>

#include <array>
#include <string_view>

namespace zarvel {

// One export filter of the report host: its class name and the extension of the files it writes.
struct ExportTypeInfo {
  int Index;                          // the export type of batch export
  std::string_view FilterClass;       // e.g. "TfrxPDFExport"
  std::string_view DefaultExtension;  // with its dot (".pdf"); empty for the dot-matrix filter
};

// The seventeen filters the host owns, by index. The order is also the order of the preview's
// export and e-mail menus, so it must not change.
inline constexpr std::array<ExportTypeInfo, 17> kExportTypes{{
    {0, "TfrxBIFFExport", ".xls"},
    {1, "TfrxXMLExport", ".xml"},
    {2, "TfrxRTFExport", ".rtf"},
    {3, "TfrxPDFExport", ".pdf"},
    {4, "TfrxODSExport", ".ods"},
    {5, "TfrxODTExport", ".odt"},
    {6, "TfrxHTMLExport", ".html"},
    {7, "TfrxCSVExport", ".csv"},
    {8, "TfrxDBFExport", ".dbf"},
    {9, "TfrxBMPExport", ".bmp"},
    {10, "TfrxJPEGExport", ".jpg"},
    {11, "TfrxTIFFExport", ".tif"},
    {12, "TfrxGIFExport", ".gif"},
    {13, "TfrxSimpleTextExport", ".txt"},
    {14, "TfrxTXTExport", ".txt"},
    {15, "TfrxXLSXExport", ".xlsx"},
    {16, "TfrxDotMatrixExport", ""},
}};

// Batch export accepts 0..15; the dot-matrix filter (16) serves only printing from the preview.
inline constexpr int kFirstBatchExportType = 0;
inline constexpr int kLastBatchExportType = 15;

constexpr bool IsBatchExportType(int exportType) {
  return exportType >= kFirstBatchExportType && exportType <= kLastBatchExportType;
}

// The default extension of a filter as text; `exportType` must be a valid index (0..16).
QString ExportDefaultExtension(int exportType);

}  // namespace zarvel
