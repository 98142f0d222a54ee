#pragma once

#include "fp3/export_filter.h"
#include "kit/export/grid/grid_object.h"
#include "kit/export/grid/paged_grid.h"

#include <QSizeF>

#include <memory>
#include <vector>

namespace zarvel {

class ExportOutput;

// Base of the table exports (spreadsheets, CSV, DBF): collects each page's objects as grid
// objects, spools the pages into the shared grid builder and, in Finish, hands the laid-out
// sheets to the format's writer. Declares the options every table export has: "Inaccuracy" and
// "DeleteEmptyRows".
class GridExportFilter : public TfrxCustomExportFilter {
public:
  GridExportFilter();
  ~GridExportFilter() override;

  bool Start() override;
  void StartPage(TfrxReportPage& page, int index) override;
  void ExportObject(TfrxComponent& obj) override;
  void FinishPage(TfrxReportPage& page, int index) override;
  void Finish() override;

protected:
  // How pages go to sheets; one sheet without limits unless the format says otherwise.
  virtual grid::SheetRules Rules() const { return {}; }
  // Checks the settings before anything is written; raises Exception with the message for the
  // user when one is out of range.
  virtual void CheckOptions() const {}
  // Writes the whole document from the laid-out grid to the device.
  virtual void WriteDocument(grid::PagedGrid& grid, QIODevice& device) = 0;
  // Whether the format shows pictures; cells of the others carry none.
  virtual bool ExportsPictures() const { return false; }
  // Whether the format shows how cells look; cells of the others keep the initial style.
  virtual bool ExportsStyles() const { return true; }

  // Paper of the first exported page, millimetres, and its margins (left, top, right, bottom).
  QSizeF PaperSize() const { return FPaperSize; }
  const double* Margins() const { return FMargins; }

  double FInaccuracy = 2;
  bool FDeleteEmptyRows = false;

private:
  std::unique_ptr<ExportOutput> FOutput;
  std::unique_ptr<grid::PagedGrid> FGrid;
  std::vector<grid::GridObject> FPageObjects;
  QSizeF FPaperSize{210, 297};
  double FMargins[4] = {10, 10, 10, 10};
  bool FHavePaper = false;
};

}  // namespace zarvel
