// The prepared pages store: sections, page items, the memory limit, load and save.

#include "fp3/preview_pages.h"

#include "base/exception.h"
#include "base/file_save.h"
#include "fp3/engine.h"
#include "xml/xml_item.h"

#include <QFile>

namespace zarvel {

TfrxXMLItem* TfrxPreviewPages::Section(const QString& name) {
  return FXMLDoc.Root()->FindItem(name);
}

TfrxXMLItem* TfrxPreviewPages::FindSection(const QString& name) {
  TfrxXMLItem* root = FXMLDoc.Root();
  const int at = root->Find(name);
  return at < 0 ? nullptr : root->GetItems(at);
}

TfrxXMLItem* TfrxPreviewPages::PagesItem() {
  // The section is looked up once and the pointer reused, so it holds only while the section item
  // itself stays in the tree.
  if (!FPagesItem) FPagesItem = Section(QStringLiteral("previewpages"));
  return FPagesItem;
}

int TfrxPreviewPages::Count() { return PagesItem()->Count(); }

TfrxXMLItem* TfrxPreviewPages::LoadedPageItem(int index) {
  TfrxXMLItem* item = PagesItem()->GetItems(index);
  FXMLDoc.LoadItem(item);
  return item;
}

TfrxXMLItem* TfrxPreviewPages::CurPageItem() {
  if (FCurPage < 0 || FCurPage >= Count()) return nullptr;
  return LoadedPageItem(FCurPage);
}

bool TfrxPreviewPages::EngineRunning() const { return FEngine && FEngine->Running(); }

bool TfrxPreviewPages::FinalPassOfDoublePass() const {
  return FEngine && FEngine->DoublePass() && FEngine->FinalPass();
}

void TfrxPreviewPages::AddEmptyPage(int index) {
  TfrxXMLItem* pages = PagesItem();
  if (index < 0 || index >= pages->Count()) return;
  auto item = std::make_unique<TfrxXMLItem>();
  // A source-built page finds its source page through its item name, so the copied name gives the
  // blank page the same template.
  item->SetName(pages->GetItems(index)->Name());
  pages->InsertItem(index, item.release());
  // The pages from this index on have moved up by one, so page objects cached by index no longer
  // match.
  ClearPageCache();
}

void TfrxPreviewPages::DeletePage(int index) {
  TfrxXMLItem* pages = PagesItem();
  if (pages->Count() < 2 || index < 0 || index >= pages->Count()) return;
  pages->DeleteItem(index);
  ClearPageCache();
}

int TfrxPreviewPages::GetCurPosition() {
  const TfrxXMLItem* page = CurPageItem();
  return page ? page->Count() : 0;
}

void TfrxPreviewPages::ApplyMemoryLimit() {
  if (!UseFileCacheOption()) return;
  // A limit of 10 allows 10485760 bytes, and reaching it exactly moves nothing. The cast comes
  // before the product so that limits of 2048 and more do not overflow an int.
  if (FXMLSize <= static_cast<std::int64_t>(MaxMemSizeOption()) * 1048576) return;
  TfrxXMLItem* pages = PagesItem();
  // The last page is left out, so a store with one page moves nothing.
  for (int i = pages->Count() - 2; i >= 0; --i) {
    TfrxXMLItem* item = pages->GetItems(i);
    // Pages already moved mark where the previous move stopped.
    if (item->Unloadable() && !item->Loaded()) break;
    FXMLDoc.UnloadItem(item);
  }
  FXMLSize = 0;
}

void TfrxPreviewPages::BeginPass() {
  // In an empty store this is -1, which ClearFirstPassPages takes as the sign to empty whole
  // sections. With three pages, the last holding five records, 2 and 5 are stored, and the
  // rollback keeps three pages and those five records.
  FFirstPageIndex = Count() - 1;
  if (FFirstPageIndex >= 0) {
    FFirstObjectIndex = LoadedPageItem(FFirstPageIndex)->Count();
    const TfrxXMLItem* outline = FindSection(QStringLiteral("outline"));
    FFirstOutlineIndex = outline ? outline->Count() : 0;
  }
  ResetLogicalPageNumber();
}

void TfrxPreviewPages::ClearFirstPassPages() {
  ClearPageCache();
  if (FFirstPageIndex == -1) {
    TfrxXMLItem* root = FXMLDoc.Root();
    for (int i = 0; i < root->Count(); ++i) {
      TfrxXMLItem* section = root->GetItems(i);
      const QString name = section->Name();
      // The page numbers collected by the first pass must survive, because a final pass does not
      // count them again.
      if (name.compare(QLatin1String("anchors"), Qt::CaseInsensitive) != 0 &&
          name.compare(QLatin1String("logicalpagenumbers"), Qt::CaseInsensitive) != 0)
        section->Clear();
    }
  } else {
    TfrxXMLItem* pages = PagesItem();
    if (FFirstPageIndex < pages->Count()) {
      TfrxXMLItem* page = LoadedPageItem(FFirstPageIndex);
      while (page->Count() > FFirstObjectIndex) page->DeleteItem(page->Count() - 1);
    }
    while (pages->Count() > FFirstPageIndex + 1) pages->DeleteItem(pages->Count() - 1);
    if (TfrxXMLItem* outline = FindSection(QStringLiteral("outline")))
      while (outline->Count() > FFirstOutlineIndex) outline->DeleteItem(outline->Count() - 1);
  }
  // The outline's current item may have been among the removed ones.
  FOutline.Reset();
  ResetLogicalPageNumber();
  FCurPage = FFirstPageIndex;
  FXMLSize = 0;
}

void TfrxPreviewPages::CutObjects(int position) {
  TfrxXMLItem* page = CurPageItem();
  if (!page) return;
  // Each AddItem takes the record off the page, so the same position then names the next record
  // and the loop ends once the page is short enough. A negative position moves nothing.
  TfrxXMLItem* cutted = Section(QStringLiteral("cutted"));
  while (position >= 0 && position < page->Count()) cutted->AddItem(page->GetItems(position));
}

bool TfrxPreviewPages::LoadFromFile(const QString& fileName, bool exceptionIfNotFound) {
  const bool exists = QFile::exists(fileName);
  if (!exists && !exceptionIfNotFound) return false;
  QFile file(fileName);
  // The file is opened before the store is cleared, so a failed open leaves the old content in
  // place.
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  LoadFromStream(file);
  return exists;
}

void TfrxPreviewPages::SaveToFile(const QString& fileName) {
  SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

void TfrxPreviewPages::LoadFromStream(QIODevice& stream) {
  Clear();
  try {
    FXMLDoc.LoadFromStream(stream);
    PagesItem();
    ReadReportSection();
    // Source pages must be read before the dictionary, whose aliases are resolved to objects on
    // those pages.
    ReadSourcePages();
    ReadDictionary();
    FPictureCache.LoadFromXML(Section(QStringLiteral("picturecache")));
  } catch (...) {
    // A failure part way through would leave sections and objects out of step, so the store is
    // emptied before the exception goes on.
    Clear();
    throw;
  }
}

void TfrxPreviewPages::SaveToStream(QIODevice& stream) {
  PagesItem();
  // Settings, source pages, aliases and pictures live outside the tree, so they are written into
  // their sections before the tree goes to the stream.
  WriteReportSection();
  WriteSourcePages();
  WriteDictionary();
  FPictureCache.SaveToXML(Section(QStringLiteral("picturecache")));
  FXMLDoc.SaveToStream(stream);
}

}  // namespace zarvel
