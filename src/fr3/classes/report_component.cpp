/*
 * Builds the class table that publishes the fields shared by placed components under their
 * property names, extending TfrxComponent's table.
 */
#include "fr3/classes/report_component.h"

#include "fr3/model/class_builder.h"

namespace zarvel {

const TfrxClassInfo& TfrxReportComponent::StaticClass() {
  using T = TfrxReportComponent;
  // The table is built once, on the first call; later calls return the same object, so references
  // to it stay usable.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxReportComponent", TfrxComponent::StaticClass())
      .Prop<&T::FDescription>("Description")
      .Prop<&T::FRestrictions>("Restrictions").Default(0).Hidden()
      .Prop<&T::FGroupIndex>("GroupIndex").Default(0).Hidden()
      .Prop<&T::FHint>("Hint").Hidden()
      .Prop<&T::FShowHint>("ShowHint").Hidden()
      .Prop<&T::FOnAfterPrint>("OnAfterPrint").Hidden()
      .Prop<&T::FOnBeforePrint>("OnBeforePrint").Hidden()
      .Build();
  return info;
}

}  // namespace zarvel
