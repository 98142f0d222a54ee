/*
 * Describes the view and dialog control classes to the class model through property tables. Each
 * StaticClass builds its table once, on its first call, and asks the parent class for its table
 * while doing so, so a chain such as memo, custom memo, stretcheable and view is completed from
 * the base down. A base ties a property to its member and marks it Hidden, and a descendant makes
 * it visible by naming it in Publish. RegisterViewClasses hands the finished tables to a registry.
 */
#include "fr3/classes/views.h"

#include "fr3/classes/pages.h"
#include "fr3/model/class_builder.h"
#include "fr3/model/class_registry.h"

// Class tables read as the file lists them: one builder call per line, kept as written.
// clang-format off
namespace zarvel {

// The table is built inside a member function because it takes pointers to protected members. The
// tag, link and event texts go through getter and setter pairs instead, since they live in the
// private on-demand struct FTexts and have no direct member to point at.
const TfrxClassInfo& TfrxView::StaticClass() {
  using T = TfrxView;
  // The values given to Default repeat the member initialisers in views.h, here baNone, true and
  // smAlways, so a change to one has to be made to the other. The entries from BrushStyle to URL
  // are declared for descendants to choose from: TfrxShapeView publishes BrushStyle and Color,
  // while TfrxPictureView leaves both hidden.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxView", TfrxReportComponent::StaticClass())
      .Prop<&T::FAlign>("Align").Default(TfrxAlign::baNone)
      .Prop<&T::FPrintable>("Printable").Default(true)
      .Prop<&T::FShiftMode>("ShiftMode").Default(TfrxShiftMode::smAlways)
      .Publish({"Left", "Top", "Width", "Height", "GroupIndex", "Restrictions", "Visible"})
      .Prop<&T::OnAfterData, &T::SetOnAfterData>("OnAfterData")
      .Publish({"OnAfterPrint", "OnBeforePrint"})
      .Prop<&T::OnPreviewClick, &T::SetOnPreviewClick>("OnPreviewClick")
      .Prop<&T::OnPreviewDblClick, &T::SetOnPreviewDblClick>("OnPreviewDblClick")
      .Publish({"Hint", "ShowHint"})
      .Prop<&T::FBrushStyle>("BrushStyle").Default(TBrushStyle::bsSolid).Hidden()
      .Prop<&T::FColor>("Color").Default(clNone).Hidden()
      .Prop<&T::FCursor>("Cursor").Default(0).Hidden()
      .Prop<&T::FDataField>("DataField").Hidden()
      .Prop<&T::FDataSet>("DataSet").Hidden()
      .Prop<&T::FDataSetName>("DataSetName").Hidden()
      .Prop<&T::FFrame>("Frame").Hidden()
      .Prop<&T::TagStr, &T::SetTagStr>("TagStr").Hidden()
      .Prop<&T::URL, &T::SetURL>("URL").Hidden()
      .Build();
  // The table is a function-local static, so its address stays the same until the program ends;
  // the cache in defined_properties.cpp uses such addresses as keys.
  return info;
}

const TfrxClassInfo& TfrxStretcheable::StaticClass() {
  using T = TfrxStretcheable;
  // TfrxShapeView and TfrxSubreport derive from TfrxView directly and so do not get StretchMode
  // from here.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxStretcheable", TfrxView::StaticClass())
      .Prop<&T::FStretchMode>("StretchMode").Default(TfrxStretchMode::smDontStretch)
      .Build();
  return info;
}

const TfrxClassInfo& TfrxCustomMemoView::StaticClass() {
  using T = TfrxCustomMemoView;
  // Highlight is stored only when its condition holds more than white space, so a condition of two
  // blanks counts as none. The test reads through Get, which does not create a highlight that was
  // never changed. The StoredUnless values repeat the initialisers in views.h, for example 2.0 for
  // GapX and 1.0 for GapY.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxCustomMemoView", TfrxStretcheable::StaticClass())
      .Flags(frxTextObjectClass)
      .Prop<&T::FFirstParaBreak>("FirstParaBreak").Default(false)
      .Prop<&T::FLastParaBreak>("LastParaBreak").Default(false)
      .Publish({"Cursor", "TagStr", "URL"})
      .Prop<&T::FAutoWidth>("AutoWidth").Default(false).Hidden()
      .Prop<&T::FAllowExpressions>("AllowExpressions").Default(true).Hidden()
      .Prop<&T::FAllowHTMLTags>("AllowHTMLTags").Default(false).Hidden()
      .Prop<&T::FCharSpacing>("CharSpacing").StoredUnless(0.0).Hidden()
      .Prop<&T::FClipped>("Clipped").Default(true).Hidden()
      .Prop<&T::FDisplayFormat>("DisplayFormat").Hidden()
      .Prop<&T::FExpressionDelimiters>("ExpressionDelimiters").StoredUnless(QStringLiteral("[,]")).Hidden()
      .Prop<&T::FFlowTo>("FlowTo").Hidden()
      .Prop<&T::FGapX>("GapX").StoredUnless(2.0).Hidden()
      .Prop<&T::FGapY>("GapY").StoredUnless(1.0).Hidden()
      .Prop<&T::FHAlign>("HAlign").Default(TfrxHAlign::haLeft).Hidden()
      .Prop<&T::FHideZeros>("HideZeros").Default(false).Hidden()
      .Prop<&T::FHighlight>("Highlight")
          .StoredIf([](const T& m) { return !m.FHighlight.Get().Condition().trimmed().isEmpty(); })
          .Hidden()
      .Prop<&T::FLineSpacing>("LineSpacing").StoredUnless(2.0).Hidden()
      .Prop<&T::FParagraphGap>("ParagraphGap").StoredUnless(0.0).Hidden()
      .Prop<&T::FRotation>("Rotation").Default(0).Hidden()
      .Prop<&T::FRTLReading>("RTLReading").Default(false).Hidden()
      .Prop<&T::FStyle>("Style").Hidden()
      .Prop<&T::FSuppressRepeated>("SuppressRepeated").Default(false).Hidden()
      .Prop<&T::FUnderlines>("Underlines").Default(false).Hidden()
      .Prop<&T::FUseDefaultCharset>("UseDefaultCharset").Default(false).Hidden()
      .Prop<&T::FWordBreak>("WordBreak").Default(false).Hidden()
      .Prop<&T::FWordWrap>("WordWrap").Default(true).Hidden()
      .Prop<&T::FWysiwyg>("Wysiwyg").Default(true).Hidden()
      .Prop<&T::FVAlign>("VAlign").Default(TfrxVAlign::vaTop).Hidden()
      .Build();
  return info;
}

const TfrxClassInfo& TfrxMemoView::StaticClass() {
  // Publishes all the options that TfrxCustomMemoView keeps hidden, together with the brush,
  // colour, frame and data binding of TfrxView. An option added as hidden to the base also needs
  // its name in this list to appear on memos.
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxMemoView>("TfrxMemoView", TfrxCustomMemoView::StaticClass())
      .BaseName("Memo")
      .Publish({"AutoWidth", "AllowExpressions", "AllowHTMLTags", "BrushStyle", "CharSpacing", "Clipped", "Color",
                "DataField", "DataSet", "DataSetName", "DisplayFormat", "ExpressionDelimiters", "FlowTo", "Font",
                "Frame", "GapX", "GapY", "HAlign", "HideZeros", "Highlight", "LineSpacing", "ParagraphGap",
                "ParentFont", "Rotation", "RTLReading", "Style", "SuppressRepeated", "Underlines",
                "UseDefaultCharset", "WordBreak", "WordWrap", "Wysiwyg", "VAlign"})
      .Build();
  return info;
}

const TfrxClassInfo& TfrxSysMemoView::StaticClass() {
  // Publishes a subset of the memo options: the data binding, FlowTo, AllowExpressions and
  // LineSpacing, among others, stay hidden. The members still exist and keep their initial values
  // unless code changes them.
  static const TfrxClassInfo info =
      TfrxClassBuilder<TfrxSysMemoView>("TfrxSysMemoView", TfrxCustomMemoView::StaticClass())
          .Publish({"AutoWidth", "BrushStyle", "CharSpacing", "Color", "DisplayFormat", "Font", "Frame", "GapX",
                    "GapY", "HAlign", "HideZeros", "Highlight", "ParentFont", "Rotation", "RTLReading", "Style",
                    "SuppressRepeated", "VAlign", "WordWrap"})
          .Build();
  return info;
}

const TfrxClassInfo& TfrxPictureView::StaticClass() {
  using T = TfrxPictureView;
  // Picture and ImageIndex are each stored according to a flag of the object, not by comparing
  // values. A new picture has the flags true and false, so its graphic is stored; after
  // SetStoredImage(false, true) only the index is.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxPictureView", TfrxStretcheable::StaticClass())
      .Publish("Cursor")
      .Prop<&T::FAutoSize>("AutoSize").Default(false)
      .Prop<&T::FCenter>("Center").Default(false)
      .Publish({"DataField", "DataSet", "DataSetName", "Frame"})
      .Prop<&T::FFileLink>("FileLink")
      .Prop<&T::FImageIndex>("ImageIndex").StoredIf([](const T& p) { return p.FIsImageIndexStored; })
      .Prop<&T::FKeepAspectRatio>("KeepAspectRatio").Default(true)
      .Prop<&T::FPicture>("Picture").StoredIf([](const T& p) { return p.FIsPictureStored; })
      .Prop<&T::FStretched>("Stretched").Default(true)
      .Publish({"TagStr", "URL"})
      .Prop<&T::FHightQuality>("HightQuality")
      .Prop<&T::FTransparent>("Transparent")
      .Prop<&T::FTransparentColor>("TransparentColor")
      .Build();
  return info;
}

const TfrxClassInfo& TfrxCustomLineView::StaticClass() {
  using T = TfrxCustomLineView;
  // The arrow options and Diagonal are declared hidden here, while TagStr is already published for
  // each kind of line.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxCustomLineView", TfrxStretcheable::StaticClass())
      .Publish("TagStr")
      .Prop<&T::FArrowEnd>("ArrowEnd").Default(false).Hidden()
      .Prop<&T::FArrowLength>("ArrowLength").Default(20).Hidden()
      .Prop<&T::FArrowSolid>("ArrowSolid").Default(false).Hidden()
      .Prop<&T::FArrowStart>("ArrowStart").Default(false).Hidden()
      .Prop<&T::FArrowWidth>("ArrowWidth").Default(5).Hidden()
      .Prop<&T::FDiagonal>("Diagonal").Default(false).Hidden()
      .Build();
  return info;
}

const TfrxClassInfo& TfrxLineView::StaticClass() {
  // No members are added; the class only publishes the line options of its base and the frame.
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxLineView>("TfrxLineView", TfrxCustomLineView::StaticClass())
      .Publish({"ArrowEnd", "ArrowLength", "ArrowSolid", "ArrowStart", "ArrowWidth", "Frame", "Diagonal"})
      .Build();
  return info;
}

const TfrxClassInfo& TfrxShapeView::StaticClass() {
  using T = TfrxShapeView;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxShapeView", TfrxView::StaticClass())
      .Publish({"BrushStyle", "Color", "Cursor"})
      .Prop<&T::FCurve>("Curve").Default(0)
      .Publish("Frame")
      .Prop<&T::FShape>("Shape").Default(TfrxShapeKind::skRectangle)
      .Publish({"TagStr", "URL"})
      .Build();
  return info;
}

const TfrxClassInfo& TfrxSubreport::StaticClass() {
  using T = TfrxSubreport;
  // None of the hidden entries of TfrxView are published, so a subreport shows no frame, colour or
  // data binding of its own. Page refers to another object, a report page.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxSubreport", TfrxView::StaticClass())
      .Prop<&T::FPage>("Page")
      .Prop<&T::FPrintOnParent>("PrintOnParent").Default(false)
      .Build();
  return info;
}

const TfrxClassInfo& TfrxDialogControl::StaticClass() {
  using T = TfrxDialogControl;
  // Derives from TfrxReportComponent, not TfrxView, so position, size and visibility are published
  // again here and there is no Align, ShiftMode or Printable from the view table.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxDialogControl", TfrxReportComponent::StaticClass())
      .Publish({"Left", "Top", "Width", "Height", "Font", "GroupIndex", "ParentFont"})
      .Prop<&T::FEnabled>("Enabled").Default(true)
      .Publish({"Hint", "ShowHint", "Visible"})
      .Build();
  return info;
}

void RegisterViewClasses(TfrxClassRegistry& registry) {
  // Each class with a table above has its entry here, bases before the classes derived from them.
  // The calls build tables not yet made, and the registry receives references to the static tables
  // themselves.
  for (const TfrxClassInfo* info :
       {&TfrxView::StaticClass(), &TfrxStretcheable::StaticClass(), &TfrxCustomMemoView::StaticClass(),
        &TfrxMemoView::StaticClass(), &TfrxSysMemoView::StaticClass(), &TfrxPictureView::StaticClass(),
        &TfrxCustomLineView::StaticClass(), &TfrxLineView::StaticClass(), &TfrxShapeView::StaticClass(),
        &TfrxSubreport::StaticClass(), &TfrxDialogControl::StaticClass()})
    registry.Register(*info);
}

// clang-format on
}  // namespace zarvel
