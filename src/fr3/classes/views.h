#pragma once

#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report_component.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/model/on_demand.h"

namespace zarvel {

// Base of visible objects: alignment, shifting, position and size, and the appearance and data
// binding that its descendants publish (colour, brush, frame, data set and field, tags).
//
// The frame, and a text object's display format and highlight, are made on the first change (the
// non-const accessors make them); a const object reads the initial ones without making them.
class TfrxView : public TfrxReportComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxView(const TfrxClassInfo& info = StaticClass()) : TfrxReportComponent(info) {}

  TfrxFrame& Frame() { return FFrame.Edit(); }
  const TfrxFrame& Frame() const { return FFrame.Get(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  TBrushStyle BrushStyle() const { return FBrushStyle; }
  TfrxDataSet* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TfrxDataSet* value) { FDataSet = value; }
  const QString& DataSetName() const { return FDataSetName; }
  void SetDataSetName(const QString& value) { FDataSetName = value; }
  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  const QString& TagStr() const { return FTexts.Get().TagStr; }
  void SetTagStr(const QString& value) { FTexts.Set(&Texts::TagStr, value); }
  const QString& URL() const { return FTexts.Get().URL; }
  void SetURL(const QString& value) { FTexts.Set(&Texts::URL, value); }
  const QString& OnAfterData() const { return FTexts.Get().OnAfterData; }
  void SetOnAfterData(const QString& value) { FTexts.Set(&Texts::OnAfterData, value); }
  const QString& OnPreviewClick() const { return FTexts.Get().OnPreviewClick; }
  void SetOnPreviewClick(const QString& value) { FTexts.Set(&Texts::OnPreviewClick, value); }
  const QString& OnPreviewDblClick() const { return FTexts.Get().OnPreviewDblClick; }
  void SetOnPreviewDblClick(const QString& value) { FTexts.Set(&Texts::OnPreviewDblClick, value); }

protected:
  TfrxAlign FAlign = TfrxAlign::baNone;
  bool FPrintable = true;
  TfrxShiftMode FShiftMode = TfrxShiftMode::smAlways;
  TBrushStyle FBrushStyle = TBrushStyle::bsSolid;
  TColor FColor = clNone;
  std::int32_t FCursor = 0;
  QString FDataField;
  TfrxRef<TfrxDataSet> FDataSet;
  QString FDataSetName;
  OnDemand<TfrxFrame> FFrame;

private:
  // Texts that most objects leave empty: made on the first one set.
  struct Texts {
    QString TagStr;
    QString URL;
    QString OnAfterData;
    QString OnPreviewClick;
    QString OnPreviewDblClick;
  };
  OnDemand<Texts> FTexts;
};

// Base of objects that can grow with their contents.
class TfrxStretcheable : public TfrxView {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxStretcheable(const TfrxClassInfo& info = StaticClass()) : TfrxView(info) {}

protected:
  TfrxStretchMode FStretchMode = TfrxStretchMode::smDontStretch;
};

// Base of text objects. Its text is stored apart from the table, as the element's last attribute
// "Text"; the other text options are declared here and published by the text classes.
class TfrxCustomMemoView : public TfrxStretcheable {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxCustomMemoView(const TfrxClassInfo& info = StaticClass()) : TfrxStretcheable(info) {}

  // Lines joined by CR LF.
  const QString& Text() const { return FText; }
  void SetText(const QString& value) { FText = value; }
  void SetText(QString&& value) { FText = std::move(value); }
  TfrxFormat& DisplayFormat() { return FDisplayFormat.Edit(); }
  const TfrxFormat& DisplayFormat() const { return FDisplayFormat.Get(); }
  TfrxHighlight& Highlight() { return FHighlight.Edit(); }
  const TfrxHighlight& Highlight() const { return FHighlight.Get(); }
  TfrxHAlign HAlign() const { return FHAlign; }
  void SetHAlign(TfrxHAlign value) { FHAlign = value; }
  TfrxVAlign VAlign() const { return FVAlign; }
  bool WordWrap() const { return FWordWrap; }
  bool AutoWidth() const { return FAutoWidth; }
  // Degrees counter-clockwise.
  std::int32_t Rotation() const { return FRotation; }
  bool AllowExpressions() const { return FAllowExpressions; }
  void SetAllowExpressions(bool value) { FAllowExpressions = value; }
  const QString& ExpressionDelimiters() const { return FExpressionDelimiters; }
  double GapX() const { return FGapX; }
  void SetGapX(double value) { FGapX = value; }
  TfrxCustomMemoView* FlowTo() const { return FFlowTo.Get(); }
  void SetFlowTo(TfrxCustomMemoView* value) { FFlowTo = value; }

protected:
  QString FText;
  bool FFirstParaBreak = false;
  bool FLastParaBreak = false;
  bool FAutoWidth = false;
  bool FAllowExpressions = true;
  bool FAllowHTMLTags = false;
  double FCharSpacing = 0;
  bool FClipped = true;
  OnDemand<TfrxFormat> FDisplayFormat;
  QString FExpressionDelimiters = QStringLiteral("[,]");
  TfrxRef<TfrxCustomMemoView> FFlowTo;
  double FGapX = 2;
  double FGapY = 1;
  TfrxHAlign FHAlign = TfrxHAlign::haLeft;
  bool FHideZeros = false;
  OnDemand<TfrxHighlight> FHighlight;
  double FLineSpacing = 2;
  double FParagraphGap = 0;
  std::int32_t FRotation = 0;
  bool FRTLReading = false;
  QString FStyle;
  bool FSuppressRepeated = false;
  bool FUnderlines = false;
  bool FUseDefaultCharset = false;
  bool FWordBreak = false;
  bool FWordWrap = true;
  bool FWysiwyg = true;
  TfrxVAlign FVAlign = TfrxVAlign::vaTop;
};

// The text object.
class TfrxMemoView : public TfrxCustomMemoView {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxMemoView(const TfrxClassInfo& info = StaticClass()) : TfrxCustomMemoView(info) {}
};

// A text object for system values and aggregates.
class TfrxSysMemoView : public TfrxCustomMemoView {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxSysMemoView(const TfrxClassInfo& info = StaticClass()) : TfrxCustomMemoView(info) {}
};

// A picture; in templates its graphic is stored (as property data) and ImageIndex is not; the
// prepared pages store turns that around for pictures in its cache.
class TfrxPictureView : public TfrxStretcheable {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxPictureView(const TfrxClassInfo& info = StaticClass()) : TfrxStretcheable(info) {}

  TfrxPicture& Picture() { return FPicture; }
  const TfrxPicture& Picture() const { return FPicture; }
  std::int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(std::int32_t value) { FImageIndex = value; }
  // Which of Picture and ImageIndex are stored.
  void SetStoredImage(bool picture, bool imageIndex) {
    FIsPictureStored = picture;
    FIsImageIndexStored = imageIndex;
  }

protected:
  bool FAutoSize = false;
  bool FCenter = false;
  QString FFileLink;
  std::int32_t FImageIndex = 0;
  bool FKeepAspectRatio = true;
  TfrxPicture FPicture;
  bool FStretched = true;
  bool FHightQuality = false;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
  bool FIsPictureStored = true;
  bool FIsImageIndexStored = false;
};

// Base of lines.
class TfrxCustomLineView : public TfrxStretcheable {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxCustomLineView(const TfrxClassInfo& info = StaticClass()) : TfrxStretcheable(info) {}

protected:
  bool FArrowEnd = false;
  std::int32_t FArrowLength = 20;
  bool FArrowSolid = false;
  bool FArrowStart = false;
  std::int32_t FArrowWidth = 5;
  bool FDiagonal = false;
};

class TfrxLineView : public TfrxCustomLineView {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxLineView(const TfrxClassInfo& info = StaticClass()) : TfrxCustomLineView(info) {}
};

class TfrxShapeView : public TfrxView {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxShapeView(const TfrxClassInfo& info = StaticClass()) : TfrxView(info) {}

protected:
  std::int32_t FCurve = 0;
  TfrxShapeKind FShape = TfrxShapeKind::skRectangle;
};

// A place holder that prints another report page.
class TfrxSubreport : public TfrxView {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxSubreport(const TfrxClassInfo& info = StaticClass()) : TfrxView(info) {}

  TfrxReportPage* Page() const { return FPage.Get(); }
  void SetPage(TfrxReportPage* value) { FPage = value; }

protected:
  TfrxRef<TfrxReportPage> FPage;
  bool FPrintOnParent = false;
};

// Base of dialog controls.
class TfrxDialogControl : public TfrxReportComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDialogControl(const TfrxClassInfo& info = StaticClass())
      : TfrxReportComponent(info) {}

protected:
  bool FEnabled = true;
};

class TfrxClassRegistry;
void RegisterViewClasses(TfrxClassRegistry& registry);

}  // namespace zarvel
