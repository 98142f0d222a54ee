/*
 * Fills the report from the top down, each Add passing ownership to the parent, so the raw
 * pointers kept here last no longer than Report.
 */
#include "fr3_test_util.h"

#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"

namespace zarvel::test {

SmallReport::SmallReport() {
  Page = Report->Add(std::make_unique<TfrxReportPage>());
  Page->SetName(QStringLiteral("Page1"));
  auto band = TfrxClassRegistry::Instance().Find("TfrxMasterData")->Create();
  // The registry's Create returns a base-class pointer, so it is released and cast down to fit
  // Add.
  Band = Page->Add(std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(band.release())));
  Band->SetName(QStringLiteral("MasterData1"));
  Memo = Band->Add(std::make_unique<TfrxMemoView>());
  Memo->SetName(QStringLiteral("Memo1"));
  Memo->SetBounds(0, 0, 100, 20);
}

}  // namespace zarvel::test
