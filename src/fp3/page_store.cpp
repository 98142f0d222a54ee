// The prepared pages store: life cycle, building pages from their items through the page cache,
// and the editing operations that replace whole pages.

#include "base/ascii_text.h"
#include "base/exception.h"
#include "fp3/engine.h"
#include "fp3/object_records.h"
#include "fp3/picture_file.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/text_convert.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_registry.h"
#include "xml/xml_item.h"

#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace zarvel {

namespace {

const QString kPreparedReport = QStringLiteral("preparedreport");

bool IsWholePageName(const QString& name) {
  return name == QLatin1StringView("TfrxReportPage") || name == QLatin1StringView("TfrxDMPPage");
}

// Pixels from millimetres, rounded to whole pixels with halves going to the even neighbour.
int MillimetresToPixels(double millimetres) {
  // For example, 210 mm give 793.7 and so 794 pixels.
  return static_cast<int>(std::nearbyint(millimetres * 3.77953));
}

}  // namespace

// The source object a record name stands for, the class its kept text names and the attribute
// text after it, prepared for reading: every record of the name is read as this text followed by
// its own. Without a source object the record names its class and holds all of its
// attributes.
// Whether the records' objects are pictures (whose graphic comes from the picture cache) and
// bands that take the source band's child follow from the class and the source, and are decided
// once.
struct TfrxPreviewPages::RecordBase {
  TfrxComponent* Source = nullptr;
  const TfrxClassInfo* Class = nullptr;
  TfrxPreparedAttributes Attributes{QByteArray()};
  bool IsPicture = false;
  bool TakesSourceChild = false;
};

// Record bases by record name, looked up by the name as it lies in the document without making
// a key of it. The last base found for a name is kept in front, in a slot picked by the name's
// length and outer letters: a page's records repeat the same few names, and a hit costs one
// comparison of their bytes instead of hashing and probing.
struct TfrxPreviewPages::RecordBases {
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  struct Recent {
    std::string Name;
    RecordBase* Base = nullptr;
  };
  static constexpr std::size_t kRecent = 16;

  Recent& RecentFor(std::string_view name) {
    std::size_t h = name.size();
    if (!name.empty())
      h = h * 31 + static_cast<unsigned char>(name.front()) * 7 +
          static_cast<unsigned char>(name.back());
    return Recents[h % kRecent];
  }

  std::unordered_map<std::string, RecordBase, NameHash, std::equal_to<>> ByName;
  std::array<Recent, kRecent> Recents;
};

// An unknown class, one that is no page, or one that cannot be created falls back to
// TfrxReportPage, so a page with an odd class name still gets an object.
std::unique_ptr<TfrxReportPage> TfrxPreviewPages::NewPage(const QString& className) {
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  if (!cls || !cls->InheritsFrom(TfrxReportPage::StaticClass()) || !cls->CanCreate())
    cls = &TfrxReportPage::StaticClass();
  return std::unique_ptr<TfrxReportPage>(static_cast<TfrxReportPage*>(cls->Create().release()));
}

TfrxPreviewPages::TfrxPreviewPages(TfrxReport& report)
    : FReport(report), FOutline(*this), FAnchors(*this), FLogicalNumbers(*this) {
  FXMLDoc.Root()->SetName(kPreparedReport);
}

TfrxPreviewPages::~TfrxPreviewPages() {
  ClearPageCache();
  FLinks.Clear();
}

bool TfrxPreviewPages::UseFileCacheOption() const { return FReport.EngineOptions().UseFileCache; }
int TfrxPreviewPages::MaxMemSizeOption() const { return FReport.EngineOptions().MaxMemSize; }
int TfrxPreviewPages::PagesInCacheOption() const { return FReport.PreviewOptions().PagesInCache; }

void TfrxPreviewPages::Clear() {
  ClearPageCache();
  ForgetRecordBases();
  FLinks.Clear();
  FSourcePages.clear();
  FXMLDoc.Clear();
  FXMLDoc.Root()->SetName(kPreparedReport);
  FXMLDoc.Root()->SetText(QString());
  FDictionary.Clear();
  FPictureCache.Clear();
  FOutline.Reset();
  FCurPage = -1;
  FXMLSize = 0;
  FLastY = 0;
  FPagesItem = nullptr;
}

void TfrxPreviewPages::Initialize() {
  // The picture cache ignores these settings once it holds a segment, so they must arrive before
  // the first picture.
  FPictureCache.SetUseFileCache(FReport.PreviewOptions().PictureCacheInFile);
  FPictureCache.SetTempDir(FReport.EngineOptions().TempDir);
  FXMLDoc.SetTempDir(FReport.EngineOptions().TempDir);
  if (FEngine) FEngine->ProgressStart();
}

void TfrxPreviewPages::Finish() {
  FLastY = 0;
  // While the engine runs, GetPage adds pages without looking for cached ones, so the cache may
  // hold several states of one page. Clearing makes the next request build the finished one.
  ClearPageCache();
  // From here on the source pages no longer depend on the template pages, and AddPage finds no
  // match for them.
  for (const auto& page : FSourcePages) FLinks.Get(page.get()).Original = TfrxComponentRef();
  if (FEngine) FEngine->ProgressStop();
}

TfrxXMLSerializer& TfrxPreviewPages::Writer() {
  if (!FWriter) FWriter = std::make_unique<TfrxXMLSerializer>();
  return *FWriter;
}

// --- building pages ---

int TfrxPreviewPages::SourcePageIndex(const TfrxXMLItem& item) const {
  // Skips the four letters of "page": "page12" gives 12. The "page-1" that AddPage writes for a
  // page without a source gives -1 and is refused below.
  const int index = StrToInt(item.Name().mid(4, 5));
  if (index < 0 || index >= static_cast<int>(FSourcePages.size()))
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
  return index;
}

TfrxXMLSerializer& TfrxPreviewPages::PageReader() {
  if (!FPageReader) FPageReader = std::make_unique<TfrxXMLSerializer>();
  FPageReader->ClearErrors();
  FPageReader->ClearFixups();
  FPageReader->SetPropDataHandler(frxDefaultPropDataHandler());
  FPageReader->SetOldFormat(false);
  return *FPageReader;
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::BuildPage(TfrxXMLItem* item) {
  const QString name = item->Name();
  if (IsWholePageName(name)) {
    TfrxXMLSerializer reader;
    reader.SetOldFormat(FXMLDoc.OldVersion());
    auto page = NewPage(name);
    // Repeated bands of a prepared page share their template band's name: elements are never
    // matched to objects by name here (an empty owner finds none), or all but the first would
    // be merged into one object and lost.
    TfrxComponent noObjects;
    reader.SetOwner(&noObjects);
    reader.ReadRootComponent(page.get(), item);
    return page;
  }
  const int sourceIndex = SourcePageIndex(*item);
  TfrxReportPage* source = FSourcePages[static_cast<std::size_t>(sourceIndex)].get();
  auto page = NewPage(source->ClassName());
  TfrxXMLSerializer& reader = PageReader();
  // As CopyProperties from the source page, whose text is made once.
  reader.SetOwner(page.get());
  reader.XMLToObj(PageBase(sourceIndex, reader), *page);
  reader.ClearFixups();
  page->SetName(source->Name());
  reader.SetOldFormat(FXMLDoc.OldVersion());
  RebuildObjects(*item, *page, reader);
  return page;
}

TfrxPreparedAttributes& TfrxPreviewPages::PageBase(int index, TfrxXMLSerializer& writer) {
  const auto at = static_cast<std::size_t>(index);
  if (FPageBases.size() <= at) FPageBases.resize(FSourcePages.size());
  auto& base = FPageBases[at];
  if (!base)
    base =
        std::make_unique<TfrxPreparedAttributes>(writer.ObjToXML(FSourcePages[at].get()).toUtf8());
  return *base;
}

void TfrxPreviewPages::ForgetRecordBases() {
  FRecordBases.reset();
  FPageBases.clear();
}

TfrxPreviewPages::RecordBase& TfrxPreviewPages::BaseOfRecords(std::string_view recordName,
                                                              RecordBases& bases) const {
  RecordBases::Recent& recent = bases.RecentFor(recordName);
  if (recent.Base && EqualBytes(recent.Name, recordName)) return *recent.Base;
  const auto remember = [&recent, recordName](RecordBase& base) -> RecordBase& {
    recent.Name.assign(recordName);
    recent.Base = &base;
    return base;
  };
  if (auto found = bases.ByName.find(recordName); found != bases.ByName.end())
    return remember(found->second);
  TfrxComponent* source = FDictionary.GetObject(QString::fromUtf8(recordName));
  if (!source) {
    // Read as a whole record every time; never changed through the reference.
    static RecordBase none;
    return none;
  }
  const TfrxSourceLinks::Link* link = FLinks.Find(source);
  const QString kept =
      (link && !link->KeptText.isEmpty() ? link->KeptText : source->ClassName()).trimmed();
  const qsizetype blank = kept.indexOf(u' ');
  const QString className = blank < 0 ? kept : kept.left(blank);
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  if (!cls || !cls->IsComponent() || !cls->CanCreate()) throw EClassNotFound(className);
  const TfrxClassInfo& band = TfrxBand::StaticClass();
  return remember(
      bases.ByName
          .emplace(std::string(recordName),
                   RecordBase{source, cls,
                              TfrxPreparedAttributes(blank < 0 ? QByteArray()
                                                               : kept.mid(blank + 1).toUtf8()),
                              cls->InheritsFrom(TfrxPictureView::StaticClass()),
                              cls->InheritsFrom(band) && source->InheritsFrom(band)})
          .first->second);
}

void TfrxPreviewPages::RebuildObjects(const TfrxXMLItem& item, TfrxComponent& parent,
                                      TfrxXMLSerializer& reader) {
  // Walked with an explicit stack: records of a damaged file may nest deeper than the call stack.
  struct Level {
    const TfrxXMLItem* Records;
    int Next;
    TfrxComponent* Parent;
  };
  if (!FRecordBases) FRecordBases = std::make_unique<RecordBases>();
  std::vector<Level> levels;
  const auto enter = [&levels](const TfrxXMLItem& records, TfrxComponent& into) {
    // Each record makes one child at most: the list of children grows once.
    into.ReserveObjects(into.Objects().size() + static_cast<std::size_t>(records.Count()));
    levels.push_back({&records, 0, &into});
  };
  enter(item, parent);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.Next >= level.Records->Count()) {
      levels.pop_back();
      continue;
    }
    const TfrxXMLItem& record = *level.Records->GetItems(level.Next++);
    TfrxComponent* obj = RebuildObject(record, *level.Parent, reader, *FRecordBases);
    if (obj && record.Count() > 0) enter(record, *obj);
  }
}

TfrxComponent* TfrxPreviewPages::RebuildObject(const TfrxXMLItem& record, TfrxComponent& parent,
                                               TfrxXMLSerializer& reader, RecordBases& bases) {
  RecordBase& base = BaseOfRecords(record.NameUtf8(), bases);
  TfrxComponent* source = base.Source;
  if (!source) return reader.ReadComponentStr(&parent, record.Name() + u' ' + record.Text(), true);
  TfrxComponent* obj =
      reader.ReadComponentUtf8(&parent, *base.Class, &base.Attributes, record.TextUtf8(), true);
  obj->SetName(source->Name());
  // The object is of the base's class (made by its factory).
  if (base.IsPicture) {
    auto* picture = static_cast<TfrxPictureView*>(obj);
    if (PictureGraphic(picture->Picture()).IsEmpty()) GetPicture(picture);
  }
  if (base.TakesSourceChild)
    static_cast<TfrxBand*>(obj)->SetChild(static_cast<TfrxBand*>(source)->Child());
  return obj;
}

void TfrxPreviewPages::GetPicture(TfrxPictureView* picture) {
  // Index 0 or one outside the cache yields empty bytes.
  SetPictureGraphic(picture->Picture(),
                    GraphicFromFileBytes(FPictureCache.GetPicture(picture->ImageIndex())));
}

void TfrxPreviewPages::AddPicture(TfrxPictureView* picture) {
  const TfrxGraphic graphic = PictureGraphic(picture->Picture());
  if (graphic.IsEmpty()) {
    // 0 marks an empty picture, as the cache numbers its entries from 1.
    picture->SetImageIndex(0);
    return;
  }
  picture->SetImageIndex(FPictureCache.AddPicture(GraphicFileBytes(graphic)));
}

// The result belongs to the cache: it dies when the page is evicted or the cache cleared, so
// callers must not keep it across either.
TfrxReportPage* TfrxPreviewPages::GetPage(int index) {
  if (Count() == 0 || index < 0 || index >= Count()) return nullptr;
  // During a run objects may still be added to a page, and a cached build would miss them.
  if (!EngineRunning()) {
    if (TfrxReportPage* cached = FPageCache.Find(index)) return cached;
  }
  TfrxReportPage* page = FPageCache.Add(index, BuildPage(LoadedPageItem(index)));
  // One page is added per call, so one eviction is enough. The size check keeps the new page alive
  // even with a limit of 0, and being in front it is not the one dropped.
  if (FPageCache.Size() > 1 && FPageCache.Size() > PagesInCacheOption()) EvictFromCache();
  return page;
}

void TfrxPreviewPages::EvictFromCache() {
  const int index = FPageCache.DropLeastRecent();
  if (UseFileCacheOption() && index >= 0 && index < Count()) {
    TfrxXMLItem* item = PagesItem()->GetItems(index);
    // Pages not marked unloadable keep their items in memory: the first two from AddPage and those
    // rewritten by WriteWholePage.
    if (item->Unloadable()) FXMLDoc.UnloadItem(item);
  }
}

void TfrxPreviewPages::ClearPageCache() { FPageCache.Clear(); }

std::vector<int> TfrxPreviewPages::CachedPages() const { return FPageCache.Indexes(); }

QPoint TfrxPreviewPages::GetPageSize(int index) {
  if (index < 0 || index >= Count()) return {0, 0};
  const TfrxXMLItem* item = PagesItem()->GetItems(index);
  // A whole page carries its size in its own XML and has to be built; for the others the source
  // page answers without building anything.
  const TfrxReportPage* page =
      IsWholePageName(item->Name())
          ? GetPage(index)
          : FSourcePages[static_cast<std::size_t>(SourcePageIndex(*item))].get();
  return {MillimetresToPixels(page->PaperWidth()), MillimetresToPixels(page->PaperHeight())};
}

// --- editing whole pages ---

void TfrxPreviewPages::WriteWholePage(TfrxReportPage& page, TfrxXMLItem& item) {
  // The item is about to hold the only copy of the new contents, so it must neither be unloaded
  // nor count as still to be loaded.
  item.SetUnloadable(false);
  item.SetLoaded(true);
  item.Clear();
  item.SetText(QString());
  TfrxXMLSerializer writer;
  writer.SetOwner(&page);
  writer.WriteRootComponent(&page, true, &item);
}

void TfrxPreviewPages::ModifyPage(int index, TfrxReportPage* page) {
  if (!page || index < 0 || index >= Count()) return;
  WriteWholePage(*page, *PagesItem()->GetItems(index));
  // Must follow the writing: `page` may itself come from the cache and is then freed here, along
  // with the outdated build.
  ClearPageCache();
}

// Appends another report's pages as whole pages, because their aliases and source page numbers
// mean nothing in this store.
void TfrxPreviewPages::AddFrom(TfrxPreviewPages& other) {
  // Read before pages are added: with 3 pages here, page 0 of the other report becomes page 3, and
  // anchors and outline are shifted by the same amount.
  const int offset = Count();
  for (int i = 0; i < other.Count(); ++i) WriteWholePage(*other.GetPage(i), *PagesItem()->Add());

  FAnchors.AppendFrom(other.FAnchors, offset);

  other.Outline().LevelRoot();
  FOutline.AppendLevelFrom(other.Outline(), offset);

  if (other.Count() > 0) {
    // GetLastY measures the current page, so the last page is made current for the call. The
    // result is kept because GetLastY falls back to FLastY when it can measure no band on the
    // appended page.
    other.SetCurPage(other.Count() - 1);
    FLastY = other.GetLastY(0);
    other.SetCurPage(-1);
  }
  ClearPageCache();
}

}  // namespace zarvel
