// Page building: the operations by which the report engine fills the prepared pages store.

#include "fp3/engine.h"
#include "fp3/object_records.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/text_convert.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_registry.h"
#include "xml/xml_item.h"

#include <algorithm>
#include <cmath>

namespace zarvel {

namespace {

// Builds prepared pages as trees of short records and answers the engine's questions about the
// current page. Template pages and objects are first cloned into source objects, each tied to its
// template by a two-way link and given an alias. Later each printed object becomes a record named
// by that alias, holding only what differs from its source, or by its class with the full text
// when it has no source. Source objects therefore have to be registered before the objects that
// rely on them are written. Placement and lookup queries read the records back and turn their
// names into source objects through the dictionary.
constexpr double kPixelsPerMillimetre = 3.77953;

bool IsBand(const TfrxPersistent& obj) { return obj.InheritsFrom(TfrxBand::StaticClass()); }

// A number attribute of a record; 0 when absent.
double RecordNumber(const TfrxXMLItem& record, const QString& name) {
  const QString value = record.GetProp(name);
  return value.isEmpty() ? 0.0 : StrToFloatAnySeparator(value);
}

// A number attribute of a record, or `fallback` when the record does not carry it.
double RecordNumberOr(const TfrxXMLItem& record, const QString& name, double fallback) {
  // A record leaves out what equals its source object, so a missing attribute means "as in the
  // source", not zero.
  return record.PropExists(name) ? RecordNumber(record, name) : fallback;
}

// The first letter of the object's base name ("m" for a memo), the base of its aliases.
QString AliasBase(const TfrxComponent& obj) {
  QString base = obj.ClassInfo().BaseName();
  if (base.isEmpty()) base = obj.ClassName();
  return base.left(1).toLower();
}

}  // namespace

// Copies by writing the source as XML text and reading that text into the target.
void TfrxPreviewPages::CopyProperties(TfrxComponent& source, TfrxComponent& target) {
  TfrxXMLSerializer serializer;
  serializer.SetOwner(&target);
  serializer.XMLToObj(serializer.ObjToXML(&source), &target);
  // References of a copy would name objects of the source's tree; the caller links what it needs.
  serializer.ClearFixups();
}

// None for an object whose class cannot be created (an opaque object kept from the file): it has
// no part in prepared pages.
std::unique_ptr<TfrxComponent> TfrxPreviewPages::CloneObject(TfrxComponent& obj) {
  // Copies this one object; AddSourcePage walks the children and clones them itself.
  auto clone = std::unique_ptr<TfrxComponent>(
      static_cast<TfrxComponent*>(obj.ClassInfo().Create().release()));
  if (!clone) return nullptr;
  if (obj.InheritsFrom(TfrxPictureView::StaticClass())) {
    // The picture itself stays with the template object: prepared pages keep it in the cache.
    auto& picture = static_cast<TfrxPictureView&>(obj);
    picture.SetStoredImage(false, false);
    CopyProperties(obj, *clone);
    picture.SetStoredImage(true, false);
  } else {
    CopyProperties(obj, *clone);
  }
  return clone;
}

// Links the pair in both directions: WriteRecord goes from the template to its source object,
// BandExists from the source object back to the template.
void TfrxPreviewPages::RegisterSourceObject(TfrxComponent& templateObj, TfrxComponent& sourceObj,
                                            const QString& aliasBase, int sourcePageIndex) {
  // Cached bases hold text and objects looked up before this registration, so they are dropped and
  // made again on demand.
  ForgetRecordBases();
  FLinks.Get(&templateObj).Original = &sourceObj;
  TfrxSourceLinks::Link& link = FLinks.Get(&sourceObj);
  link.Original = &templateObj;
  // Page index and object name together tell apart objects of different source pages, for example
  // "Page0.Memo1" and "Page1.Memo1".
  const QString sourceName = QStringLiteral("Page%1.%2").arg(sourcePageIndex).arg(sourceObj.Name());
  const QString alias = FDictionary.AddUnique(aliasBase, sourceName, &sourceObj);
  if (sourceObj.InheritsFrom(TfrxCustomMemoView::StaticClass())) {
    auto& memo = static_cast<TfrxView&>(sourceObj);
    // The data binding is cleared before the kept text is written below, so that rebuilt memos do
    // not inherit it.
    memo.SetDataSet(nullptr);
    memo.SetDataField(QString());
  }
  // The copy dropped its references, so the child band is taken from the template here;
  // RebuildObject hands it on to each band it rebuilds from this source.
  if (IsBand(sourceObj) && IsBand(templateObj))
    static_cast<TfrxBand&>(sourceObj).SetChild(static_cast<TfrxBand&>(templateObj).Child());
  // The kept text is what a record's own attributes are read on top of. Objects with csDefaultDiff
  // write their full text into the final record, so the class name is enough for them.
  link.KeptText = (ComponentStyle(sourceObj) & csDefaultDiff)
                      ? sourceObj.ClassName()
                      : Writer().WriteComponentStr(&sourceObj);
  link.AliasName = alias;
  FLinks.Get(&templateObj).AliasName = alias;
}

void TfrxPreviewPages::AddSourcePage(TfrxReportPage* page) {
  struct Pair {
    TfrxComponent* Template;
    TfrxComponent* Clone;  // nullptr for objects that do not appear in prepared pages
  };
  // Filled while the tree is cloned and worked through afterwards, when the source page has its
  // place in FSourcePages.
  std::vector<Pair> pairs;
  auto pageClone = NewPage(page->ClassName());
  CopyProperties(*page, *pageClone);
  pageClone->SetName(page->Name());

  // The lambda receives itself as `self` in order to recurse. A child that gets no clone ends the
  // walk there, so its whole subtree stays out of the source page.
  const auto cloneChildren = [&](auto& self, TfrxComponent& from, TfrxComponent& into) -> void {
    for (TfrxComponent* child : from.Objects()) {
      std::unique_ptr<TfrxComponent> copy;
      if (ComponentStyle(*child) & csPreviewVisible) copy = CloneObject(*child);
      if (!copy) {
        pairs.push_back({child, nullptr});
        continue;
      }
      TfrxComponent* clone = into.Add(std::move(copy));
      clone->SetName(child->Name());
      pairs.push_back({child, clone});
      self(self, *child, *clone);
    }
  };
  cloneChildren(cloneChildren, *page, *pageClone);

  // AddPage finds the source page through this link, which Finish cuts.
  FLinks.Get(pageClone.get()).Original = page;
  // Taken before the push, so it is the new page's own index: 0 for the first page.
  const int index = static_cast<int>(FSourcePages.size());
  FSourcePages.push_back(std::move(pageClone));
  for (const Pair& pair : pairs) {
    // Objects that produce output of other classes (sub-reports, cross tables) register their
    // own source objects when the engine prints them.
    if (!pair.Clone) continue;
    RegisterSourceObject(*pair.Template, *pair.Clone,
                         IsBand(*pair.Clone) ? QStringLiteral("b") : AliasBase(*pair.Clone), index);
  }
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent* obj) {
  if (FSourcePages.empty()) return;
  TfrxReportPage& page = *FSourcePages.back();
  std::unique_ptr<TfrxComponent> copy = CloneObject(*obj);
  if (!copy) return;
  TfrxComponent* clone = page.Add(std::move(copy));
  // The name becomes part of the dictionary's source name, so it must be unique before the object
  // is registered.
  clone->CreateUniqueName();
  RegisterSourceObject(*obj, *clone, AliasBase(*clone), static_cast<int>(FSourcePages.size()) - 1);
}

void TfrxPreviewPages::AddPage(TfrxReportPage* page) {
  ApplyMemoryLimit();
  ++FCurPage;
  // With five pages and FCurPage at 1, the step leads to page 2, which exists: it is reused
  // without a new item or logical number. With apAdd a sixth item is appended instead and FCurPage
  // ends at 5.
  if (FCurPage < Count() && FAddPageAction != TfrxAddPageAction::apAdd) return;

  int sourceIndex = -1;
  for (std::size_t i = 0; i < FSourcePages.size(); ++i)
    if (FLinks.OriginalComponent(FSourcePages[i].get()) == page) {
      sourceIndex = static_cast<int>(i);
      break;
    }
  // SourcePageIndex reads the number back from the fifth character on, so the prefix must stay
  // four characters long.
  TfrxXMLItem* item = PagesItem()->Add(QStringLiteral("page%1").arg(sourceIndex));
  // The first two pages always stay in memory.
  if (Count() > 2) item->SetUnloadable(true);

  if (FEngine) FEngine->Progress(FCurPage + 1);
  // A request to add holds for one new page; afterwards existing pages are reused again.
  FAddPageAction = TfrxAddPageAction::apWriteOver;
  FCurPage = Count() - 1;
  IncLogicalPageNumber();
}

void TfrxPreviewPages::AddObject(TfrxComponent* obj) {
  TfrxXMLItem* page = CurPageItem();
  if (!page) return;
  const QString pageName = page->Name();
  // Items named by a page class, such as those ModifyPage and AddFrom write, have no source page
  // behind them, so their objects are recorded in full.
  const bool wholePage = pageName == QLatin1StringView("TfrxReportPage") ||
                         pageName == QLatin1StringView("TfrxDMPPage");
  WriteRecord(*obj, *page, wholePage);
}

void TfrxPreviewPages::WriteRecord(TfrxComponent& obj, TfrxXMLItem& parent, bool wholePage) {
  const unsigned style = ComponentStyle(obj);
  // Returning here also leaves out the object's children, visible or not.
  if (!obj.Visible() || !(style & csPreviewVisible)) return;
  TfrxXMLItem* record = parent.Add();
  const TfrxSourceLinks::Link* link = FLinks.Find(&obj);
  TfrxComponent* source = link ? link->Original.Get() : nullptr;
  QString name;
  QString text;
  if (!source || wholePage) {
    name = obj.ClassName();
    text = AllDiff(Writer(), obj, nullptr);
  } else {
    name = link->AliasName;
    // Before the final pass the base difference is enough: no picture is stored and no memo flag
    // is moved. Without an engine the pass counts as final.
    const bool finalPass = !FEngine || FEngine->FinalPass();
    if (!finalPass)
      text = BaseDiff(obj, *source);
    else if (style & csDefaultDiff)
      text = AllDiff(Writer(), obj, source);
    else
      text = Diff(obj, *source, [this](TfrxComponent& picture) { StorePicture(picture); });
  }
  // The writer separates name and attributes by one blank of its own; a text that kept its
  // leading blank would be written with two and read back with one.
  qsizetype blanks = 0;
  while (blanks < text.size() && text[blanks] == u' ') ++blanks;
  text.remove(0, blanks);
  record->SetName(name);
  record->SetText(text);
  // A running estimate in characters, with a fixed allowance for each record.
  FXMLSize += name.size() + text.size() + 68;
  for (TfrxComponent* child : obj.Objects()) WriteRecord(*child, *record, wholePage);
}

void TfrxPreviewPages::StorePicture(TfrxComponent& obj) {
  auto& picture = static_cast<TfrxPictureView&>(obj);
  TfrxSourceLinks::Link& link = FLinks.Get(&obj);
  TfrxGraphic graphic = PictureGraphic(picture.Picture());
  // An object printed again with the same graphic reuses its image index, so the graphic is not
  // encoded and added to the cache again. Clear empties the links together with the picture cache,
  // so a remembered index does not outlive its picture.
  if (link.StoredGraphic && *link.StoredGraphic == graphic) {
    picture.SetImageIndex(link.StoredImageIndex);
    return;
  }
  AddPicture(&picture);
  link.StoredGraphic = std::move(graphic);
  link.StoredImageIndex = picture.ImageIndex();
}

void TfrxPreviewPages::PasteObjects(double x, double y) {
  TfrxXMLItem* cutted = FindSection(QStringLiteral("cutted"));
  if (!cutted) return;
  TfrxXMLItem* page = CurPageItem();
  if (page && cutted->Count() > 0) {
    const QString left = QStringLiteral("l");
    const QString top = QStringLiteral("t");
    // The first record sets the shift for all, so it is computed before the loop rewrites that
    // record. Pasting records at (10, 100) and (30, 120) to (50, 0) shifts by +40 and -100, giving
    // (50, 0) and (70, 20).
    const double dx = x - RecordNumber(*cutted->GetItems(0), left);
    const double dy = y - RecordNumber(*cutted->GetItems(0), top);
    // Each pass takes record 0, so the loop relies on AddItem moving the record out of this
    // section.
    while (cutted->Count() > 0) {
      TfrxXMLItem* record = cutted->GetItems(0);
      record->SetProp(left, FloatToText(RecordNumber(*record, left) + dx));
      record->SetProp(top, FloatToText(RecordNumber(*record, top) + dy));
      page->AddItem(record);
    }
  }
  TfrxXMLItem* root = cutted->Parent();
  root->DeleteItem(root->IndexOf(cutted));
}

// Returns the lowest bottom edge among the current page's bands. Page footers and overlays do not
// count.
double TfrxPreviewPages::GetLastY(double columnPosition) {
  double lastY = 0;
  if (TfrxXMLItem* page = CurPageItem()) {
    const QString left = QStringLiteral("l");
    const QString top = QStringLiteral("t");
    const QString height = QStringLiteral("h");
    for (int i = 0; i < page->Count(); ++i) {
      const TfrxXMLItem& record = *page->GetItems(i);
      const TfrxComponent* band = FDictionary.GetObject(record.Name());
      if (!band || !IsBand(*band) || IsClass(*band, "TfrxPageFooter") ||
          IsClass(*band, "TfrxOverlay"))
        continue;
      const double bandLeft = RecordNumberOr(record, left, band->Left());
      // Column position 0 takes bands of every column; otherwise the left edges must agree within
      // 0.001. Page headers and report titles count for any column. A band with top 200 and no
      // recorded height, whose source is 30 high, ends at 230.
      if (columnPosition == 0 || std::abs(bandLeft - columnPosition) < 0.001 ||
          IsClass(*band, "TfrxPageHeader") || IsClass(*band, "TfrxReportTitle"))
        lastY = std::max(lastY, RecordNumberOr(record, top, band->Top()) +
                                    RecordNumberOr(record, height, band->Height()));
    }
  }
  // AddFrom leaves the last position of the appended report in FLastY; it serves when the current
  // page's records yield nothing.
  if (lastY == 0 && FLastY != 0) return FLastY;
  return lastY;
}

bool TfrxPreviewPages::BandExists(TfrxComponent* band) {
  TfrxXMLItem* page = CurPageItem();
  if (!page || !band) return false;
  const bool pageFooter = IsClass(*band, "TfrxPageFooter");
  const bool columnFooter = IsClass(*band, "TfrxColumnFooter");
  for (int i = 0; i < page->Count(); ++i) {
    const TfrxComponent* source = FDictionary.GetObject(page->GetItems(i)->Name());
    if (!source) continue;
    if (FLinks.OriginalComponent(source) == band) return true;
    // A footer need not be the same band: one page footer on the page answers for another, and
    // likewise for column footers below.
    if (pageFooter && IsClass(*source, "TfrxPageFooter")) return true;
    if (columnFooter && IsClass(*source, "TfrxColumnFooter")) return true;
  }
  return false;
}

void TfrxPreviewPages::UpdatePageDimensions(TfrxReportPage* page, double width, double height) {
  for (const auto& source : FSourcePages) {
    // Matches through the link to the template page, so once Finish has cut it nothing is changed.
    if (FLinks.OriginalComponent(source.get()) != page) continue;
    SetOrdProp(*source, "PaperSize", 256);
    // The constant turns pixels into millimetres: a width of 793.7 becomes about 210.
    SetFloatProp(*source, "PaperWidth", width / kPixelsPerMillimetre);
    SetFloatProp(*source, "PaperHeight", height / kPixelsPerMillimetre);
    ClearPageCache();
    return;
  }
}

}  // namespace zarvel
