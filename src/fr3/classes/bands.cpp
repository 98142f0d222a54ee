/*
 * Builds the property tables of the bands and registers them under the names that report files
 * use. TfrxBand declares the shared options once, most of them Hidden, and each derived table
 * turns on the ones it needs by name with Publish and adds its own fields with Prop. A table is a
 * function-local static whose builder takes the base's StaticClass(), so a base table is always
 * complete before the one derived from it. RegisterBandClasses then enters these tables and builds
 * further ones for bands that need no C++ class of their own.
 */
#include "fr3/classes/bands.h"

#include "fr3/model/class_builder.h"
#include "fr3/model/class_registry.h"

namespace zarvel {

// The Default values repeat the member initialisers in the header, such as true for
// FPrintOnFirstPage and false for FAllowSplit, so the two have to be changed together. An option
// marked Hidden is not published by TfrxBand itself; a derived class must name it in Publish.
const TfrxClassInfo& TfrxBand::StaticClass() {
  using T = TfrxBand;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxBand", TfrxReportComponent::StaticClass())
      .Publish({"Font", "Height", "Left", "ParentFont", "Restrictions", "Top"})
      .Prop<&T::FVertical>("Vertical").Default(false)
      .Publish({"Visible", "Width"})
      .Prop<&T::FOnAfterCalcHeight>("OnAfterCalcHeight")
      .Publish({"OnAfterPrint", "OnBeforePrint"})
      .Prop<&T::FAllowSplit>("AllowSplit").Default(false).Hidden()
      .Prop<&T::FChild>("Child").Hidden()
      .Prop<&T::FKeepChild>("KeepChild").Default(false).Hidden()
      .Prop<&T::FPrintChildIfInvisible>("PrintChildIfInvisible").Default(false).Hidden()
      .Prop<&T::FStartNewPage>("StartNewPage").Default(false).Hidden()
      .Prop<&T::FStretched>("Stretched").Default(false).Hidden()
      .Prop<&T::FPrintOnFirstPage>("PrintOnFirstPage").Default(true).Hidden()
      .Prop<&T::FPrintOnLastPage>("PrintOnLastPage").Default(true).Hidden()
      .Prop<&T::FStickFooter>("StickFooter").Default(false).Hidden()
      .Prop<&T::FReprintOnNewPage>("ReprintOnNewPage").Default(false).Hidden()
      .Prop<&T::FKeepTogether>("KeepTogether").Default(false).Hidden()
      .Prop<&T::FOutlineText>("OutlineText").Hidden()
      .Prop<&T::FResetPageNumbers>("ResetPageNumbers").Default(false).Hidden()
      .Build();
  return info;
}

// Names given to Publish refer to properties a base has declared, while Prop binds a field of this
// class. Options left out, such as StickFooter and PrintOnFirstPage, stay hidden on data bands.
// RowCount has no Default here, and its field starts at 1, not 0.
const TfrxClassInfo& TfrxDataBand::StaticClass() {
  using T = TfrxDataBand;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxDataBand", TfrxBand::StaticClass())
      .Publish({"AllowSplit", "Child"})
      .Prop<&T::FColumns>("Columns").Default(0)
      .Prop<&T::FColumnWidth>("ColumnWidth")
      .Prop<&T::FColumnGap>("ColumnGap")
      .Prop<&T::FDataSet>("DataSet")
      .Prop<&T::FDataSetName>("DataSetName")
      .Prop<&T::FFooterAfterEach>("FooterAfterEach").Default(false)
      .Publish("KeepChild")
      .Prop<&T::FKeepFooter>("KeepFooter").Default(false)
      .Prop<&T::FKeepHeader>("KeepHeader").Default(false)
      .Publish({"KeepTogether", "OutlineText", "PrintChildIfInvisible"})
      .Prop<&T::FPrintIfDetailEmpty>("PrintIfDetailEmpty").Default(false)
      .Prop<&T::FRowCount>("RowCount")
      .Publish({"StartNewPage", "Stretched"})
      .Prop<&T::FOnMasterDetail>("OnMasterDetail")
      .Build();
  return info;
}

// The only band table that publishes ResetPageNumbers; it shares ReprintOnNewPage with TfrxHeader,
// and KeepTogether and OutlineText with the data bands.
const TfrxClassInfo& TfrxGroupHeader::StaticClass() {
  using T = TfrxGroupHeader;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxGroupHeader", TfrxBand::StaticClass())
      .Publish({"AllowSplit", "Child"})
      .Prop<&T::FCondition>("Condition")
      .Prop<&T::FDrillDown>("DrillDown").Default(false)
      .Prop<&T::FExpandDrillDown>("ExpandDrillDown").Default(false)
      .Publish({"KeepChild", "KeepTogether", "ReprintOnNewPage", "OutlineText", "PrintChildIfInvisible",
                "ResetPageNumbers"})
      .Prop<&T::FShowFooterIfDrillDown>("ShowFooterIfDrillDown").Default(false)
      .Prop<&T::FShowChildIfDrillDown>("ShowChildIfDrillDown").Default(false)
      .Publish({"StartNewPage", "Stretched"})
      .Prop<&T::FDrillName>("DrillName")
      .Build();
  return info;
}

// Publishes the same five shared options as TfrxFooter and adds one field; StartNewPage stays
// hidden on both.
const TfrxClassInfo& TfrxGroupFooter::StaticClass() {
  using T = TfrxGroupFooter;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxGroupFooter", TfrxBand::StaticClass())
      .Publish({"AllowSplit", "Child"})
      .Prop<&T::FHideIfSingleDataRecord>("HideIfSingleDataRecord").Default(false)
      .Publish({"KeepChild", "PrintChildIfInvisible", "Stretched"})
      .Build();
  return info;
}

// Publishes none of the hidden options, so even Child and Stretched are not published for an
// overlay.
const TfrxClassInfo& TfrxOverlay::StaticClass() {
  using T = TfrxOverlay;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxOverlay", TfrxBand::StaticClass())
      .Prop<&T::FPrintOnTop>("PrintOnTop").Default(false)
      .Build();
  return info;
}

// Has a C++ class of its own, though it adds no fields, because TfrxBand::FChild refers to this
// type. Since it publishes Child too, children can be chained: a band names one child, which names
// the next.
const TfrxClassInfo& TfrxChild::StaticClass() {
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxChild>("TfrxChild", TfrxBand::StaticClass())
      .Publish({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"})
      .Build();
  return info;
}

// Register takes the tables that live in the StaticClass() functions, while Add takes tables built
// on the spot. The references band and dataBand are fetched first because they are the bases of
// those built here.
void RegisterBandClasses(TfrxClassRegistry& registry) {
  const TfrxClassInfo& band = TfrxBand::StaticClass();
  const TfrxClassInfo& dataBand = TfrxDataBand::StaticClass();
  registry.Register(band);
  registry.Register(dataBand);
  // These six differ from TfrxDataBand in name only. Their table derives from dataBand, so an
  // object of class TfrxMasterData also passes a test for TfrxDataBand or TfrxBand.
  for (const char* name : {"TfrxMasterData", "TfrxDetailData", "TfrxSubdetailData", "TfrxDataBand4",
                           "TfrxDataBand5", "TfrxDataBand6"})
    registry.Add(TfrxClassBuilder<TfrxDataBand>(name, dataBand).Build());
  registry.Register(TfrxGroupHeader::StaticClass());
  registry.Register(TfrxGroupFooter::StaticClass());
  registry.Register(TfrxOverlay::StaticClass());
  registry.Register(TfrxChild::StaticClass());

  // With auto, the braced list becomes a std::initializer_list whose array lives as long as this
  // variable, so both title and summary can read it. The names are the same six that TfrxChild
  // publishes.
  const auto titleLike = {"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "StartNewPage", "Stretched"};
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxReportTitle", band).Publish(titleLike).Build());
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxReportSummary", band).Publish(titleLike).Build());
  // Page bands split the first and last page options: the header publishes only PrintOnFirstPage,
  // the footer both of them and StickFooter, but not Child.
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxPageHeader", band)
                   .Publish({"Child", "PrintChildIfInvisible", "PrintOnFirstPage", "Stretched"})
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxPageFooter", band)
                   .Publish({"PrintOnFirstPage", "PrintOnLastPage", "StickFooter"})
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxHeader", band)
                   .Publish({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "ReprintOnNewPage",
                             "StartNewPage", "Stretched"})
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxFooter", band)
                   .Publish({"AllowSplit", "Child", "KeepChild", "PrintChildIfInvisible", "Stretched"})
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxColumnHeader", band).Publish({"Child", "Stretched"}).Build());
  // The last two publish nothing beyond what TfrxBand does, so options such as AllowSplit, Child
  // and Stretched stay hidden on them.
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxColumnFooter", band).Build());
  registry.Add(TfrxClassBuilder<TfrxBand>("TfrxNullBand", band).Build());
}

}  // namespace zarvel
