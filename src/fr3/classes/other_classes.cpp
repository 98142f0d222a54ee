// The stored classes whose behaviour belongs to the report engine and its add-ons: storage only.
//
// Each class is one declarative entry: its name, its parent's class info, then its own published
// properties in file order. Properties the C++ base classes already hold (Frame, Font, Color of
// views, DataSet, TagStr, ...) are published by name with Publish; the others are declared with
// Slot<T>, which keeps the value in the object without a C++ field. Kinds: captions and other
// texts QString, flags bool, colours TColor, whole numbers std::int32_t, sizes and dates double,
// script event names QString, lists TfrxStrings, pictures TfrxPicture, references
// TfrxRef<Class>, enumerations with known identifiers their ZARVEL_FRX_ENUM type, and
// enumerations whose identifiers this program does not know QString (which keeps any identifier
// verbatim). Every ordinal slot declares a Default: a file that leaves the attribute out then
// reads and writes back exactly as it was.
#include "fr3/classes/data_sets.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_builder.h"
#include "fr3/model/class_registry.h"

// Class tables read as the file lists them: one builder call per line, kept as written.
// clang-format off
namespace zarvel {

namespace {

// A collection whose items travel in property data only: no attributes of its own.
class TfrxCollectionObject : public TfrxPersistent {
public:
  // The info is built on the first call and shared afterwards, since a function-local static is
  // initialised exactly once. Later calls hand back the same object, so its address can serve as
  // the class's identity for as long as the program runs.
  static const TfrxClassInfo& StaticClass() {
    // A null parent means that no inherited properties are added. The entry declares no slot of
    // its own either, so a Params collection has nothing to write as attributes.
    static const TfrxClassInfo info = TfrxClassBuilder<TfrxCollectionObject>("TCollection", nullptr).Build();
    return info;
  }
  // The default argument lets a slot create the object without naming a class info, while a caller
  // can still pass a more specific one.
  explicit TfrxCollectionObject(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}
};

// A sub-object whose properties this program does not model: keeps every attribute it is given.
class TfrxOpenProperties : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass() {
    // The flag is what makes this class usable for BarProperties. The entry declares no slots, so
    // without the flag there would be no place for the attributes a bar code type brings with it.
    static const TfrxClassInfo info =
        TfrxClassBuilder<TfrxOpenProperties>("TPersistent", nullptr).Flags(frxKeepsUnknownAttributes).Build();
    return info;
  }
  explicit TfrxOpenProperties(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}
};

using Events = std::initializer_list<const char*>;
// These lists sit at namespace scope, so their backing arrays live as long as the program. Passing
// Events by value therefore copies only a small handle, and the names stay valid while a builder
// reads them.
constexpr Events kMouseEvents = {"OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"};
// The mouse set plus OnEnter and OnExit, for containers that can receive focus but declare no key
// events. The order inside each list is the order in which the slots are declared, so inserting a
// name in the middle moves those after it.
constexpr Events kFocusMouseEvents = {"OnClick",    "OnDblClick",  "OnEnter",     "OnExit",
                                      "OnMouseDown", "OnMouseMove", "OnMouseUp"};
// The focus and mouse set with the three key events added, placed between OnExit and OnMouseDown.
constexpr Events kKeyEvents = {"OnClick",   "OnDblClick", "OnEnter",     "OnExit",      "OnKeyDown",
                               "OnKeyPress", "OnKeyUp",    "OnMouseDown", "OnMouseMove", "OnMouseUp"};
// Same as kKeyEvents but without OnDblClick, which the two push button classes do not declare.
constexpr Events kButtonEvents = {"OnClick",   "OnEnter",     "OnExit",      "OnKeyDown", "OnKeyPress",
                                  "OnKeyUp",   "OnMouseDown", "OnMouseMove", "OnMouseUp"};
// Starts with OnChange and stops after the key events: controls using this list declare no
// OnMouseDown, OnMouseMove or OnMouseUp.
constexpr Events kChangeEvents = {"OnChange", "OnClick",   "OnDblClick", "OnEnter",
                                  "OnExit",   "OnKeyDown", "OnKeyPress", "OnKeyUp"};
// kKeyEvents with OnChange in front, which is also kChangeEvents with the three mouse button and
// movement events at the end.
constexpr Events kEditEvents = {"OnChange", "OnClick",   "OnDblClick", "OnEnter",     "OnExit",      "OnKeyDown",
                                "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"};
constexpr Events kCrossEvents = {"OnCalcHeight", "OnCalcWidth", "OnPrintCell", "OnPrintColumnHeader",
                                 "OnPrintRowHeader"};

// Script event names, each a text slot, in the given order.
template <class T>
TfrxClassBuilder<T>& WithEvents(TfrxClassBuilder<T>& b, Events events) {
  // The builder's type depends on T, so the word template is needed for the compiler to read
  // Slot<QString> as a template call rather than a comparison. Each name is added after whatever
  // slots the builder already has, which puts events last in the property order.
  for (const char* e : events) b.template Slot<QString>(e);
  // Returning the same builder, not a copy, lets the caller go straight on to Build().
  return b;
}

// A system colour rather than an RGB value: as a signed 32-bit number it is -16777216 + 5, or
// FF000005 in hexadecimal. The high byte marks it as an index into the system colours, so it must
// not be split into red, green and blue.
constexpr TColor clWindow = -16777211;

// Parents are registered before their children throughout this function, because each child's
// builder takes the reference that Add returned for its parent. Those references are used across
// many later Add calls, so the registry must keep its entries at fixed addresses.
void RegisterDataAccess(TfrxClassRegistry& registry) {
  // Adds no property of its own and serves as the common parent of the two database classes below.
  // All three share the C++ class TfrxDialogComponent, so only the class info tells them apart,
  // not a dynamic_cast.
  const TfrxClassInfo& customDatabase = registry.Add(
      TfrxClassBuilder<TfrxDialogComponent>("TfrxCustomDatabase", TfrxDialogComponent::StaticClass()).Build());
  registry.Add(TfrxClassBuilder<TfrxDialogComponent>("TfrxADODatabase", customDatabase)
                   .Slot<QString>("DatabaseName")
                   .Slot<bool>("LoginPrompt").Default(true)
                   .Slot<bool>("Connected").Default(false)
                   .Build());
  // Params is a string list here, while the Params of queries and stored procedures further down
  // is a collection object. The two are stored differently and cannot be swapped, even though the
  // attribute name is the same.
  registry.Add(TfrxClassBuilder<TfrxDialogComponent>("TfrxFDDatabase", customDatabase)
                   .Slot<QString>("ConnectionDefName")
                   .Slot<QString>("DriverName")
                   .Slot<QString>("DatabaseName")
                   .Slot<TfrxStrings>("Params")
                   .Slot<bool>("LoginPrompt").Default(true)
                   .Slot<bool>("Connected").Default(false)
                   .Build());

  // Filter, Filtered and Master are declared once here and reach queries, tables and stored
  // procedures through the parent chain. For example, TfrxFDQuery gets them by way of
  // TfrxCustomQuery, so a slot added here appears in all of those classes.
  const TfrxClassInfo& customDataset =
      registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxCustomDataset", TfrxDBDataset::StaticClass())
                       .Slot<QString>("Filter")
                       .Slot<bool>("Filtered").Default(false)
                       .Slot<TfrxRef<TfrxDataSet>>("Master")
                       .Build());
  // SQL is a list of lines, not one text, so line breaks are part of the list's structure. Params
  // must stay a TfrxCollectionObject because its items come from property data and not from
  // attributes.
  const TfrxClassInfo& customQuery =
      registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxCustomQuery", customDataset)
                       .Slot<bool>("IgnoreDupParams").Default(false)
                       .Slot<TfrxCollectionObject>("Params")
                       .Slot<TfrxStrings>("SQL")
                       .Slot<QString>("SQLSchema")
                       .Build());
  // MasterFields belongs to the table branch only at this level. A query class that needs it has
  // to declare its own, as TfrxFDQuery does.
  const TfrxClassInfo& customTable =
      registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxCustomTable", customDataset)
                       .Slot<QString>("MasterFields")
                       .Slot<QString>("TableName")
                       .Slot<QString>("IndexName")
                       .Slot<QString>("IndexFieldNames")
                       .Build());
  // Params is repeated here rather than moved up to TfrxCustomDataset, since the table branch has
  // no such property.
  const TfrxClassInfo& customStoredProc =
      registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxCustomStoredProc", customDataset)
                       .Slot<TfrxCollectionObject>("Params")
                       .Slot<QString>("StoredProcName")
                       .Build());

  // The timeout's default of 30 decides what is left out of a file: a query with 30 writes no
  // CommandTimeout, one with 60 does. Changing the default would alter how files without the
  // attribute are understood.
  registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxADOQuery", customQuery)
                   .Slot<std::int32_t>("CommandTimeout").Default(30)
                   .Slot<TfrxRef<TfrxDialogComponent>>("Database")
                   .Slot<QString>("LockType")
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxADOTable", customTable)
                   .Slot<TfrxRef<TfrxDialogComponent>>("Database")
                   .Build());
  // Database is typed as TfrxDialogComponent because that is the C++ class of every database entry
  // above. The type alone therefore does not stop an ADO database from being named here.
  registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxFDQuery", customQuery)
                   .Slot<TfrxRef<TfrxDialogComponent>>("Database")
                   .Slot<bool>("UniDirectional").Default(false)
                   .Slot<QString>("MasterFields")
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxFDStoredProc", customStoredProc)
                   .Slot<TfrxRef<TfrxDialogComponent>>("Database")
                   .Slot<QString>("CatalogName")
                   .Slot<QString>("SchemaName")
                   .Slot<QString>("PackageName")
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxFDTable", customTable)
                   .Slot<TfrxRef<TfrxDialogComponent>>("Database")
                   .Slot<QString>("CatalogName")
                   .Slot<QString>("SchemaName")
                   .Build());
}

// The C++ class given to each builder has to agree with the parent info beside it, because Publish
// looks up properties which that C++ class already holds. A class that stretches needs both
// TfrxStretcheable and its info.
void RegisterViews(TfrxClassRegistry& registry) {
  const TfrxClassInfo& view = TfrxView::StaticClass();
  const TfrxClassInfo& stretcheable = TfrxStretcheable::StaticClass();

  // Publish and Slot calls alternate because the order of calls is the property order. Gathering
  // the published names into one call would move Expression, HAlign and the rest. WideBarRatio and
  // Zoom are doubles and so take a starting value with Initial; they have no StoredUnless, unlike
  // the gaps of TfrxRichView.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxBarCodeView", view)
                   .Slot<QString>("BarType")
                   .Publish("BrushStyle")
                   .Slot<bool>("CalcCheckSum").Default(false)
                   .Publish({"Color", "Cursor", "DataField", "DataSet", "DataSetName"})
                   .Slot<QString>("Expression")
                   .Publish("Frame")
                   .Slot<TfrxHAlign>("HAlign").Default(TfrxHAlign::haLeft)
                   .Slot<std::int32_t>("Rotation").Default(0)
                   .Slot<bool>("ShowText").Default(true)
                   .Publish("TagStr")
                   .Slot<QString>("Text")
                   .Publish("URL")
                   .Slot<double>("WideBarRatio").Initial(2.0)
                   .Slot<double>("Zoom").Initial(1.0)
                   .Publish("Font")
                   .Build());
  // BarProperties goes through TfrxOpenProperties because its attributes are not modelled.
  // Everything else is a known slot, so a new property of the view itself belongs here and not in
  // that sub-object.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxBarcode2DView", view)
                   .Slot<QString>("Expression")
                   .Slot<QString>("BarType")
                   .Slot<TfrxOpenProperties>("BarProperties")
                   .Publish({"BrushStyle", "Color", "Cursor", "DataField", "DataSet", "DataSetName", "Frame"})
                   .Slot<TfrxHAlign>("HAlign").Default(TfrxHAlign::haLeft)
                   .Slot<std::int32_t>("Rotation").Default(0)
                   .Slot<bool>("ShowText").Default(true)
                   .Publish("TagStr")
                   .Slot<QString>("Text")
                   .Publish("URL")
                   .Slot<double>("Zoom").Initial(1.0)
                   .Publish("Font")
                   .Slot<bool>("FontScaled").Default(true)
                   .Slot<QString>("ErrorText")
                   .Slot<std::int32_t>("QuietZone").Default(0)
                   .Build());
  // Checked defaults to true for this view but to false for TfrxCheckBoxControl below. The same
  // missing attribute thus means a ticked box in one class and an empty one in the other, so the
  // two entries must not be merged.
  registry.Add(TfrxClassBuilder<TfrxStretcheable>("TfrxCheckBoxView", stretcheable)
                   .Publish("BrushStyle")
                   .Slot<TColor>("CheckColor").Default(clBlack)
                   .Slot<bool>("Checked").Default(true)
                   .Slot<QString>("CheckStyle")
                   .Publish({"Color", "Cursor", "DataField", "DataSet", "DataSetName"})
                   .Slot<QString>("Expression")
                   .Publish({"Frame", "TagStr"})
                   .Slot<QString>("UncheckStyle")
                   .Publish("URL")
                   .Build());
  // Unlike the views around it, this one publishes no DataField, DataSet or DataSetName.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxChartView", view)
                   .Slot<bool>("IgnoreNulls").Default(false)
                   .Publish({"BrushStyle", "Color", "Cursor", "Frame", "TagStr", "URL"})
                   .Build());

  // This builder is a named variable because WithEvents takes a non-const reference, which cannot
  // bind to a temporary such as the ones used in the chained entries.
  TfrxClassBuilder<TfrxView> cross("TfrxCustomCrossView", view);
  // Whole numbers and flags carry defaults, while the doubles AddHeight, AddWidth and NextCrossGap
  // have none. With GapX at 3 the attribute is left out; at 5 it is written. Several flags default
  // to true, so leaving out ShowTitle means the title is shown, not hidden.
  cross.Slot<double>("AddHeight")
      .Slot<double>("AddWidth")
      .Slot<bool>("AllowDuplicates").Default(true)
      .Slot<bool>("AutoSize").Default(true)
      .Slot<bool>("Border").Default(true)
      .Slot<std::int32_t>("CellLevels").Default(1)
      .Slot<std::int32_t>("ColumnLevels").Default(1)
      .Slot<std::int32_t>("DefHeight").Default(0)
      .Slot<bool>("DownThenAcross").Default(false)
      .Slot<std::int32_t>("GapX").Default(3)
      .Slot<std::int32_t>("GapY").Default(3)
      .Slot<bool>("JoinEqualCells").Default(false)
      .Slot<bool>("KeepTogether").Default(false)
      .Slot<bool>("KeepRowsTogether").Default(false)
      .Slot<std::int32_t>("MaxWidth").Default(200)
      .Slot<std::int32_t>("MinWidth").Default(0)
      .Slot<TfrxRef<TfrxView>>("NextCross")
      .Slot<double>("NextCrossGap")
      .Slot<bool>("PlainCells").Default(false)
      .Slot<bool>("RepeatHeaders").Default(true)
      .Slot<std::int32_t>("RowLevels").Default(1)
      .Slot<bool>("ShowColumnHeader").Default(true)
      .Slot<bool>("ShowColumnTotal").Default(true)
      .Slot<bool>("ShowCorner").Default(true)
      .Slot<bool>("ShowRowHeader").Default(true)
      .Slot<bool>("ShowRowTotal").Default(true)
      .Slot<bool>("ShowTitle").Default(true)
      .Slot<bool>("SuppressNullRecords").Default(true);
  // The events are added after the slots above and just before Build(), so they come last. The
  // returned info is the parent of both cross views that follow, which is why it is registered
  // first.
  const TfrxClassInfo& customCross = registry.Add(WithEvents(cross, kCrossEvents).Build());
  // Has no properties beyond the inherited ones, but still needs its own entry so that the class
  // name can be found when a file is read.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxCrossView", customCross).Build());
  // Adds the lists that name its data fields. DataSet and DataSetName are published here and not
  // in the parent, so TfrxCrossView does not get them from this branch.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxDBCrossView", customCross)
                   .Slot<TfrxStrings>("CellFields")
                   .Slot<TfrxStrings>("ColumnFields")
                   .Publish({"DataSet", "DataSetName"})
                   .Slot<TfrxStrings>("RowFields")
                   .Build());

  registry.Add(TfrxClassBuilder<TfrxView>("TfrxDMPCommand", view).Slot<QString>("Command").Build());
  // FontStyle is held as a plain number with a default of 0, here and in the other two DMP classes
  // that have it. It is a slot of its own and is not tied to the view's Font.
  registry.Add(TfrxClassBuilder<TfrxCustomLineView>("TfrxDMPLineView", TfrxCustomLineView::StaticClass())
                   .Slot<std::int32_t>("FontStyle").Default(0)
                   .Publish("ParentFont")
                   .Build());
  // The parent is TfrxCustomMemoView, so the shared memo properties are picked by name from what
  // that class holds. FontStyle and TruncOutboundText are new and therefore slots, placed where
  // the property order needs them.
  registry.Add(TfrxClassBuilder<TfrxCustomMemoView>("TfrxDMPMemoView", TfrxCustomMemoView::StaticClass())
                   .Publish({"AutoWidth", "AllowExpressions", "DataField", "DataSet", "DataSetName", "DisplayFormat",
                             "ExpressionDelimiters", "FlowTo"})
                   .Slot<std::int32_t>("FontStyle").Default(0)
                   .Publish({"Frame", "HAlign", "HideZeros", "ParentFont", "RTLReading", "SuppressRepeated",
                             "WordWrap"})
                   .Slot<bool>("TruncOutboundText").Default(true)
                   .Publish("VAlign")
                   .Build());
  // Inherits paper, margins and the other page properties from TfrxReportPage and uses the same
  // base name, "Page", as that class.
  registry.Add(TfrxClassBuilder<TfrxReportPage>("TfrxDMPPage", TfrxReportPage::StaticClass())
                   .BaseName("Page")
                   .Slot<std::int32_t>("FontStyle").Default(0)
                   .Build());

  // Both colours have a default, so a plain white to black gradient writes neither. Only the
  // colour that differs appears in the file.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxGradientView", view)
                   .Slot<TColor>("BeginColor").Default(clWhite)
                   .Slot<TColor>("EndColor").Default(clBlack)
                   .Slot<QString>("Style")
                   .Publish({"Frame", "Color"})
                   .Build());
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxOLEView", view)
                   .Publish({"BrushStyle", "Color", "Cursor", "DataField", "DataSet", "DataSetName", "Frame"})
                   .Slot<QString>("SizeMode")
                   .Slot<bool>("Stretched").Default(false)
                   .Publish({"TagStr", "URL"})
                   .Build());
  // Texts and doubles use Initial with StoredUnless in place of Default. The two values must stay
  // equal: a GapX of 2.0 is not written, and the next read has to start from 2.0 to get it back.
  // If only Initial became 3.0, an omitted 2.0 would return as 3.0.
  registry.Add(TfrxClassBuilder<TfrxStretcheable>("TfrxRichView", stretcheable)
                   .Slot<bool>("AllowExpressions").Default(true)
                   .Publish({"BrushStyle", "Color", "Cursor", "DataField", "DataSet", "DataSetName"})
                   .Slot<QString>("ExpressionDelimiters").Initial(QStringLiteral("[,]")).StoredUnless(QStringLiteral("[,]"))
                   .Slot<TfrxRef<TfrxView>>("FlowTo")
                   .Publish("Frame")
                   .Slot<double>("GapX").Initial(2.0).StoredUnless(2.0)
                   .Slot<double>("GapY").Initial(1.0).StoredUnless(1.0)
                   .Publish({"TagStr", "URL"})
                   .Slot<bool>("Wysiwyg").Default(true)
                   .Build());
}

// Each control gets its own block so that every builder can be called b. Within a block all slots
// must be declared before add is called, because add builds and registers the class at once.
void RegisterDialogControls(TfrxClassRegistry& registry) {
  const TfrxClassInfo& control = TfrxDialogControl::StaticClass();
  using B = TfrxClassBuilder<TfrxDialogControl>;
  // Takes the builder by reference, appends the events and registers the result. It holds the
  // registry by reference, so it is usable only while this function runs. The callers below ignore
  // the returned info because none of these classes is used as a parent.
  const auto add = [&registry](B& b, Events events) -> const TfrxClassInfo& {
    return registry.Add(WithEvents(b, events).Build());
  };

  {
    B b("TfrxDBLookupComboBox", control);
    // DataSet and DataSetName are slots here, whereas the views publish them by name. They are
    // independent values in this entry: one holds a reference, the other plain text.
    b.Slot<bool>("AutoOpenDataSet").Default(false)
        .Slot<TfrxRef<TfrxDataSet>>("DataSet")
        .Slot<QString>("DataSetName")
        .Slot<QString>("ListField")
        .Slot<QString>("KeyField")
        .Slot<std::int32_t>("DropDownWidth").Default(0)
        .Slot<std::int32_t>("DropDownRows").Default(7);
    add(b, kKeyEvents);
  }
  // No script events, so it skips add and can be built from a temporary in a single expression.
  registry.Add(B("TfrxBevelControl", control).Slot<QString>("Shape").Slot<QString>("Style").Build());
  {
    B b("TfrxBitBtnControl", control);
    // Margin defaults to -1, not 0, so a margin of 0 is a real setting and is written to the file.
    // TfrxSpeedButtonControl follows the same rule.
    b.Slot<TfrxPicture>("Glyph")
        .Slot<QString>("Kind")
        .Slot<QString>("Caption")
        .Slot<QString>("Layout")
        .Slot<std::int32_t>("Margin").Default(-1)
        .Slot<std::int32_t>("ModalResult").Default(0)
        .Slot<std::int32_t>("NumGlyphs").Default(1)
        .Slot<std::int32_t>("Spacing").Default(4)
        .Slot<bool>("WordWrap").Default(false)
        .Slot<bool>("TabStop").Default(true);
    add(b, kButtonEvents);
  }
  {
    B b("TfrxButtonControl", control);
    // The quoted "Default" is the name of a property of the button, while the call after it sets
    // that property's default value to false.
    b.Slot<bool>("Cancel").Default(false)
        .Slot<QString>("Caption")
        .Slot<bool>("Default").Default(false)
        .Slot<std::int32_t>("ModalResult").Default(0)
        .Slot<bool>("WordWrap").Default(false)
        .Slot<bool>("TabStop").Default(true);
    add(b, kButtonEvents);
  }
  {
    B b("TfrxCheckBoxControl", control);
    // Checked and State are stored side by side, and setting one does not update the other. State
    // is text, so an identifier read from a file is kept as it stands.
    b.Slot<QString>("Alignment")
        .Slot<QString>("Caption")
        .Slot<bool>("Checked").Default(false)
        .Slot<bool>("AllowGrayed").Default(false)
        .Slot<QString>("State")
        .Slot<bool>("TabStop").Default(true)
        .Slot<bool>("WordWrap").Default(false)
        .Slot<TColor>("Color").Default(clBtnFace);
    add(b, kKeyEvents);
  }
  {
    B b("TfrxCheckListBoxControl", control);
    // Controls that hold a list or an input field default to clWindow, while captions and
    // containers default to clBtnFace. Using the wrong one would make an untouched control write a
    // Color attribute.
    b.Slot<bool>("AllowGrayed").Default(false)
        .Slot<TColor>("Color").Default(clWindow)
        .Slot<TfrxStrings>("Items")
        .Slot<bool>("Sorted").Default(false)
        .Slot<bool>("TabStop").Default(true);
    add(b, kKeyEvents);
  }
  {
    B b("TfrxComboBoxControl", control);
    // An ItemIndex of -1 means that no item is selected. The first item is 0, which differs from
    // the default and is therefore written.
    b.Slot<TColor>("Color").Default(clWindow)
        .Slot<TfrxStrings>("Items")
        .Slot<QString>("Style")
        .Slot<bool>("TabStop").Default(true)
        .Slot<QString>("Text")
        .Slot<std::int32_t>("ItemIndex").Default(-1);
    add(b, kChangeEvents);
  }
  // Shared parent of the edit, mask edit and memo controls, so it has to be registered before
  // them. It goes through registry.Add directly because it has no events and its info is needed
  // afterwards.
  const TfrxClassInfo& customEdit = registry.Add(B("TfrxCustomEditControl", control).Build());
  {
    B b("TfrxDateEditControl", control);
    // Date and Time are two separate doubles without a default, not one combined value. The parent
    // is the plain dialog control and not customEdit.
    b.Slot<TColor>("Color").Default(clWindow)
        .Slot<double>("Date")
        .Slot<QString>("DateFormat")
        .Slot<QString>("Kind")
        .Slot<bool>("TabStop").Default(true)
        .Slot<double>("Time")
        .Slot<bool>("WeekNumbers").Default(false);
    add(b, kChangeEvents);
  }
  {
    B b("TfrxEditControl", customEdit);
    // PasswordChar is a single UTF-16 unit whose default of 0 means that no masking character is
    // set.
    b.Slot<TColor>("Color").Default(clWindow)
        .Slot<std::int32_t>("MaxLength").Default(0)
        .Slot<char16_t>("PasswordChar").Default(0)
        .Slot<bool>("ReadOnly").Default(false)
        .Slot<bool>("TabStop").Default(true)
        .Slot<QString>("Text");
    add(b, kEditEvents);
  }
  {
    B b("TfrxGroupBoxControl", control);
    b.Slot<QString>("Caption").Slot<TColor>("Color").Default(clBtnFace);
    add(b, kFocusMouseEvents);
  }
  {
    B b("TfrxImageControl", control);
    // AutoSize defaults to false here but to true for TfrxLabelControl, so the default has to be
    // checked control by control.
    b.Slot<bool>("AutoSize").Default(false)
        .Slot<bool>("Center").Default(false)
        .Slot<TfrxPicture>("Picture")
        .Slot<bool>("Stretch").Default(false);
    add(b, kMouseEvents);
  }
  {
    B b("TfrxLabelControl", control);
    b.Slot<QString>("Alignment")
        .Slot<bool>("AutoSize").Default(true)
        .Slot<QString>("Caption")
        .Slot<TColor>("Color").Default(clBtnFace)
        .Slot<bool>("WordWrap").Default(false);
    add(b, kMouseEvents);
  }
  {
    B b("TfrxListBoxControl", control);
    b.Slot<TColor>("Color").Default(clWindow).Slot<TfrxStrings>("Items").Slot<bool>("TabStop").Default(true);
    add(b, kKeyEvents);
  }
  {
    B b("TfrxMaskEditControl", customEdit);
    // Declares Text, MaxLength and ReadOnly again because customEdit has no properties to pass on.
    // It has no PasswordChar.
    b.Slot<TColor>("Color").Default(clWindow)
        .Slot<QString>("EditMask")
        .Slot<std::int32_t>("MaxLength").Default(0)
        .Slot<bool>("ReadOnly").Default(false)
        .Slot<bool>("TabStop").Default(true)
        .Slot<QString>("Text");
    add(b, kEditEvents);
  }
  {
    B b("TfrxMemoControl", customEdit);
    // The content is the string list Lines, in place of the single Text of the other edit
    // controls. WordWrap defaults to true here, while the buttons, check box, radio button and
    // label use false.
    b.Slot<TColor>("Color").Default(clWindow)
        .Slot<TfrxStrings>("Lines")
        .Slot<std::int32_t>("MaxLength").Default(0)
        .Slot<bool>("ReadOnly").Default(false)
        .Slot<QString>("ScrollBars")
        .Slot<bool>("TabStop").Default(true)
        .Slot<bool>("WordWrap").Default(true);
    add(b, kEditEvents);
  }
  {
    B b("TfrxPanelControl", control);
    b.Slot<QString>("Alignment")
        .Slot<QString>("BevelInner")
        .Slot<QString>("BevelOuter")
        .Slot<std::int32_t>("BevelWidth").Default(1)
        .Slot<QString>("Caption")
        .Slot<TColor>("Color").Default(clBtnFace);
    add(b, kFocusMouseEvents);
  }
  {
    B b("TfrxRadioButtonControl", control);
    // The check box's slots without AllowGrayed and State, since a radio button is either on or
    // off.
    b.Slot<QString>("Alignment")
        .Slot<QString>("Caption")
        .Slot<bool>("Checked").Default(false)
        .Slot<bool>("TabStop").Default(true)
        .Slot<bool>("WordWrap").Default(false)
        .Slot<TColor>("Color").Default(clBtnFace);
    add(b, kKeyEvents);
  }
  {
    B b("TfrxSpeedButtonControl", control);
    // Has no TabStop and uses only the mouse events, unlike the other two buttons, which take
    // focus and key events.
    b.Slot<bool>("AllowAllUp").Default(false)
        .Slot<QString>("Caption")
        .Slot<bool>("Down").Default(false)
        .Slot<bool>("Flat").Default(false)
        .Slot<TfrxPicture>("Glyph")
        .Slot<QString>("Layout")
        .Slot<std::int32_t>("Margin").Default(-1)
        .Slot<std::int32_t>("Spacing").Default(4);
    add(b, kMouseEvents);
  }
}

}  // namespace

// Entry point that fills the registry. Within each group the order matters, but no group uses a
// class info created by another, so every parent is either a C++ base class's StaticClass() or
// registered earlier in the same function.
void RegisterOtherClasses(TfrxClassRegistry& registry) {
  RegisterDataAccess(registry);
  RegisterViews(registry);
  RegisterDialogControls(registry);
}

// clang-format on
}  // namespace zarvel
