/*
 * Describes the page classes to the property system: each StaticClass() builds one table that ties
 * property names to fields, in file order. The tables form a chain, with the report, data and
 * dialog pages naming TfrxPage as parent and TfrxPage naming TfrxComponent, so each page also has
 * the inherited properties. Each table is built on first use, and asking for a child's table
 * builds its parent's first. The defaults given here have to match the initial field values in the
 * header.
 */
#include "fr3/classes/pages.h"

#include "fr3/model/class_builder.h"

namespace zarvel {

const TfrxClassInfo& TfrxPage::StaticClass() {
  // Font and Visible are published by name because this class declares no fields for them; they
  // come from its base.
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxPage>("TfrxPage", TfrxComponent::StaticClass())
      .Publish({"Font", "Visible"})
      .Build();
  return info;
}

const TfrxClassInfo& TfrxReportPage::StaticClass() {
  using T = TfrxReportPage;
  // Each field pointer is a template argument, so a renamed or removed field fails to compile
  // instead of silently losing its property. Default must repeat the field's initial value: FBin
  // starts at 7 and the default is 7, so an untouched page writes no Bin. If only one of them
  // changed, a file without the attribute would read back as a different value. Paper size and
  // margins declare no default.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxReportPage", TfrxPage::StaticClass())
      .BaseName("Page")
      .Prop<&T::FOrientation>("Orientation").Default(TPrinterOrientation::poPortrait)
      .Prop<&T::FPaperWidth>("PaperWidth")
      .Prop<&T::FPaperHeight>("PaperHeight")
      .Prop<&T::FPaperSize>("PaperSize")
      .Prop<&T::FLeftMargin>("LeftMargin")
      .Prop<&T::FRightMargin>("RightMargin")
      .Prop<&T::FTopMargin>("TopMargin")
      .Prop<&T::FBottomMargin>("BottomMargin")
      .Prop<&T::FMirrorMargins>("MirrorMargins").Default(false)
      .Prop<&T::FColumns>("Columns").Default(0)
      .Prop<&T::FColumnWidth>("ColumnWidth")
      .Prop<&T::FColumnPositions>("ColumnPositions")
      .Prop<&T::FBin>("Bin").Default(7)
      .Prop<&T::FBinOtherPages>("BinOtherPages").Default(7)
      .Prop<&T::FBackPicture>("BackPicture")
      .Prop<&T::FBackPictureVisible>("BackPictureVisible").Default(true)
      .Prop<&T::FBackPicturePrintable>("BackPicturePrintable").Default(true)
      .Prop<&T::FPageCount>("PageCount").Default(1)
      .Prop<&T::FColor>("Color").Default(clNone)
      .Prop<&T::FDataSet>("DataSet")
      .Prop<&T::FDataSetName>("DataSetName")
      .Prop<&T::FDuplex>("Duplex").Default(TfrxDuplexMode::dmNone)
      .Prop<&T::FFrame>("Frame")
      .Prop<&T::FEndlessHeight>("EndlessHeight").Default(false)
      .Prop<&T::FEndlessWidth>("EndlessWidth").Default(false)
      .Prop<&T::FLargeDesignHeight>("LargeDesignHeight").Default(false)
      .Prop<&T::FOutlineText>("OutlineText")
      .Prop<&T::FPrintIfEmpty>("PrintIfEmpty").Default(true)
      .Prop<&T::FPrintOnPreviousPage>("PrintOnPreviousPage").Default(false)
      .Prop<&T::FResetPageNumbers>("ResetPageNumbers").Default(false)
      .Prop<&T::FTitleBeforeHeader>("TitleBeforeHeader").Default(true)
      .Prop<&T::FHGuides>("HGuides")
      .Prop<&T::FVGuides>("VGuides")
      .Prop<&T::FOnAfterPrint>("OnAfterPrint")
      .Prop<&T::FOnBeforePrint>("OnBeforePrint")
      .Prop<&T::FOnManualBuild>("OnManualBuild")
      .Prop<&T::FPageName>("PageName")
      .Build();
  return info;
}

const TfrxClassInfo& TfrxDataPage::StaticClass() {
  // Publishes the inherited position and size, which TfrxReportPage does not do in its own table
  // because its dimensions come from the paper properties.
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxDataPage>("TfrxDataPage", TfrxPage::StaticClass())
      .Publish({"Height", "Left", "Top", "Width"})
      .Build();
  return info;
}

const TfrxClassInfo& TfrxDialogPage::StaticClass() {
  using T = TfrxDialogPage;
  // Inherited and own properties are mixed on purpose of order: Height comes before ClientHeight,
  // and Top and Width come after Position. Moving a line changes the order of the attributes, not
  // just the look of the table.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxDialogPage", TfrxPage::StaticClass())
      .Prop<&T::FBorderStyle>("BorderStyle").Default(TFormBorderStyle::bsSizeable)
      .Prop<&T::FCaption>("Caption")
      .Prop<&T::FColor>("Color").Default(clBtnFace)
      .Publish("Height")
      .Prop<&T::FClientHeight>("ClientHeight")
      .Publish("Left")
      .Prop<&T::FPosition>("Position").Default(TPosition::poScreenCenter)
      .Publish({"Top", "Width"})
      .Prop<&T::FClientWidth>("ClientWidth")
      .Prop<&T::FWindowState>("WindowState").Default(TWindowState::wsNormal)
      .Prop<&T::FOnActivate>("OnActivate")
      .Prop<&T::FOnClick>("OnClick")
      .Prop<&T::FOnCloseQuery>("OnCloseQuery")
      .Prop<&T::FOnDeactivate>("OnDeactivate")
      .Prop<&T::FOnHide>("OnHide")
      .Prop<&T::FOnKeyDown>("OnKeyDown")
      .Prop<&T::FOnKeyPress>("OnKeyPress")
      .Prop<&T::FOnKeyUp>("OnKeyUp")
      .Prop<&T::FOnShow>("OnShow")
      .Prop<&T::FOnResize>("OnResize")
      .Build();
  return info;
}

}  // namespace zarvel
