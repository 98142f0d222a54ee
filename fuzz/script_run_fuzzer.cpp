// Arbitrary text run as a script in each of the four languages (the first byte picks the
// language), with a step budget and small memory limits: compiling and running must end, raise
// only script errors, and never crash. A report with a few objects is bound so property access is
// reached too.

#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"
#include "kit/script/runtime/runtime.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

zarvel::TfrxReport& Report() {
  static zarvel::TfrxReport* report = [] {
    auto* r = new zarvel::TfrxReport;
    auto* page = r->Add(std::make_unique<zarvel::TfrxReportPage>());
    page->SetName(QStringLiteral("Page1"));
    auto band = zarvel::TfrxClassRegistry::Instance().Find("TfrxMasterData")->Create();
    auto* b = page->Add(std::unique_ptr<zarvel::TfrxComponent>(
        static_cast<zarvel::TfrxComponent*>(band.release())));
    b->SetName(QStringLiteral("MasterData1"));
    auto* memo = b->Add(std::make_unique<zarvel::TfrxMemoView>());
    memo->SetName(QStringLiteral("Memo1"));
    return r;
  }();
  return *report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace zarvel::script;
  const ScriptLanguage languages[] = {ScriptLanguage::Pascal, ScriptLanguage::Cpp,
                                      ScriptLanguage::Basic, ScriptLanguage::JScript};
  const ScriptLanguage language = languages[data[0] % 4];
  const bool asExpression = (data[0] & 4) != 0;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  Runtime runtime(language);
  RuntimeOptions options;
  options.stepLimit = 20000;
  options.maxTextLength = 1 << 16;
  options.maxArrayLength = 1 << 12;
  options.maxCallDepth = 200;
  runtime.SetOptions(options);
  runtime.BindReport(&Report());
  try {
    if (asExpression) {
      runtime.Evaluate(text);
    } else {
      runtime.Load(text);
      runtime.RunMain();
    }
  } catch (const ScriptError&) {}
  return 0;
}
