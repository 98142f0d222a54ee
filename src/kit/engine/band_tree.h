#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace zarvel {

class TfrxBand;
class TfrxComponent;
class TfrxReportPage;
class TfrxSubreport;
class TfrxView;

enum class BandKind {
  ReportTitle,
  ReportSummary,
  PageHeader,
  PageFooter,
  Header,
  Footer,
  Data,
  GroupHeader,
  GroupFooter,
  ColumnHeader,
  ColumnFooter,
  Child,
  Overlay,
  Other,
};

// A template band with the options the engine reads, read once before the run.
struct BandInfo {
  TfrxBand* Band = nullptr;
  BandKind Kind = BandKind::Other;
  int Level = 0;  // data bands: 1 to 6
  BandInfo* Child = nullptr;
  bool AllowSplit = false;
  bool KeepChild = false;
  bool PrintChildIfInvisible = false;
  bool StartNewPage = false;
  bool Stretched = false;
  bool PrintOnFirstPage = true;
  bool PrintOnLastPage = true;
  bool ReprintOnNewPage = false;
  bool KeepTogether = false;
  bool KeepHeader = false;
  bool KeepFooter = false;
  bool FooterAfterEach = false;
  bool PrintIfDetailEmpty = false;
  bool ResetPageNumbers = false;
  bool HideIfSingleDataRecord = false;
  bool DrillDown = false;
  bool ExpandDrillDown = false;
  bool ShowFooterIfDrillDown = false;
  bool ShowChildIfDrillDown = false;
  int Columns = 0;
  double ColumnWidth = 0;
  double ColumnGap = 0;
  int RowCount = 1;
  QString OutlineText;
  QString Condition;
  QString DrillName;
  QString DataSetName;
  QString OnBeforePrint;
  QString OnAfterPrint;
  // The visible sub-report objects on the band, in object order, and whether one of them prints
  // on the band (PrintOnParent).
  std::vector<TfrxSubreport*> SubReports;
  bool SubReportOnParent = false;
};

struct DataNode;

// A group over a data band: header (with Condition) and its footer, if any.
struct GroupNode {
  BandInfo* Header = nullptr;
  BandInfo* Footer = nullptr;
};

// A data band with what belongs to it: its header and footer, the groups around it (outermost
// first) and the data bands of the next level printed for each of its records.
struct DataNode {
  BandInfo* Band = nullptr;
  BandInfo* Header = nullptr;
  BandInfo* Footer = nullptr;
  std::vector<GroupNode> Groups;
  std::vector<DataNode*> Details;
  DataNode* Master = nullptr;
};

// The bands of one report page, by role.
struct PageBands {
  TfrxReportPage* Page = nullptr;
  BandInfo* ReportTitle = nullptr;
  BandInfo* ReportSummary = nullptr;
  BandInfo* PageHeader = nullptr;
  BandInfo* PageFooter = nullptr;
  BandInfo* ColumnHeader = nullptr;
  BandInfo* ColumnFooter = nullptr;
  BandInfo* Overlay = nullptr;
  std::vector<DataNode*> Masters;  // data bands of the first level present, top to bottom
  std::vector<std::unique_ptr<BandInfo>> Bands;
  std::vector<std::unique_ptr<DataNode>> Nodes;
  // Printed through a sub-report on another page, not on pages of its own.
  bool SubReportPage = false;

  BandInfo* Find(const TfrxComponent* band) const;
};

// Reads the bands of a report page and relates them by their vertical order: a header belongs to
// the data band below it, a footer to the data band above it that has none yet, group headers
// above a data band wrap it (outermost first) and group footers below it close those groups from
// the innermost out; a data band of level n + 1 is a detail of the nearest data band of level n
// above it. Child bands are reached through the band that names them.
std::unique_ptr<PageBands> ReadPageBands(TfrxReportPage& page);

}  // namespace zarvel
