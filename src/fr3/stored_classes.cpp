// The central stored classes, registered under their class names.
#include "fr3/bands.h"
#include "fr3/class_registry.h"
#include "fr3/data_sets.h"
#include "fr3/pages.h"
#include "fr3/report.h"
#include "fr3/views.h"

namespace zarvel {

// Registers the twelve classes listed here by their static class info, then hands over to the
// functions for bands and views, so a new class of those two kinds belongs there and not in this
// list.
void RegisterCentralClasses(TfrxClassRegistry& registry) {
  for (const TfrxClassInfo* info :
       {&TfrxComponent::StaticClass(), &TfrxReportComponent::StaticClass(), &TfrxReport::StaticClass(),
        &TfrxPage::StaticClass(), &TfrxReportPage::StaticClass(), &TfrxDataPage::StaticClass(),
        &TfrxDialogPage::StaticClass(), &TfrxDialogComponent::StaticClass(), &TfrxDataSet::StaticClass(),
        &TfrxUserDataSet::StaticClass(), &TfrxCustomDBDataSet::StaticClass(), &TfrxDBDataset::StaticClass()})
    registry.Register(*info);
  RegisterBandClasses(registry);
  RegisterViewClasses(registry);
}

}  // namespace zarvel
