// The stored classes whose behaviour belongs to the report engine and its add-ons: storage only.
//
// Each class is one declarative entry: its name, its parent's class info, then its own published
// properties in file order. Properties the C++ base classes already hold (Frame, Font, Color,
// DataSet, TagStr, ...) are published by name with Publish; the others are declared with Slot<T>,
// which keeps their value in the object without a C++ field. Kinds: captions and other texts
// QString, flags bool, colours and numbers without a fraction std::int32_t (TColor), sizes double,
// script event names QString, lists TfrxStrings, pictures TfrxPicture, references TfrxRef<Class>,
// enumerations whose identifiers are known ZARVEL_FRX_ENUM types (unknown ones as QString, which
// keeps any identifier verbatim). Give .Default(v) where a file leaves the value out when it is v.
#include "fr3/class_builder.h"
#include "fr3/class_registry.h"
#include "fr3/data_sets.h"
#include "fr3/views.h"

namespace zarvel {

namespace {

// The script event names most dialog controls publish after their own properties.
void PublishEvents(TfrxClassBuilder<TfrxDialogControl>& b, std::initializer_list<const char*> events) {
  for (const char* e : events) b.Slot<QString>(e);
}

}  // namespace

void RegisterOtherClasses(TfrxClassRegistry& registry) {
  // ---- Data access: databases, data sets bound to host database objects, queries and tables.
  const TfrxClassInfo& customDatabase =
      registry.Add(TfrxClassBuilder<TfrxDialogComponent>("TfrxCustomDatabase", TfrxDialogComponent::StaticClass())
                       .Build());
  registry.Add(TfrxClassBuilder<TfrxDialogComponent>("TfrxADODatabase", customDatabase)
                   .Slot<QString>("DatabaseName")
                   .Slot<bool>("LoginPrompt").Default(true)
                   .Slot<bool>("Connected").Default(false)
                   .Build());
  const TfrxClassInfo& customDataset =
      registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxCustomDataset", TfrxDBDataset::StaticClass())
                       .Slot<QString>("Filter")
                       .Slot<bool>("Filtered").Default(false)
                       .Slot<TfrxRef<TfrxDataSet>>("Master")
                       .Build());
  const TfrxClassInfo& customQuery =
      registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxCustomQuery", customDataset)
                       .Slot<bool>("IgnoreDupParams").Default(false)
                       .Slot<TfrxStrings>("Params")
                       .Slot<TfrxStrings>("SQL")
                       .Slot<QString>("SQLSchema")
                       .Build());
  registry.Add(TfrxClassBuilder<TfrxDBDataset>("TfrxADOQuery", customQuery)
                   .Slot<std::int32_t>("CommandTimeout").Default(30)
                   .Slot<TfrxRef<TfrxDialogComponent>>("Database")
                   .Slot<QString>("LockType")
                   .Build());

  // ---- Views.
  registry.Add(TfrxClassBuilder<TfrxView>("TfrxGradientView", TfrxView::StaticClass())
                   .Slot<TColor>("BeginColor").Default(clWhite)
                   .Slot<TColor>("EndColor").Default(clBlack)
                   .Slot<QString>("Style")
                   .Publish({"Frame", "Color"})
                   .Build());

  // ---- Dialog controls.
  {
    TfrxClassBuilder<TfrxDialogControl> b("TfrxButtonControl", TfrxDialogControl::StaticClass());
    b.Slot<bool>("Cancel").Default(false)
        .Slot<QString>("Caption")
        .Slot<bool>("Default").Default(false)
        .Slot<QString>("ModalResult")
        .Slot<bool>("WordWrap").Default(false)
        .Slot<bool>("TabStop").Default(true);
    PublishEvents(b, {"OnClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp"});
    registry.Add(b.Build());
  }
}

}  // namespace zarvel
