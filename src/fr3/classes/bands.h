#pragma once

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report_component.h"

namespace zarvel {

class TfrxChild;

// Base of bands; children are views. Declares every band option; each band class publishes the
// ones it stores.
class TfrxBand : public TfrxReportComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxBand(const TfrxClassInfo& info = StaticClass()) : TfrxReportComponent(info) {}

  TfrxChild* Child() const { return FChild.Get(); }
  void SetChild(TfrxChild* value) { FChild = value; }
  bool Vertical() const { return FVertical; }

protected:
  bool FVertical = false;
  QString FOnAfterCalcHeight;
  bool FAllowSplit = false;
  TfrxRef<TfrxChild> FChild;
  bool FKeepChild = false;
  bool FPrintChildIfInvisible = false;
  bool FStartNewPage = false;
  bool FStretched = false;
  bool FPrintOnFirstPage = true;
  bool FPrintOnLastPage = true;
  bool FStickFooter = false;
  bool FReprintOnNewPage = false;
  bool FKeepTogether = false;
  QString FOutlineText;
  bool FResetPageNumbers = false;
};

// Base of data bands (levels 1 to 6): one row per record of DataSet, or RowCount rows without one.
class TfrxDataBand : public TfrxBand {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDataBand(const TfrxClassInfo& info = StaticClass()) : TfrxBand(info) {}

  TfrxDataSet* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TfrxDataSet* value) { FDataSet = value; }
  const QString& DataSetName() const { return FDataSetName; }
  void SetDataSetName(const QString& value) { FDataSetName = value; }
  std::int32_t RowCount() const { return FRowCount; }
  void SetRowCount(std::int32_t value) { FRowCount = value; }

protected:
  std::int32_t FColumns = 0;
  double FColumnWidth = 0;
  double FColumnGap = 0;
  TfrxRef<TfrxDataSet> FDataSet;
  QString FDataSetName;
  bool FFooterAfterEach = false;
  bool FKeepFooter = false;
  bool FKeepHeader = false;
  bool FPrintIfDetailEmpty = false;
  std::int32_t FRowCount = 1;
  QString FOnMasterDetail;
};

// A group header: Condition is the grouping expression.
class TfrxGroupHeader : public TfrxBand {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxGroupHeader(const TfrxClassInfo& info = StaticClass()) : TfrxBand(info) {}

  const QString& Condition() const { return FCondition; }
  void SetCondition(const QString& value) { FCondition = value; }

protected:
  QString FCondition;
  bool FDrillDown = false;
  bool FExpandDrillDown = false;
  bool FShowFooterIfDrillDown = false;
  bool FShowChildIfDrillDown = false;
  QString FDrillName;
};

class TfrxGroupFooter : public TfrxBand {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxGroupFooter(const TfrxClassInfo& info = StaticClass()) : TfrxBand(info) {}

protected:
  bool FHideIfSingleDataRecord = false;
};

class TfrxOverlay : public TfrxBand {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxOverlay(const TfrxClassInfo& info = StaticClass()) : TfrxBand(info) {}

protected:
  bool FPrintOnTop = false;
};

// The child band printed after the band that names it in Child.
class TfrxChild : public TfrxBand {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxChild(const TfrxClassInfo& info = StaticClass()) : TfrxBand(info) {}
};

// Registers the band classes (the ones without behaviour of their own share TfrxBand or
// TfrxDataBand as their C++ class).
class TfrxClassRegistry;
void RegisterBandClasses(TfrxClassRegistry& registry);

}  // namespace zarvel
