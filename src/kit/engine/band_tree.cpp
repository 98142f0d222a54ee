/*
 * Reads the bands of a report page into BandInfo records, then links them into the tree that says
 * which band prints with which. The passes build on each other: all bands are read first, so a
 * child link can find a band that comes later in object order. Single-role bands then take their
 * slots and the others are sorted by Top. The last pass walks down that order once, holding
 * headers back until a data band takes them and handing footers to data bands already seen. The
 * result owns the records and nodes; the links between them are plain pointers into it.
 */
#include "kit/engine/band_tree.h"

#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"

#include <algorithm>

namespace zarvel {

namespace {

// Level orders data bands from master (1) down to the deepest detail (6); it is 0 where nesting
// has no meaning.
struct KindName {
  const char* ClassName;
  BandKind Kind;
  int Level;
};

// Most derived classes first: a band's kind is the first of these it is or derives from.
constexpr KindName kKinds[] = {
    {"TfrxReportTitle", BandKind::ReportTitle, 0},
    {"TfrxReportSummary", BandKind::ReportSummary, 0},
    {"TfrxPageHeader", BandKind::PageHeader, 0},
    {"TfrxPageFooter", BandKind::PageFooter, 0},
    {"TfrxColumnHeader", BandKind::ColumnHeader, 0},
    {"TfrxColumnFooter", BandKind::ColumnFooter, 0},
    {"TfrxGroupHeader", BandKind::GroupHeader, 0},
    {"TfrxGroupFooter", BandKind::GroupFooter, 0},
    {"TfrxHeader", BandKind::Header, 0},
    {"TfrxFooter", BandKind::Footer, 0},
    {"TfrxMasterData", BandKind::Data, 1},
    {"TfrxDetailData", BandKind::Data, 2},
    {"TfrxSubdetailData", BandKind::Data, 3},
    {"TfrxDataBand4", BandKind::Data, 4},
    {"TfrxDataBand5", BandKind::Data, 5},
    {"TfrxDataBand6", BandKind::Data, 6},
    {"TfrxChild", BandKind::Child, 0},
    {"TfrxOverlay", BandKind::Overlay, 0},
};

// The options are copied, so a property changed on the band during the run does not show in its
// BandInfo.
std::unique_ptr<BandInfo> ReadBand(TfrxBand& band) {
  auto info = std::make_unique<BandInfo>();
  info->Band = &band;
  // A band that matches no entry keeps Kind Other and Level 0, and ReadPageBands then gives it no
  // slot in the tree.
  for (const KindName& kind : kKinds)
    if (IsClass(band, kind.ClassName)) {
      info->Kind = kind.Kind;
      info->Level = kind.Level;
      break;
    }
  info->AllowSplit = OrdProp(band, "AllowSplit") != 0;
  info->KeepChild = OrdProp(band, "KeepChild") != 0;
  info->PrintChildIfInvisible = OrdProp(band, "PrintChildIfInvisible") != 0;
  info->StartNewPage = OrdProp(band, "StartNewPage") != 0;
  info->Stretched = OrdProp(band, "Stretched") != 0;
  info->PrintOnFirstPage = OrdProp(band, "PrintOnFirstPage", 1) != 0;
  info->PrintOnLastPage = OrdProp(band, "PrintOnLastPage", 1) != 0;
  info->ReprintOnNewPage = OrdProp(band, "ReprintOnNewPage") != 0;
  info->KeepTogether = OrdProp(band, "KeepTogether") != 0;
  info->KeepHeader = OrdProp(band, "KeepHeader") != 0;
  info->KeepFooter = OrdProp(band, "KeepFooter") != 0;
  info->FooterAfterEach = OrdProp(band, "FooterAfterEach") != 0;
  info->PrintIfDetailEmpty = OrdProp(band, "PrintIfDetailEmpty") != 0;
  info->ResetPageNumbers = OrdProp(band, "ResetPageNumbers") != 0;
  info->HideIfSingleDataRecord = OrdProp(band, "HideIfSingleDataRecord") != 0;
  info->DrillDown = OrdProp(band, "DrillDown") != 0;
  info->ExpandDrillDown = OrdProp(band, "ExpandDrillDown") != 0;
  info->ShowFooterIfDrillDown = OrdProp(band, "ShowFooterIfDrillDown") != 0;
  info->ShowChildIfDrillDown = OrdProp(band, "ShowChildIfDrillDown") != 0;
  info->Columns = static_cast<int>(OrdProp(band, "Columns"));
  info->ColumnWidth = FloatProp(band, "ColumnWidth");
  info->ColumnGap = FloatProp(band, "ColumnGap");
  info->RowCount = static_cast<int>(OrdProp(band, "RowCount", 1));
  info->OutlineText = StrProp(band, "OutlineText");
  info->Condition = StrProp(band, "Condition");
  info->DrillName = StrProp(band, "DrillName");
  info->DataSetName = StrProp(band, "DataSetName");
  info->OnBeforePrint = StrProp(band, "OnBeforePrint");
  info->OnAfterPrint = StrProp(band, "OnAfterPrint");
  // Visibility is tested here once: a sub-report hidden at this moment stays out of the list even
  // if it is shown later.
  for (TfrxComponent* object : band.Objects())
    if (object->InheritsFrom(TfrxSubreport::StaticClass()) && object->Visible()) {
      info->SubReports.push_back(static_cast<TfrxSubreport*>(object));
      if (OrdProp(*object, "PrintOnParent") != 0) info->SubReportOnParent = true;
    }
  return info;
}

}  // namespace

// Compares addresses, not names, so a band of another page gives null.
BandInfo* PageBands::Find(const TfrxComponent* band) const {
  for (const auto& info : Bands)
    if (info->Band == band) return info.get();
  return nullptr;
}

std::unique_ptr<PageBands> ReadPageBands(TfrxReportPage& page) {
  auto result = std::make_unique<PageBands>();
  result->Page = &page;
  std::vector<BandInfo*> ordered;
  for (TfrxComponent* object : page.Objects()) {
    if (!object->InheritsFrom(TfrxBand::StaticClass())) continue;
    result->Bands.push_back(ReadBand(static_cast<TfrxBand&>(*object)));
  }
  // Children are reached through their parents; a band named as Child by none is not printed.
  for (const auto& info : result->Bands) {
    // A child that is not among this page's bands is not found, and the link stays null.
    if (TfrxChild* child = info->Band->Child()) {
      BandInfo* childInfo = result->Find(child);
      // A chain that leads back to the band would never end; such a link is dropped.
      for (BandInfo* walk = childInfo; walk; walk = walk->Child)
        if (walk == info.get()) childInfo = nullptr;
      // Links made so far never form a loop, so the walk above ends. With A naming B and B naming
      // A, A gets B as its child first; for B the walk goes from A to B, meets B itself, and B is
      // left without a child.
      info->Child = childInfo;
    }
    switch (info->Kind) {
      case BandKind::ReportTitle:
        // When a page has several bands of one role, the first in object order wins, whatever its
        // position; the same holds for the other single slots.
        if (!result->ReportTitle) result->ReportTitle = info.get();
        break;
      case BandKind::ReportSummary:
        if (!result->ReportSummary) result->ReportSummary = info.get();
        break;
      case BandKind::PageHeader:
        if (!result->PageHeader) result->PageHeader = info.get();
        break;
      case BandKind::PageFooter:
        if (!result->PageFooter) result->PageFooter = info.get();
        break;
      case BandKind::ColumnHeader:
        if (!result->ColumnHeader) result->ColumnHeader = info.get();
        break;
      case BandKind::ColumnFooter:
        if (!result->ColumnFooter) result->ColumnFooter = info.get();
        break;
      case BandKind::Overlay:
        if (!result->Overlay) result->Overlay = info.get();
        break;
      case BandKind::Header:
      case BandKind::Footer:
      case BandKind::Data:
      case BandKind::GroupHeader:
      case BandKind::GroupFooter: ordered.push_back(info.get()); break;
      default: break;
    }
  }
  // Stable, so bands with the same Top keep their object order and the tree comes out the same
  // each time.
  std::stable_sort(ordered.begin(), ordered.end(), [](const BandInfo* a, const BandInfo* b) {
    return a->Band->Top() < b->Band->Top();
  });

  // One header waits at a time: a second header above the same data band replaces the first, while
  // group headers add up. Those still waiting after the last data band belong to nothing.
  BandInfo* pendingHeader = nullptr;
  std::vector<BandInfo*> pendingGroups;
  DataNode* lastData = nullptr;
  // Indexed by level 1 to 6; slot 0 stays unused.
  DataNode* lastAtLevel[7] = {};
  for (BandInfo* band : ordered) {
    switch (band->Kind) {
      case BandKind::Header: pendingHeader = band; break;
      case BandKind::GroupHeader: pendingGroups.push_back(band); break;
      case BandKind::Data: {
        auto node = std::make_unique<DataNode>();
        node->Band = band;
        node->Header = pendingHeader;
        for (BandInfo* group : pendingGroups) node->Groups.push_back({group, nullptr});
        pendingHeader = nullptr;
        pendingGroups.clear();
        // Keeps the level within the bounds of lastAtLevel.
        const int level = std::clamp(band->Level, 1, 6);
        DataNode* master = nullptr;
        // Takes the nearest level above that is present, so a level 3 band with no open level 2
        // becomes a detail of level 1.
        for (int l = level - 1; l >= 1 && !master; --l) master = lastAtLevel[l];
        node->Master = master;
        if (master)
          master->Details.push_back(node.get());
        else
          result->Masters.push_back(node.get());
        lastAtLevel[level] = node.get();
        // Deeper levels end where a new band of this level begins. For levels 1, 2, 1, 3 the
        // second 1 clears slot 2, so the 3 joins the second master and not the detail of the
        // first.
        for (int l = level + 1; l <= 6; ++l) lastAtLevel[l] = nullptr;
        lastData = node.get();
        result->Nodes.push_back(std::move(node));
        break;
      }
      case BandKind::GroupFooter:
        // The innermost open group of the nearest data band closes.
        for (DataNode* node = lastData; node; node = node->Master) {
          // Searched from the inside out. With groups A and B around a data band, the first footer
          // below closes B and the second A; a third moves on to the groups of the master.
          auto open = std::find_if(node->Groups.rbegin(), node->Groups.rend(),
                                   [](const GroupNode& g) { return !g.Footer; });
          if (open != node->Groups.rend()) {
            open->Footer = band;
            break;
          }
        }
        break;
      case BandKind::Footer:
        // Below a master and its detail, the first footer goes to the detail and the second to the
        // master; one more finds no taker and is left out.
        for (DataNode* node = lastData; node; node = node->Master)
          if (!node->Footer) {
            node->Footer = band;
            break;
          }
        break;
      default: break;
    }
  }
  return result;
}

}  // namespace zarvel
