/*
 * Gathers the cells of one page at a time in FPageObjects, passes them to the paged grid when the
 * page ends, and lets the derived format write the finished grid at the end. Start must run first,
 * since it creates the output and the grid that the later steps use. Finish takes both over, and
 * the output is committed only once WriteDocument has returned.
 */
#include "kit/export/grid_export_filter.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/graphic_data.h"
#include "kit/export/export_output.h"
#include "kit/export/grid/object_cells.h"

namespace zarvel {

GridExportFilter::GridExportFilter() {
  AddOption(QStringLiteral("Inaccuracy"),
            QStringLiteral("pixels within which object edges count as one grid line (default 2)"),
            FInaccuracy);
  AddOption(QStringLiteral("DeleteEmptyRows"), QStringLiteral("drop rows no object covers"),
            FDeleteEmptyRows);
}

GridExportFilter::~GridExportFilter() = default;

bool GridExportFilter::Start() {
  // Comes before the output is created, so a setting that raises an exception leaves nothing
  // begun.
  CheckOptions();
  FOutput = std::make_unique<ExportOutput>(*this);
  grid::GridOptions options;
  options.inaccuracy = FInaccuracy < 0 ? 0 : FInaccuracy;
  options.deleteEmptyRows = FDeleteEmptyRows;
  FGrid = std::make_unique<grid::PagedGrid>(options, Rules());
  FHavePaper = false;
  return true;
}

void GridExportFilter::StartPage(TfrxReportPage& page, int index) {
  TfrxCustomExportFilter::StartPage(page, index);
  FPageObjects.clear();
  // Only the first page sets the paper and margins; Start clears the flag so that a further run
  // reads them anew.
  if (!FHavePaper) {
    FHavePaper = true;
    FPaperSize = QSizeF(page.PaperWidth(), page.PaperHeight());
    FMargins[0] = page.LeftMargin();
    FMargins[1] = page.TopMargin();
    FMargins[2] = page.RightMargin();
    FMargins[3] = page.BottomMargin();
  }
}

void GridExportFilter::ExportObject(TfrxComponent& obj) {
  // Pictures of pages stored whole carry only their number in the store's picture cache.
  const bool pictures = ExportsPictures();
  auto* picture = ObjectAs<TfrxPictureView>(obj);
  // The picture has to be fetched before CellOfObject builds the cell from the object.
  if (pictures && picture && PreviewPages() && picture->ImageIndex() > 0 &&
      PictureGraphic(picture->Picture()).IsEmpty())
    PreviewPages()->GetPicture(picture);
  if (std::optional<grid::GridObject> cell = grid::CellOfObject(obj, {pictures, ExportsStyles()}))
    FPageObjects.push_back(std::move(*cell));
}

void GridExportFilter::FinishPage(TfrxReportPage& page, int index) {
  TfrxCustomExportFilter::FinishPage(page, index);
  // The list keeps its capacity from page to page.
  if (FGrid) FGrid->AddPage(index, FPageObjects);
  FPageObjects.clear();
}

void GridExportFilter::Finish() {
  // Moving both into locals releases them on every way out, including an exception from
  // WriteDocument, and a second call finds nothing to do.
  std::unique_ptr<ExportOutput> output = std::move(FOutput);
  std::unique_ptr<grid::PagedGrid> grid = std::move(FGrid);
  FPageObjects.clear();
  // After an error nothing is kept: the unfinished file is dropped with the output.
  if (!output || !grid || Failed()) return;
  WriteDocument(*grid, output->Device());
  output->Commit();
}

}  // namespace zarvel
