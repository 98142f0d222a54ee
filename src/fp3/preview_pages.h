#pragma once

#include "fp3/logical_page_numbers.h"
#include "fp3/outline.h"
#include "fp3/page_anchors.h"
#include "fp3/page_cache.h"
#include "fp3/picture_cache.h"
#include "fp3/preview_dictionary.h"
#include "fp3/source_links.h"
#include "xml/xml_document.h"

#include <QIODevice>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

class TfrxComponent;
class TfrxCustomEngine;
class TfrxPictureView;
class TfrxPreparedAttributes;
class TfrxReport;
class TfrxReportPage;
class TfrxXMLSerializer;

// Whether the next AddPage appends even when pages follow the current one.
enum class TfrxAddPageAction { apWriteOver, apAdd };

// The prepared pages store: a prepared report kept as one XML tree (root "preparedreport") whose
// pages turn into page objects only when asked for.
//
// Sections of the tree, found by name ignoring case and created empty at the end when missing:
// "previewpages" (one item per page), "sourcepages" (one whole page per template page that
// produced output), "dictionary" (aliases of source objects), "picturecache", "report" (a few
// report settings), "outline", "anchors", "logicalpagenumbers", and the transient "cutted".
// A page item is either built from a source page (named "page" + source page index, children are
// object records holding only what differs from their source objects) or stored whole (named after
// its page class, written by the serializer).
//
// Page objects returned by GetPage belong to the store's page cache and stay valid only until the
// next call that may evict or clear it (GetPage of another page, any editing operation, Clear).
// Everything runs on one thread.
//
// The store owns the parts that are not its own pages: the outline (TfrxOutline), the anchors
// (PageAnchors), the logical page numbers (LogicalPageNumbers) and the page cache (PageCache).
// Its navigation operations below apply them at the engine's current page and position; a viewer
// reads them through Outline(), Anchors() and LogicalNumbers().
class TfrxPreviewPages {
public:
  // The store of `report`, whose options it follows and whose settings it saves and loads; the
  // report must outlive the store.
  explicit TfrxPreviewPages(TfrxReport& report);
  ~TfrxPreviewPages();
  TfrxPreviewPages(const TfrxPreviewPages&) = delete;
  TfrxPreviewPages& operator=(const TfrxPreviewPages&) = delete;

  // --- the store (load, save, pages) ---

  // Empties the document (deleting its temporary file), the page cache, the source pages, the
  // dictionary and the picture cache.
  void Clear();
  // Before a run: picture cache mode and temporary folders from the report's options.
  void Initialize();
  // After a run: forgets the template pages and clears the page cache.
  void Finish();

  int Count();
  // The page object of page `index`, built on demand and cached; nullptr when there are no pages.
  // Raises Exception when the page names a source page or an object class that does not exist.
  TfrxReportPage* GetPage(int index);
  // Width and height in pixels (rounded, halves to even) without building source-built pages;
  // (0, 0) for an index out of range.
  QPoint GetPageSize(int index);

  // Replaces the store's content by the prepared report read from the stream's position. Raises
  // TfrxInvalidXMLException "Invalid file format" for text that is no XML document; the store is
  // then left cleared.
  void LoadFromStream(QIODevice& stream);
  void SaveToStream(QIODevice& stream);
  // Returns whether the file exists. A missing file with exceptionIfNotFound false leaves the store
  // untouched; otherwise a file that cannot be opened raises Exception.
  bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound);
  // Writes beside the target and replaces it only once everything is written, so a failure never
  // destroys an existing file. Raises Exception on failure.
  void SaveToFile(const QString& fileName);

  // Inserts an empty page item at `index`, named like the item there now; nothing on an empty
  // store or for an index out of range.
  void AddEmptyPage(int index);
  // Removes page `index` when at least two pages exist.
  void DeletePage(int index);
  // Replaces page `index` by `page` stored whole.
  void ModifyPage(int index, TfrxReportPage* page);
  // Appends the pages (stored whole), anchors and outline of another prepared report.
  void AddFrom(TfrxPreviewPages& other);

  // Frees every cached page object.
  void ClearPageCache();

  // --- building (driven by the report engine) ---

  // Clones a template page and its preview-visible objects into a new source page with aliases.
  void AddSourcePage(TfrxReportPage* page);
  // Clones one object created during the run into the last source page.
  void AddToSourcePage(TfrxComponent* obj);
  // Opens the next prepared page, built from template page `page`.
  void AddPage(TfrxReportPage* page);
  // Appends the records of `obj` and its children to the current page.
  void AddObject(TfrxComponent* obj);
  // Stores the picture's graphic in the picture cache and sets its ImageIndex (0 without graphic).
  void AddPicture(TfrxPictureView* picture);
  // Writes into `picture` (it returns nothing) the graphic numbered by its ImageIndex; an empty
  // graphic for a number out of range or bytes that are no picture.
  void GetPicture(TfrxPictureView* picture);
  void BeginPass();
  // Throws away what the pass begun by BeginPass produced.
  void ClearFirstPassPages();
  // Moves the records of the current page from `position` on into the section "cutted".
  void CutObjects(int position);
  // Moves the cut records to the end of the current page, shifted so that the first one lands at
  // (x, y); removes "cutted".
  void PasteObjects(double x, double y);
  // Bottom of the lowest band of the current page in the column starting at `columnPosition`
  // (every column for 0).
  double GetLastY(double columnPosition = 0);
  // Whether the current page already holds output of template band `band`.
  bool BandExists(TfrxComponent* band);
  // Number of records of the current page.
  int GetCurPosition();
  // Gives the source page of template page `page` a custom paper size (pixels).
  void UpdatePageDimensions(TfrxReportPage* page, double width, double height);

  // --- navigation data (at the current page; numbers are not counted again in a final pass) ---

  void IncLogicalPageNumber();
  void ResetLogicalPageNumber();
  int GetLogicalPageNo();
  int GetLogicalTotalPages();

  // Records an anchor at the engine's current position on the current page.
  void AddAnchor(const QString& text);
  // The anchor operations of PageAnchors: Find, PageOf, CurPosition and Shift.
  TfrxXMLItem* FindAnchor(const QString& text);
  int GetAnchorPage(const QString& text);
  int GetAnchorCurPosition();
  void ShiftAnchors(int from, int newTop);

  TfrxOutline& Outline() { return FOutline; }
  PageAnchors& Anchors() { return FAnchors; }
  const LogicalPageNumbers& LogicalNumbers() const { return FLogicalNumbers; }

  // --- state ---

  TfrxReport& Report() const { return FReport; }
  TfrxCustomEngine* Engine() const { return FEngine; }
  void SetEngine(TfrxCustomEngine* engine) { FEngine = engine; }
  int CurPage() const { return FCurPage; }
  void SetCurPage(int value) { FCurPage = value; }
  int FirstPage() const { return FFirstPage; }
  void SetFirstPage(int value) { FFirstPage = value; }
  int CurPreviewPage() const { return FCurPreviewPage; }
  void SetCurPreviewPage(int value) { FCurPreviewPage = value; }
  TfrxAddPageAction AddPageAction() const { return FAddPageAction; }
  void SetAddPageAction(TfrxAddPageAction value) { FAddPageAction = value; }

  TfrxXMLDocument& Document() { return FXMLDoc; }
  TfrxDictionary& Dictionary() { return FDictionary; }
  TfrxPictureCache& PictureCache() { return FPictureCache; }
  // Alias, source object and kept text of template and source objects.
  const TfrxSourceLinks& Links() const { return FLinks; }
  const std::vector<std::unique_ptr<TfrxReportPage>>& SourcePages() const { return FSourcePages; }
  // Estimated memory of the records added since the last unload to the temporary file.
  std::int64_t XMLSize() const { return FXMLSize; }
  // Page indexes held by the page cache, most recently used first.
  std::vector<int> CachedPages() const;

  // A section of the document by name, created empty at the end of the root when missing.
  TfrxXMLItem* Section(const QString& name);
  // The section, or nullptr when the document has none: for queries that must not add sections.
  TfrxXMLItem* FindSection(const QString& name);

private:
  TfrxXMLItem* PagesItem();
  TfrxXMLItem* CurPageItem();
  // The page item `index`, loaded back from the temporary file when it was moved there.
  TfrxXMLItem* LoadedPageItem(int index);
  bool FinalPassOfDoublePass() const;
  bool EngineRunning() const;
  // The report's options the store follows.
  bool UseFileCacheOption() const;
  int MaxMemSizeOption() const;
  int PagesInCacheOption() const;

  // Memory limit: moves loaded page items, from the second-to-last towards the first, to the
  // temporary file once the records added since the last move exceed MaxMemSize megabytes.
  void ApplyMemoryLimit();
  TfrxXMLSerializer& Writer();
  // The serializer pages are built from their records with, in the state of a new one (no
  // errors, the process's property data layer, current format); kept so that what it caches
  // serves every page instead of being made again for each.
  TfrxXMLSerializer& PageReader();
  // A new page of a registered page class (TfrxReportPage when the class is unknown).
  static std::unique_ptr<TfrxReportPage> NewPage(const QString& className);
  // Copies the stored properties (not name, parent, children or references).
  static void CopyProperties(TfrxComponent& source, TfrxComponent& target);
  // A new object of the same class with the same properties; a picture's graphic is not copied.
  static std::unique_ptr<TfrxComponent> CloneObject(TfrxComponent& obj);

  // Building pages.
  // The source page index of a page item named "page<index>"; raises EConvertError for a name
  // that holds no number and Exception for an index without a source page.
  int SourcePageIndex(const TfrxXMLItem& item) const;
  // Builds the page object of an item (stored whole or from a source page and its records).
  std::unique_ptr<TfrxReportPage> BuildPage(TfrxXMLItem* item);
  // Rebuilds the records below `item` as children of `parent`, recursively.
  void RebuildObjects(const TfrxXMLItem& item, TfrxComponent& parent, TfrxXMLSerializer& reader);
  // What the records of one name start from, by record name (UTF-8); kept from page to page
  // until the dictionary or the source objects change.
  struct RecordBase;
  struct RecordBases;
  // The record base of a record name, found in `bases` or added to it; raises EClassNotFound when
  // the kept text of the name's source object names no creatable component class. Names without
  // a source object share one empty base and are not added: a damaged file may hold any number.
  RecordBase& BaseOfRecords(std::string_view recordName, RecordBases& bases) const;
  // The attribute text of the source page of index `index` (as CopyProperties reads it), which
  // every page built on it starts from; kept with the record bases.
  TfrxPreparedAttributes& PageBase(int index, TfrxXMLSerializer& writer);
  // Drops the record and page bases: what records start from changes with the dictionary and the
  // kept texts of source objects.
  void ForgetRecordBases();
  // One record's object (children not yet), appended to `parent`; nullptr for a blank record.
  TfrxComponent* RebuildObject(const TfrxXMLItem& record, TfrxComponent& parent,
                               TfrxXMLSerializer& reader, RecordBases& bases);
  void EvictFromCache();
  // Writes a page into an item in the stored-whole form.
  static void WriteWholePage(TfrxReportPage& page, TfrxXMLItem& item);

  // Filling pages.
  void RegisterSourceObject(TfrxComponent& templateObj, TfrxComponent& sourceObj,
                            const QString& aliasBase, int sourcePageIndex);
  void WriteRecord(TfrxComponent& obj, TfrxXMLItem& parent, bool wholePage);
  // Stores a picture object's graphic unless it is the one it stored last.
  void StorePicture(TfrxComponent& obj);
  // The object a dictionary source name ("Page0.Memo1") names, or nullptr.
  TfrxComponent* SourceObject(const QString& sourceName) const;

  // Load and save of the object parts of the document.
  void ReadReportSection();
  void WriteReportSection();
  void ReadSourcePages();
  void WriteSourcePages();
  void ReadDictionary();
  void WriteDictionary();

  TfrxReport& FReport;
  TfrxCustomEngine* FEngine = nullptr;
  TfrxXMLDocument FXMLDoc;
  TfrxXMLItem* FPagesItem = nullptr;
  TfrxDictionary FDictionary;
  TfrxPictureCache FPictureCache;
  TfrxOutline FOutline;
  PageAnchors FAnchors;
  LogicalPageNumbers FLogicalNumbers;
  TfrxSourceLinks FLinks;
  std::unique_ptr<TfrxXMLSerializer> FWriter;      // for record texts, made on first use
  std::unique_ptr<TfrxXMLSerializer> FPageReader;  // made on first use
  std::vector<std::unique_ptr<TfrxReportPage>> FSourcePages;
  PageCache FPageCache;
  std::unique_ptr<RecordBases> FRecordBases;                        // made on first use
  std::vector<std::unique_ptr<TfrxPreparedAttributes>> FPageBases;  // by source page index

  TfrxAddPageAction FAddPageAction = TfrxAddPageAction::apWriteOver;
  int FCurPage = -1;
  int FCurPreviewPage = 0;
  int FFirstPage = 0;
  int FFirstObjectIndex = 0;
  int FFirstPageIndex = 0;
  int FFirstOutlineIndex = 0;
  std::int64_t FXMLSize = 0;
  double FLastY = 0;
};

}  // namespace zarvel
