#include "fr3/classes/report_component.h"

#include "fr3/model/class_builder.h"

// Class tables read as the file lists them: one builder call per line, kept as written.
// clang-format off
namespace zarvel {

const TfrxClassInfo& TfrxReportComponent::StaticClass() {
  using T = TfrxReportComponent;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxReportComponent", TfrxComponent::StaticClass())
      .Prop<&T::Description, &T::SetDescription>("Description")
      .Prop<&T::FRestrictions>("Restrictions").Default(0).Hidden()
      .Prop<&T::FGroupIndex>("GroupIndex").Default(0).Hidden()
      .Prop<&T::Hint, &T::SetHint>("Hint").Hidden()
      .Prop<&T::FShowHint>("ShowHint").Hidden()
      .Prop<&T::OnAfterPrint, &T::SetOnAfterPrint>("OnAfterPrint").Hidden()
      .Prop<&T::OnBeforePrint, &T::SetOnBeforePrint>("OnBeforePrint").Hidden()
      .Build();
  return info;
}

// clang-format on
}  // namespace zarvel
