/*
 * Checks the class records that describe stored classes: the properties each one publishes and
 * their order, lookup of a property by name, its kind, default and stored rule, and the making of
 * objects from a class name. Most tests fetch a record from the process-wide registry and only
 * read it. Where a test needs a special shape, it builds its own record with TfrxClassBuilder and
 * keeps it local. The later tests go on from record to object: Create makes an instance, and
 * property records or casts are then tried on it. Enumeration and set types are checked on their
 * own, without a registry lookup.
 */
#include "base/ascii_text.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/frx_enums.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_builder.h"
#include "fr3/model/class_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zarvel {
namespace {

// Keeps the order of Props(), so comparing the result checks the positions of the properties as
// well as their names.
std::vector<std::string> PropNames(const TfrxClassInfo& info) {
  std::vector<std::string> names;
  for (const TfrxPropInfo& p : info.Props()) names.push_back(p.Name);
  return names;
}

// The name must be registered in exactly this spelling. The result is the registry's own record
// and not a copy, so entries found in it can be compared by address.
const TfrxClassInfo& Class(const char* name) {
  const TfrxClassInfo* info = TfrxClassRegistry::Instance().Find(name);
  EXPECT_NE(info, nullptr) << name;
  return *info;
}

// Tables list base-class properties first, each class's own in its declared order; attribute
// order in files follows them.
TEST(PropertyTables, OrderFollowsDeclarationBaseClassesFirst) {
  // Whole vectors are compared, so a missing, extra or moved property fails alike. A property
  // added to a base class has to be entered at its place in the list of each class here that
  // inherits it. The lists differ even near the top: TfrxDataPage has no Description and goes from
  // Tag straight to Font.
  const struct {
    // A reference, so each row looks at the live record; the records must outlive the table.
    const TfrxClassInfo& info;
    std::vector<std::string> names;
  } cases[] = {
      {Class("TfrxMemoView"),
       {"Name",
        "Tag",
        "Description",
        "Align",
        "Printable",
        "ShiftMode",
        "Left",
        "Top",
        "Width",
        "Height",
        "GroupIndex",
        "Restrictions",
        "Visible",
        "OnAfterData",
        "OnAfterPrint",
        "OnBeforePrint",
        "OnPreviewClick",
        "OnPreviewDblClick",
        "Hint",
        "ShowHint",
        "StretchMode",
        "FirstParaBreak",
        "LastParaBreak",
        "Cursor",
        "TagStr",
        "URL",
        "AutoWidth",
        "AllowExpressions",
        "AllowHTMLTags",
        "BrushStyle",
        "CharSpacing",
        "Clipped",
        "Color",
        "DataField",
        "DataSet",
        "DataSetName",
        "DisplayFormat",
        "ExpressionDelimiters",
        "FlowTo",
        "Font",
        "Frame",
        "GapX",
        "GapY",
        "HAlign",
        "HideZeros",
        "Highlight",
        "LineSpacing",
        "ParagraphGap",
        "ParentFont",
        "Rotation",
        "RTLReading",
        "Style",
        "SuppressRepeated",
        "Underlines",
        "UseDefaultCharset",
        "WordBreak",
        "WordWrap",
        "Wysiwyg",
        "VAlign"}},
      {Class("TfrxMasterData"),
       {"Name",
        "Tag",
        "Description",
        "Font",
        "Height",
        "Left",
        "ParentFont",
        "Restrictions",
        "Top",
        "Vertical",
        "Visible",
        "Width",
        "OnAfterCalcHeight",
        "OnAfterPrint",
        "OnBeforePrint",
        "AllowSplit",
        "Child",
        "Columns",
        "ColumnWidth",
        "ColumnGap",
        "DataSet",
        "DataSetName",
        "FooterAfterEach",
        "KeepChild",
        "KeepFooter",
        "KeepHeader",
        "KeepTogether",
        "OutlineText",
        "PrintChildIfInvisible",
        "PrintIfDetailEmpty",
        "RowCount",
        "StartNewPage",
        "Stretched",
        "OnMasterDetail"}},
      {Class("TfrxPageFooter"),
       {"Name", "Tag", "Description", "Font", "Height", "Left", "ParentFont", "Restrictions", "Top",
        "Vertical", "Visible", "Width", "OnAfterCalcHeight", "OnAfterPrint", "OnBeforePrint",
        "PrintOnFirstPage", "PrintOnLastPage", "StickFooter"}},
      {Class("TfrxDataPage"), {"Name", "Tag", "Font", "Visible", "Height", "Left", "Top", "Width"}},
      {Class("TfrxUserDataSet"),
       {"Name", "Tag", "Description", "Enabled", "RangeBegin", "RangeEnd", "RangeEndCount",
        "UserName", "Fields", "OnCheckEOF", "OnFirst", "OnGetValue", "OnNext"}},
      {TfrxFrame::StaticClass(),
       {"Color", "DropShadow", "ShadowColor", "ShadowWidth", "Style", "Typ", "Width", "LeftLine",
        "TopLine", "RightLine", "BottomLine"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PropNames(c.info), c.names) << c.info.ClassName().toStdString();
}

// A property redeclared or published again by a subclass keeps the position it was first
// published at; a newly published base property goes at the subclass's place.
TEST(PropertyTables, RedeclaredPropertyKeepsFirstPosition) {
  // Align and Left are already published by TfrxView and Color is not, so three declarations add
  // just one entry. Slot declares Align anew with a type of its own, while Publish only names a
  // property.
  const TfrxClassInfo derived = TfrxClassBuilder<TfrxView>("TTestView", TfrxView::StaticClass())
                                    .Slot<std::int32_t>("Align")
                                    .Publish("Left")
                                    .Publish("Color")
                                    .Build();
  const auto names = PropNames(derived);
  const auto base = PropNames(TfrxView::StaticClass());
  // This has to stop the test on failure: std::equal below reads base.size() elements from names
  // and would run past the end of a shorter list.
  ASSERT_EQ(names.size(), base.size() + 1);
  EXPECT_TRUE(std::equal(base.begin(), base.end(), names.begin()));
  EXPECT_EQ(names.back(), "Color");
  // The new declaration decides the kind although the entry stays at its old place. Index 3 is
  // that place, after Name, Tag and Description. Comparing addresses shows that FindProp hands out
  // the entry inside Props() itself.
  EXPECT_EQ(derived.FindProp("align")->Kind, TfrxPropKind::Integer);
  EXPECT_EQ(derived.FindProp("ALIGN"), &derived.Props()[3]);
  EXPECT_EQ(derived.FindProp("NoSuchProperty"), nullptr);
}

// Every published property of every registered class is found by its name in any ASCII case;
// names that differ by a letter, a prefix or an extension find nothing, also in a class without
// properties.
TEST(PropertyTables, FindPropFindsEveryPublishedNameAndNothingElse) {
  // Takes the name by value and changes that copy, so the record's own string stays as it is.
  const auto recase = [](std::string name, bool upper) {
    for (char& c : name) c = upper ? AsciiUpper(c) : AsciiLower(c);
    return name;
  };
  for (const TfrxClassInfo* info : TfrxClassRegistry::Instance().Classes()) {
    // The address of the very entry is expected. Two entries in one class whose names differ only
    // in case would therefore fail here, since a lookup can return just one of them.
    for (const TfrxPropInfo& prop : info->Props()) {
      for (const bool upper : {false, true})
        EXPECT_EQ(info->FindProp(recase(prop.Name, upper)), &prop)
            << info->ClassNameUtf8() << "." << prop.Name;
      // For Left the three near misses are LeftX, Lef and LefQ. A name that ends in Q gets R
      // instead, because putting Q there again would give back the published name. Cutting off the
      // last letter needs names that are not empty.
      const std::string longer = prop.Name + "X";
      const std::string shorter = prop.Name.substr(0, prop.Name.size() - 1);
      std::string changed = prop.Name;
      changed.back() = changed.back() == 'Q' ? 'R' : 'Q';
      for (const std::string& other : {longer, shorter, changed}) {
        // A near miss may happen to be the name of another property of the class, so a hit is
        // accepted if its name really matches. The message reads found->Name only when the check
        // fails, and then found is not null.
        const TfrxPropInfo* found = info->FindProp(other);
        EXPECT_TRUE(!found || EqualsAsciiIgnoringCase(found->Name, other))
            << info->ClassNameUtf8() << ": " << other << " found " << found->Name;
      }
    }
  }
  // With no parent and no declarations the table has no entries, and a lookup in it must still end
  // with null, for an empty name too.
  const TfrxClassInfo empty = TfrxClassBuilder<TfrxPersistent>("TTestEmpty", nullptr).Build();
  EXPECT_EQ(empty.FindProp("Name"), nullptr);
  EXPECT_EQ(empty.FindProp(""), nullptr);
}

// Declared defaults, kinds and stored rules of representative entries.
TEST(PropertyTables, KindsDefaultsAndStoredRules) {
  const TfrxClassInfo& memo = Class("TfrxMemoView");
  // Defaults of enumerations are ordinals, so the 1 for Visible means true. Where hasDefault is
  // false, the 0 in def is only a filler and is not compared. ShowHint and Visible show that two
  // properties of the same kind can differ in having a default.
  const struct {
    const char* name;
    TfrxPropKind kind;
    bool hasDefault;
    std::int32_t def;
    StoredRule stored;
  } cases[] = {
      {"Tag", TfrxPropKind::Integer, true, 0, StoredRule::Always},
      {"Name", TfrxPropKind::String, false, 0, StoredRule::Never},
      {"ShowHint", TfrxPropKind::Enumeration, false, 0, StoredRule::Always},
      {"Visible", TfrxPropKind::Enumeration, true, 1, StoredRule::Always},
      {"HAlign", TfrxPropKind::Enumeration, true, 0, StoredRule::Always},
      {"Restrictions", TfrxPropKind::Set, true, 0, StoredRule::Always},
      {"Color", TfrxPropKind::Integer, true, clNone, StoredRule::Always},
      {"Left", TfrxPropKind::Float, false, 0, StoredRule::Always},
      {"GapX", TfrxPropKind::Float, false, 0, StoredRule::Predicate},
      {"Font", TfrxPropKind::SubObject, false, 0, StoredRule::Predicate},
      {"DataSet", TfrxPropKind::Reference, false, 0, StoredRule::Always},
      {"TagStr", TfrxPropKind::String, false, 0, StoredRule::Always},
  };
  for (const auto& c : cases) {
    const TfrxPropInfo* p = memo.FindProp(c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->Kind, c.kind) << c.name;
    EXPECT_EQ(p->HasDefault, c.hasDefault) << c.name;
    if (c.hasDefault) {
      EXPECT_EQ(p->Default, c.def) << c.name;
    }
    EXPECT_EQ(p->Stored, c.stored) << c.name;
  }
  // Class records are compared by address, which works because StaticClass() gives the same record
  // each time. FlowTo refers to the base class TfrxCustomMemoView, not to TfrxMemoView.
  EXPECT_EQ(&memo.FindProp("DataSet")->PropClass(), &TfrxDataSet::StaticClass());
  EXPECT_EQ(&memo.FindProp("FlowTo")->PropClass(), &TfrxCustomMemoView::StaticClass());
  // The report's Version ignores what is assigned.
  TfrxReport report;
  // The assignment has to be dropped quietly: an exception from SetStr would fail the test as
  // well.
  TfrxReport::StaticClass().FindProp("Version")->SetStr(report, QStringLiteral("3.0"));
  EXPECT_EQ(report.Version(), QStringLiteral("4.15.4"));
}

// Enumerations know their identifiers in ordinal order; sets are masks over their elements.
TEST(EnumTypes, IdentifiersInOrdinalOrder) {
  const TfrxEnumType& halign = TfrxEnumTraits<TfrxHAlign>::Type();
  ASSERT_EQ(halign.Count(), 4);
  // Ordinals count from 0, so 2 is the third of the four identifiers. Find ignores case and gives
  // -1 for an unknown identifier, which cannot be mistaken for an ordinal.
  EXPECT_EQ(halign.Identifier(2), "haCenter");
  EXPECT_EQ(halign.Find("HACENTER"), 2);
  EXPECT_EQ(halign.Find("haJustify"), -1);
  EXPECT_EQ(frxBooleanType().Find("true"), 1);
  EXPECT_EQ(TfrxEnumTraits<TFormBorderStyle>::Type().Identifier(5), "bsSizeToolWin");
  // 0x7FFF has bits 0 to 14 set, one for each of fifteen elements.
  EXPECT_EQ(TfrxEnumTraits<TfrxPreviewButton>::Type().FullMask(), 0x7FFFu);
  TfrxFrameTypes lines{TfrxFrameType::ftLeft, TfrxFrameType::ftBottom};
  // An element sets the bit of its ordinal: 9 is 1 + 8, so the two elements have the ordinals 0
  // and 3.
  EXPECT_EQ(lines.Mask(), 9u);
}

// Every class the stored object model names is registered under its exact name and creates an
// object of that class; other spellings find nothing.
TEST(ClassRegistry, FindsExactNamesAndCreatesObjects) {
  // Base classes such as TfrxView and TfrxBand are listed along with the concrete ones and must be
  // creatable too.
  for (const char* name :
       {"TfrxReport", "TfrxReportPage", "TfrxDataPage", "TfrxDialogPage", "TfrxMasterData",
        "TfrxDetailData", "TfrxSubdetailData", "TfrxDataBand4", "TfrxDataBand5", "TfrxDataBand6",
        "TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter", "TfrxHeader",
        "TfrxFooter", "TfrxGroupHeader", "TfrxGroupFooter", "TfrxColumnHeader", "TfrxColumnFooter",
        "TfrxChild", "TfrxOverlay", "TfrxNullBand", "TfrxMemoView", "TfrxSysMemoView",
        "TfrxPictureView", "TfrxLineView", "TfrxShapeView", "TfrxSubreport", "TfrxUserDataSet",
        "TfrxDBDataset", "TfrxDialogControl", "TfrxCustomMemoView", "TfrxStretcheable",
        "TfrxCustomLineView", "TfrxView", "TfrxBand", "TfrxDataBand", "TfrxPage",
        "TfrxReportComponent", "TfrxComponent", "TfrxDialogComponent", "TfrxDataSet",
        "TfrxCustomDBDataSet",
        // the other stored classes
        "TfrxADODatabase", "TfrxADOQuery", "TfrxADOTable", "TfrxBarCodeView", "TfrxBarcode2DView",
        "TfrxCheckBoxView", "TfrxChartView", "TfrxCustomDatabase", "TfrxCrossView",
        "TfrxCustomCrossView", "TfrxDBCrossView", "TfrxCustomDataset", "TfrxCustomQuery",
        "TfrxCustomTable", "TfrxDBLookupComboBox", "TfrxBevelControl", "TfrxBitBtnControl",
        "TfrxButtonControl", "TfrxCheckBoxControl", "TfrxCheckListBoxControl",
        "TfrxComboBoxControl", "TfrxCustomEditControl", "TfrxDateEditControl", "TfrxEditControl",
        "TfrxGroupBoxControl", "TfrxImageControl", "TfrxLabelControl", "TfrxListBoxControl",
        "TfrxMaskEditControl", "TfrxMemoControl", "TfrxPanelControl", "TfrxRadioButtonControl",
        "TfrxSpeedButtonControl", "TfrxDMPCommand", "TfrxDMPLineView", "TfrxDMPMemoView",
        "TfrxDMPPage", "TfrxCustomStoredProc", "TfrxFDDatabase", "TfrxFDQuery", "TfrxFDStoredProc",
        "TfrxFDTable", "TfrxGradientView", "TfrxOLEView", "TfrxRichView"}) {
    const TfrxClassInfo* info = TfrxClassRegistry::Instance().Find(name);
    ASSERT_NE(info, nullptr) << name;
    auto obj = info->Create();
    ASSERT_NE(obj, nullptr) << name;
    // Asking the object for its class name catches a name that is registered but makes an object
    // of another class.
    EXPECT_EQ(obj->ClassName(), QString::fromLatin1(name));
    EXPECT_TRUE(obj->ClassInfo().IsComponent());
  }
  // Unlike property names, class names are matched with case. A shortened name finds nothing
  // either.
  EXPECT_EQ(TfrxClassRegistry::Instance().Find("tfrxmemoview"), nullptr);
  EXPECT_EQ(TfrxClassRegistry::Instance().Find("TfrxMemo"), nullptr);
  EXPECT_EQ(TfrxClassRegistry::Instance().Find("TfrxOpaqueComponent"), nullptr);
}

// Every object a registered class makes is of the C++ class its stored class's ancestors were
// built for, so telling classes apart by class records answers as dynamic_cast does.
TEST(ClassRegistry, ObjectsAreOfTheirStoredClassesCppClasses) {
  // The second argument is a null pointer that only carries the type T into the lambda and is
  // never dereferenced. The two casts agree when both succeed or both give null, so a wrong yes
  // and a wrong no are both caught.
  const auto agrees = [](TfrxPersistent& obj, auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    return (ObjectAs<T>(obj) != nullptr) == (dynamic_cast<T*>(&obj) != nullptr);
  };
  int created = 0;
  for (const TfrxClassInfo* info : TfrxClassRegistry::Instance().Classes()) {
    // Classes that cannot make objects are passed over, as there would be nothing to cast.
    if (!info->CanCreate()) continue;
    std::unique_ptr<TfrxPersistent> obj = info->Create();
    ASSERT_NE(obj, nullptr) << info->ClassName().toStdString();
    ++created;
    const std::string name = info->ClassName().toStdString();
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxComponent*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxPage*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxBand*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxDataBand*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxView*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxCustomMemoView*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxPictureView*>(nullptr))) << name;
    EXPECT_TRUE(agrees(*obj, static_cast<TfrxCustomLineView*>(nullptr))) << name;
  }
  // Keeps the test from passing with nothing checked, as it would if the registry were empty or
  // CanCreate always said no.
  EXPECT_GT(created, 50);
}

// Base names for unique names: class name without "Tfrx" and "View" ("Control" for controls).
TEST(ClassRegistry, BaseNames) {
  // TfrxMemoView loses Tfrx and View and leaves Memo. TfrxReportPage is a case of its own: it
  // gives Page and not ReportPage, while TfrxDataPage keeps DataPage.
  const struct {
    const char* className;
    const char* base;
  } cases[] = {{"TfrxMemoView", "Memo"},         {"TfrxMasterData", "MasterData"},
               {"TfrxReportPage", "Page"},       {"TfrxDataPage", "DataPage"},
               {"TfrxSysMemoView", "SysMemo"},   {"TfrxButtonControl", "Button"},
               {"TfrxGradientView", "Gradient"}, {"TfrxUserDataSet", "UserDataSet"}};
  for (const auto& c : cases)
    EXPECT_EQ(Class(c.className).BaseName(), QString::fromLatin1(c.base)) << c.className;
}

// Classes kept in slots start with their declared values and store what is set.
TEST(ClassRegistry, SlotPropertiesHoldValues) {
  auto button = Class("TfrxButtonControl").Create();
  const TfrxPropInfo* tabStop = button->ClassInfo().FindProp("TabStop");
  const TfrxPropInfo* caption = button->ClassInfo().FindProp("Caption");
  ASSERT_TRUE(tabStop && caption);
  // Read before anything is set, so the 1 (true) is the declared starting value. The property
  // record holds no value of its own, which is why the object is passed to each call.
  EXPECT_EQ(tabStop->GetOrd(*button), 1);
  caption->SetStr(*button, QStringLiteral("OK"));
  EXPECT_EQ(caption->GetStr(*button), QStringLiteral("OK"));
  // The base class's fields still work for a slot class (Left from TfrxComponent).
  button->ClassInfo().FindProp("Left")->SetFloat(*button, 12.5);
  // Written through the property record and read through the C++ accessor, so both must reach the
  // same field. The cast relies on the button being a TfrxComponent.
  EXPECT_EQ(static_cast<TfrxComponent&>(*button).Left(), 12.5);
}

}  // namespace
}  // namespace zarvel
