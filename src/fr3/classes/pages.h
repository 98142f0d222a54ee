/*
 * Defines the pages of a report as data holders: a common base, the printed page, the page for
 * data components and the dialog form. Each constructor passes a class info up to TfrxComponent,
 * and that info, not the C++ type alone, says which stored class an object is. The fields are
 * filled through the property tables built by StaticClass(), while the public getters give other
 * code access to some of them. Initial values here and defaults in those tables must be changed
 * together.
 */
#pragma once

#include "fr3/classes/data_sets.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/model/component.h"

namespace zarvel {

// Base of pages; stores its font only while it does not take the report's font.
class TfrxPage : public TfrxComponent {
public:
  static const TfrxClassInfo& StaticClass();
  // A derived page passes its own info through this parameter. With the default argument, the
  // object is a plain TfrxPage.
  explicit TfrxPage(const TfrxClassInfo& info = StaticClass()) : TfrxComponent(info) {}
};

// A printed page; children are bands and free objects. Paper sizes and margins in millimetres.
class TfrxReportPage : public TfrxPage {
public:
  static const TfrxClassInfo& StaticClass();
  // Accepting another info lets a stored class without a C++ class of its own use this one, as
  // TfrxDMPPage does.
  explicit TfrxReportPage(const TfrxClassInfo& info = StaticClass()) : TfrxPage(info) {}

  TPrinterOrientation Orientation() const { return FOrientation; }
  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }
  std::int32_t PaperSize() const { return FPaperSize; }
  double LeftMargin() const { return FLeftMargin; }
  double RightMargin() const { return FRightMargin; }
  double TopMargin() const { return FTopMargin; }
  double BottomMargin() const { return FBottomMargin; }
  // Returns the page's own frame by reference, so changes made through it alter the page directly.
  TfrxFrame& Frame() { return FFrame; }
  TfrxDataSet* DataSet() const { return FDataSet.Get(); }
  const QString& DataSetName() const { return FDataSetName; }

protected:
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  // Width, height and paper size describe the same A4 sheet, 210 by 297 in portrait. They are
  // independent fields, so code that changes one has to change the others to keep them in step.
  double FPaperWidth = 210;
  double FPaperHeight = 297;
  std::int32_t FPaperSize = 9;  // A4
  double FLeftMargin = 10;
  double FRightMargin = 10;
  double FTopMargin = 10;
  double FBottomMargin = 10;
  bool FMirrorMargins = false;
  std::int32_t FColumns = 0;
  double FColumnWidth = 0;
  TfrxStrings FColumnPositions;
  std::int32_t FBin = 7;
  std::int32_t FBinOtherPages = 7;
  TfrxPicture FBackPicture;
  bool FBackPictureVisible = true;
  bool FBackPicturePrintable = true;
  std::int32_t FPageCount = 1;
  TColor FColor = clNone;
  // The reference and the name below are separate properties, and setting one does not set the
  // other.
  TfrxRef<TfrxDataSet> FDataSet;
  QString FDataSetName;
  TfrxDuplexMode FDuplex = TfrxDuplexMode::dmNone;
  TfrxFrame FFrame;
  bool FEndlessHeight = false;
  bool FEndlessWidth = false;
  bool FLargeDesignHeight = false;
  QString FOutlineText;
  bool FPrintIfEmpty = true;
  bool FPrintOnPreviousPage = false;
  bool FResetPageNumbers = false;
  bool FTitleBeforeHeader = true;
  TfrxStrings FHGuides;
  TfrxStrings FVGuides;
  QString FOnAfterPrint;
  QString FOnBeforePrint;
  QString FOnManualBuild;
  QString FPageName;
};

// Holds the non-visual data components; a new one is 1000 by 1000.
class TfrxDataPage : public TfrxPage {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDataPage(const TfrxClassInfo& info = StaticClass()) : TfrxPage(info) {
    // Set in the body because these fields belong to a base class and cannot appear in this
    // constructor's initialiser list. Values read from a file later replace them.
    FWidth = 1000;
    FHeight = 1000;
  }
};

// A dialog form shown before the report runs; children are dialog controls and data components.
class TfrxDialogPage : public TfrxPage {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDialogPage(const TfrxClassInfo& info = StaticClass()) : TfrxPage(info) {}

  const QString& Caption() const { return FCaption; }

protected:
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  QString FCaption;
  TColor FColor = clBtnFace;
  // Client sizes start at 0 and are stored apart from the inherited Width and Height; nothing in
  // this class derives one from the other.
  double FClientHeight = 0;
  TPosition FPosition = TPosition::poScreenCenter;
  double FClientWidth = 0;
  TWindowState FWindowState = TWindowState::wsNormal;
  QString FOnActivate;
  QString FOnClick;
  QString FOnCloseQuery;
  QString FOnDeactivate;
  QString FOnHide;
  QString FOnKeyDown;
  QString FOnKeyPress;
  QString FOnKeyUp;
  QString FOnShow;
  QString FOnResize;
};

}  // namespace zarvel
