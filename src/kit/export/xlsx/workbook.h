#pragma once

#include "kit/export/xlsx/media_store.h"
#include "kit/export/xlsx/sheet_part.h"
#include "kit/export/xlsx/style_table.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <span>
#include <vector>

class QIODevice;

namespace zarvel::xlsx {

// A SpreadsheetML workbook written as it comes: sheets one after another, each to temporary
// files, and Write packs them with the styles, pictures and document properties into one file.
// Every failure raises Exception; the temporary files go with the object.
class Workbook {
public:
  // Sheets are named `sheetWord` and their number: "Лист1", "Лист2"...
  explicit Workbook(QString sheetWord);

  StyleTable& Styles() { return FStyles; }
  MediaStore& Media() { return FMedia; }
  // Ends the sheet being written, if any, and starts the next.
  SheetPart& BeginSheet(std::span<const double> columnWidths, bool gridLines);
  void EndSheet();
  // Writes the package to the device; a workbook without sheets gets an empty first one.
  void Write(QIODevice& device, const QString& title, const QString& author);

private:
  QByteArray ContentTypes() const;
  QByteArray WorkbookXml() const;
  QByteArray WorkbookRelations() const;

  QTemporaryDir FDir;
  QString FSheetWord;
  StyleTable FStyles;
  MediaStore FMedia;
  std::optional<SheetPart> FSheet;
  std::vector<SheetPart::Files> FSheets;  // finished, in order
};

}  // namespace zarvel::xlsx
