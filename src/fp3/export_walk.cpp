#include "fp3/export_walk.h"

#include "base/exception.h"
#include "base/file_naming.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/model/class_registry.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <exception>
#include <optional>
#include <set>
#include <utility>

namespace zarvel {

namespace {

// 96 pixels per inch divided by 25.4 mm per inch; a margin of 10 mm becomes 37.7953 pixels.
constexpr double kPixelsPerMm = 3.77953;

// Ends the walk after the object during which the user asked to stop.
struct ExportTerminated {};

// Throws on anything but a whole number, including empty text, so "3-,5" is refused: the open end
// is filled in only at the end of the list.
int ParsePageNumber(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

// The band classes the walk tells apart. Most of them share one C++ class, so they are known by
// their class records, looked up once (the registry never changes) rather than by name for every
// band.
struct BandClasses {
  BandClasses()
      : PageHeader(Find("TfrxPageHeader")),
        Header(Find("TfrxHeader")),
        GroupHeader(Find("TfrxGroupHeader")),
        PageFooter(Find("TfrxPageFooter")),
        DataBand(Find("TfrxDataBand")) {}

  static bool Is(const TfrxComponent& obj, const TfrxClassInfo* cls) {
    return cls && obj.InheritsFrom(*cls);
  }
  bool IsPageHeaderToDrop(const TfrxComponent& band) const {
    if (Is(band, PageHeader)) return true;
    const bool header = Is(band, Header) || Is(band, GroupHeader);
    return header && OrdProp(band, "ReprintOnNewPage") != 0;
  }

  const TfrxClassInfo* PageHeader;
  const TfrxClassInfo* Header;
  const TfrxClassInfo* GroupHeader;
  const TfrxClassInfo* PageFooter;
  const TfrxClassInfo* DataBand;

  static const BandClasses& Get() {
    static const BandClasses classes;
    return classes;
  }

private:
  static const TfrxClassInfo* Find(std::string_view name) {
    return TfrxClassRegistry::Instance().Find(name);
  }
};

// Sizes auto-width texts the way the page drawing does: at 96 pixels per inch.
void FitAutoWidth(TfrxCustomMemoView& memo) {
  // Built once and never drawn on: it only gives the font metrics their resolution. 3780 dots per
  // metre times 0.0254 is about 96 per inch.
  static QImage measureDevice = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
  }();
  QFont font(memo.Font().Name());
  // The stored height can be negative, and setPixelSize needs a value above zero.
  font.setPixelSize(std::max(1, std::abs(memo.Font().Height())));
  const QFontMetricsF metrics(font, &measureDevice);
  double widest = 0;
  for (const QString& line : memo.Text().split(QStringLiteral("\r\n")))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  // Both side gaps and 2 extra pixels are added: a widest line of 100 with GapX 2 gives 106.
  memo.SetWidth(widest + memo.GapX() * 2 + 2);
}

}  // namespace

// --- page selection ---

TfrxPageSelection TfrxPageSelection::Parse(const QString& text, int pageCount) {
  TfrxPageSelection selection;
  QString list = text;
  list.remove(u' ');
  if (list.isEmpty()) return selection;
  // An open range at the end of the list runs to the last page: with 10 pages, "1,3-" becomes
  // "1,3-10".
  if (list.endsWith(u'-')) list += QString::number(pageCount);
  selection.FAll = false;
  // One slot more than there are pages, so a 1-based number is its own index; slot 0 stays unused.
  selection.FSelected.assign(static_cast<std::size_t>(std::max(pageCount, 0)) + 1, false);
  // Counts every entry, repeated ones too: "2,2" marks one page but makes two entries.
  auto select = [&](int number) {
    ++selection.FEntries;
    if (number >= 1 && number <= pageCount)
      selection.FSelected[static_cast<std::size_t>(number)] = true;
  };
  for (const QString& item : list.split(u',')) {
    if (item.isEmpty()) continue;
    // The search starts at the second character, so a leading minus belongs to the number: "-3" is
    // the number -3, which selects nothing.
    const qsizetype dash = item.indexOf(u'-', 1);
    if (dash < 0) {
      select(ParsePageNumber(item));
      continue;
    }
    const int first = ParsePageNumber(item.left(dash));
    const int last = ParsePageNumber(item.mid(dash + 1));
    // Numbers beyond the report select nothing but still count as entries, like the pages they
    // name would; the loop is capped so a huge typed range cannot stall the export.
    for (int n = first; n <= last; ++n) {
      // With 10 pages, "8-2000" selects 8, 9 and 10; at n = 11 the other 1990 entries are added at
      // once, 1993 in all. A reversed range such as "7-5" adds nothing.
      if (n > pageCount) {
        selection.FEntries += last - n + 1;
        break;
      }
      select(n);
    }
  }
  return selection;
}

bool TfrxPageSelection::Contains(int number) const {
  if (FAll) return true;
  return number >= 1 && static_cast<std::size_t>(number) < FSelected.size() &&
         FSelected[static_cast<std::size_t>(number)];
}

// Case does not matter in the macro. Export passes the page count of the whole report, not the
// number of pages selected.
QString ExpandPageMacros(const QString& text, int totalPages) {
  if (!text.contains(u'#')) return text;
  QString result = text;
  result.replace(QStringLiteral("[TotalPages#]"), QString::number(totalPages), Qt::CaseInsensitive);
  return result;
}

// --- the walk ---

bool TfrxExportWalk::Export(TfrxCustomExportFilter* filter) {
  if (!filter) return false;
  TfrxReport& report = FPages.Report();
  filter->SetCreationTime(QDateTime::currentDateTime());
  filter->SetSource(&report, &FPages);
  if (filter->FileName().isEmpty())
    filter->SetFileName(RemoveInvalidFileNameChars(report.ReportOptions().Name));
  if (filter->ShowDialog() && !filter->ShowModal()) {
    filter->SetFileName(QString());
    return false;
  }
  // Replaces a page list set earlier, and the new list stays in the filter after the export.
  // Without a preview to ask, page 1 is taken.
  if (filter->CurPage())
    filter->SetPageNumbers(QString::number(PreviewCurrentPage ? PreviewCurrentPage() : 1));

  bool result = true;
  FTerminated = false;
  FErrors.clear();
  FDropList.clear();
  FPageCount = FPages.Count();
  TfrxPageSelection selection;
  // A malformed list goes to the caller as an exception instead of into FErrors. Start has not
  // been called yet, so no Finish is due, but the file name must still be cleared.
  try {
    selection = TfrxPageSelection::Parse(filter->PageNumbers(), FPageCount);
  } catch (...) {
    filter->SetFileName(QString());
    throw;
  }

  const bool dotMatrix = filter->ClassName() == u"TfrxDotMatrixExport";
  if (dotMatrix && OnPrintReport) OnPrintReport();
  // Spreadsheets with a sheet break per page are unusable beyond a thousand pages.
  const bool spreadsheet =
      filter->ClassName() == u"TfrxXLSExport" || filter->ClassName() == u"TfrxXMLExport";
  // Entries are counted, not pages found: "1-1000" reaches the limit even in a report of 10 pages.
  // SetOption returns false for a name the filter lacks, so both names can simply be tried. The
  // switch stays off afterwards.
  if (spreadsheet && (selection.All() ? FPageCount >= 999 : selection.EntryCount() >= 999)) {
    filter->SetOption(QStringLiteral("ExportPageBreaks"), QStringLiteral("false"));
    filter->SetOption(QStringLiteral("PageBreaks"), QStringLiteral("false"));
  }

  // A stop leaves the result true. Errors derived from std::exception are recorded and reported
  // below, after Finish has run; anything else passes on to the caller.
  try {
    Walk(*filter, selection);
  } catch (const ExportTerminated&) {
  } catch (const std::exception& e) {
    result = false;
    const auto* ours = dynamic_cast<const Exception*>(&e);
    FErrors.append(ours ? ours->Message() : QString::fromUtf8(e.what()));
  }
  if (!result) {
    try {
      ReportError(QStringLiteral("Были обнаружены следующие ошибки:") + QStringLiteral("\r\n") +
                  FErrors.join(QStringLiteral("\r\n")));
    } catch (...) {
      filter->SetFileName(QString());
      throw;
    }
  }
  if (dotMatrix && OnAfterPrintReport) OnAfterPrintReport();
  filter->SetFileName(QString());
  return result;
}

// Throws only in the simReThrow mode, which is why Export clears the file name around this call.
// In the silent mode the message remains in FErrors.
void TfrxExportWalk::ReportError(const QString& message) {
  switch (FPages.Report().EngineOptions().NewSilentMode) {
    case TfrxSilentMode::simMessageBoxes:
      if (ShowError) ShowError(message);
      break;
    case TfrxSilentMode::simSilent: break;
    case TfrxSilentMode::simReThrow: throw Exception(message);
  }
}

void TfrxExportWalk::Walk(TfrxCustomExportFilter& filter, const TfrxPageSelection& selection) {
  if (filter.OnBeginExport) filter.OnBeginExport(filter);
  // The same filter may be used again, so a failure of its previous export must not carry over.
  filter.SetFailed(false);
  // Tells finish whether the busy state and progress were switched on; after a refused Start there
  // is nothing to switch off.
  bool started = false;
  // Finish runs whatever happens once Start has been asked, also when Start throws or refuses;
  // after an error (not after a stop) the filter learns that its output is not to be kept.
  auto finish = [&] {
    if (started && PreviewBusy) PreviewBusy(false);
    if (started && filter.ShowProgress() && Progress) Progress(0);
    filter.Finish();
  };
  try {
    started = filter.Start();
    if (started) {
      if (PreviewBusy) PreviewBusy(true);
      if (filter.ShowProgress() && Progress) Progress(-1);
      for (int i = 0; i < FPageCount; ++i) {
        // The selection counts pages from 1, the store from 0. The last-page flag below concerns
        // the report, not the selection: for pages 1-3 of 10 it stays false.
        if (!selection.Contains(i + 1)) continue;
        ExportPage(filter, i, i == FPageCount - 1);
        // Lets the interface react between pages. A stop requested here is noticed in ExportOne,
        // on a following page.
        if (ProcessEvents)
          ProcessEvents();
        else if (QCoreApplication::instance())
          QCoreApplication::processEvents();
      }
    }
  } catch (const ExportTerminated&) {
    finish();
    throw;
  } catch (...) {
    // Must come before finish, because the filter's Finish reads Failed to decide whether to keep
    // its output.
    filter.SetFailed(true);
    try {
      finish();
    } catch (...) {
      // The first error is the one reported.
    }
    throw;
  }
  // Stands outside the try block, so an error thrown by Finish itself does not make it run a
  // second time.
  finish();
}

void TfrxExportWalk::ExportPage(TfrxCustomExportFilter& filter, int index, bool lastPage) {
  TfrxReportPage* page = FPages.GetPage(index);
  if (!page) return;
  if (filter.ShowProgress() && Progress) Progress(index + 1);
  filter.StartPage(*page, index);

  // Every second page swaps its side margins: at index 1, with 10 mm left and 20 mm right, Left
  // becomes 20 * 3.77953 = 75.5906.
  const bool mirrored = OrdProp(*page, "MirrorMargins") != 0 && index % 2 == 1;
  page->SetLeft((mirrored ? page->RightMargin() : page->LeftMargin()) * kPixelsPerMm);
  page->SetTop(page->TopMargin() * kPixelsPerMm);

  // FinishPage, and putting the page back (or dropping it from memory), happen on every way out.
  struct PageGuard {
    TfrxExportWalk& walk;
    TfrxCustomExportFilter& filter;
    TfrxReportPage& page;
    int index;
    // Destructors are noexcept by default, and an error from FinishPage on the normal path would
    // then end the process. While another exception is already unwinding, FinishPage's own error
    // has to be swallowed for the same reason.
    ~PageGuard() noexcept(false) {
      auto restore = [&] {
        // A preview goes on using the cached page, so only its position is reset. Otherwise the
        // cache is emptied, and `page` must not be touched after that; FinishPage therefore comes
        // first.
        if (walk.PreviewCurrentPage) {
          page.SetLeft(0);
          page.SetTop(0);
        } else {
          walk.FPages.ClearPageCache();
        }
      };
      if (std::uncaught_exceptions() > 0) {
        try {
          filter.FinishPage(page, index);
        } catch (...) {}
        restore();
      } else {
        filter.FinishPage(page, index);
        restore();
      }
    }
  } pageGuard{*this, filter, *page, index};

  ExportBackground(filter, *page);
  ExportBands(filter, *page, index, lastPage);
}

// Builds a temporary picture from the page's colour, frame and back picture. It sits on no data
// band, so DataOnly leaves it out.
void TfrxExportWalk::ExportBackground(TfrxCustomExportFilter& filter, TfrxReportPage& page) {
  TfrxPictureView background;
  background.SetName(QStringLiteral("_pagebackground"));
  background.SetColor(static_cast<TColor>(OrdProp(page, "Color", clNone)));
  const TfrxFrame& frame = page.Frame();
  TfrxFrame& target = background.Frame();
  target.SetColor(frame.Color());
  target.SetStyle(frame.Style());
  target.SetWidth(frame.Width());
  target.SetTyp(frame.Typ());
  target.SetDropShadow(frame.DropShadow());
  target.SetShadowColor(frame.ShadowColor());
  target.SetShadowWidth(frame.ShadowWidth());
  if (auto* backPicture = dynamic_cast<TfrxPicture*>(SubObjectProp(page, "BackPicture")))
    SetPictureGraphic(background.Picture(), PictureGraphic(*backPicture));
  // The picture fills the area inside the margins, whatever its proportions. For 210 mm paper with
  // 10 mm side margins that is 190 * 3.77953 = 718.11 pixels wide.
  SetOrdProp(background, "Stretched", 1);
  SetOrdProp(background, "KeepAspectRatio", 0);
  // The page's size in pixels follows its paper size.
  background.SetBounds(
      page.Left(), page.Top(),
      (page.PaperWidth() - page.LeftMargin() - page.RightMargin()) * kPixelsPerMm,
      (page.PaperHeight() - page.TopMargin() - page.BottomMargin()) * kPixelsPerMm);
  ExportOne(filter, background);
}

void TfrxExportWalk::ExportBands(TfrxCustomExportFilter& filter, TfrxReportPage& page, int index,
                                 bool lastPage) {
  const BandClasses& classes = BandClasses::Get();
  const bool suppress = filter.SuppressPageHeadersFooters();
  double shift = 0;                 // S: height of the bands dropped so far on this page
  double lastBottom = 0;            // L: bottom of the last exported band
  std::optional<double> footerTop;  // F: the moved page footer's own top
  // Copy: exporting may not add objects, but the list must not be walked while it could change.
  const std::vector<TfrxComponent*> objects = page.Objects();
  for (TfrxComponent* obj : objects) {
    const bool band = obj->InheritsFrom(TfrxBand::StaticClass());
    if (band && FDropList.contains(obj->Name())) {
      shift += obj->Height();
      continue;
    }
    if (band && suppress && index != 0 && classes.IsPageHeaderToDrop(*obj)) {
      std::set<const TfrxBand*> seen;
      for (const TfrxBand* b = static_cast<TfrxBand*>(obj)->Child(); b && seen.insert(b).second;
           b = b->Child())
        if (!FDropList.contains(b->Name())) FDropList.append(b->Name());
      shift += obj->Height();
      continue;
    }
    if (band && suppress && BandClasses::Is(*obj, classes.PageFooter)) {
      shift += obj->Height();
      if (!lastPage) continue;
      footerTop = obj->Top();
      obj->SetTop(lastBottom + shift);
    }

    const double top = obj->Top();
    obj->SetTop(top - shift);
    struct TopGuard {
      TfrxComponent& obj;
      double restoreTo;
      ~TopGuard() { obj.SetTop(restoreTo); }
    } topGuard{*obj, footerTop ? *footerTop : top};
    footerTop.reset();

    ExportOne(filter, *obj);
    const std::vector<TfrxComponent*> children = obj->Objects();
    for (TfrxComponent* child : children) ExportOne(filter, *child);
    lastBottom = obj->Top() + obj->Height();
  }
}

void TfrxExportWalk::ExportOne(TfrxCustomExportFilter& filter, TfrxComponent& obj) {
  if (filter.DataOnly() &&
      !(obj.Parent() && BandClasses::Is(*obj.Parent(), BandClasses::Get().DataBand)))
    return;
  if (auto* memo = ObjectAs<TfrxCustomMemoView>(obj)) {
    // Read through the constant view: asking the object for its highlight to change would make
    // one for every text object.
    const TfrxHighlight& highlight = std::as_const(*memo).Highlight();
    if (highlight.Active()) memo->Font().Assign(highlight.Font());
    if (memo->Text().contains(u'#')) memo->SetText(ExpandPageMacros(memo->Text(), FPageCount));
    if (memo->AutoWidth()) FitAutoWidth(*memo);
  }
  filter.ExportObject(obj);
  if (FTerminated) throw ExportTerminated{};
}

}  // namespace zarvel
