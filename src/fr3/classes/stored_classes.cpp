// The central stored classes, registered under their class names.
#include "fr3/classes/bands.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"

namespace zarvel {

// Bands and views are added by their own functions; a new class of another kind needs an entry in
// the list below.
void RegisterCentralClasses(TfrxClassRegistry& registry) {
  // Taking these addresses calls each StaticClass(), which builds the table if it does not exist
  // yet. The registry receives references to static objects, which outlive this call.
  for (const TfrxClassInfo* info :
       {&TfrxComponent::StaticClass(), &TfrxReportComponent::StaticClass(),
        &TfrxReport::StaticClass(), &TfrxPage::StaticClass(), &TfrxReportPage::StaticClass(),
        &TfrxDataPage::StaticClass(), &TfrxDialogPage::StaticClass(),
        &TfrxDialogComponent::StaticClass(), &TfrxDataSet::StaticClass(),
        &TfrxUserDataSet::StaticClass(), &TfrxCustomDBDataSet::StaticClass(),
        &TfrxDBDataset::StaticClass()})
    registry.Register(*info);
  RegisterBandClasses(registry);
  RegisterViewClasses(registry);
}

}  // namespace zarvel
