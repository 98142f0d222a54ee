/*
 * Builds a small prepared report without running a real engine. Two source pages, one portrait and
 * one landscape, are made once with their bands and objects; the constructor then plays the
 * engine's part and adds their bands to the prepared pages, output page by output page. The calls
 * follow a fixed order: set the engine, clear, initialize, begin the pass, register the source
 * pages, fill the pages, finish, detach the engine.
 */
#include "export_sample.h"

#include "fp3/engine.h"
#include "fp3/property_access.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/graphic_data.h"
#include "fr3/model/class_registry.h"

#include <QImage>

namespace zarvel::test {

namespace {

// Stands in for the report engine with fixed answers: not running, a single pass that is also the
// final one. Only the vertical position can change, through Y.
class SampleEngine : public TfrxCustomEngine {
public:
  bool Running() const override { return false; }
  bool DoublePass() const override { return false; }
  bool FinalPass() const override { return true; }
  double CurY() const override { return Y; }
  int TotalPages() const override { return 0; }
  double Y = 0;
};

// Creates an object by class name, which must be in the registry because the lookup result is used
// unchecked. The parent takes ownership, so the returned pointer must not be deleted by the
// caller.
TfrxComponent* Add(TfrxComponent& parent, const char* className, const QString& name) {
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  auto obj = std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(cls->Create().release()));
  TfrxComponent* added = parent.Add(std::move(obj));
  added->SetName(name);
  return added;
}

TfrxMemoView* AddMemo(TfrxComponent& band, const QString& name, const QString& text, double left,
                      double width) {
  auto* memo = static_cast<TfrxMemoView*>(Add(band, "TfrxMemoView", name));
  memo->SetBounds(left, 0, width, 20);
  memo->SetText(text);
  memo->Font().SetName(QStringLiteral("Arial"));
  memo->Font().SetHeight(-13);
  return memo;
}

// The page name prefixes the names of its bands and objects, which keeps them distinct between the
// two source pages.
TfrxReportPage* AddPage(TfrxReport& report, const QString& name, bool landscape) {
  auto* page = static_cast<TfrxReportPage*>(Add(report, "TfrxReportPage", name));
  if (landscape) {
    // The paper sides are swapped along with the orientation, since the bounds below are computed
    // from them.
    SetOrdProp(*page, "Orientation", 1);
    SetFloatProp(*page, "PaperWidth", 297);
    SetFloatProp(*page, "PaperHeight", 210);
  }
  // Paper sizes are in millimetres and bounds in pixels at 96 per inch: 96 / 25.4 is about
  // 3.77953, so 210 mm gives about 793.7 pixels.
  page->SetBounds(0, 0, page->PaperWidth() * 3.77953, page->PaperHeight() * 3.77953);
  auto* header = Add(*page, "TfrxPageHeader", name + "Header");
  header->SetBounds(0, 0, 700, 30);
  TfrxMemoView* title =
      AddMemo(*header, name + "Title", QStringLiteral("Отчёт о продажах"), 0, 400);
  title->Font().SetStyle(TFontStyles{TFontStyle::fsBold});
  auto* data = Add(*page, "TfrxMasterData", name + "Data");
  data->SetBounds(0, 50, 700, 30);
  TfrxMemoView* cyrillic = AddMemo(*data, name + "Text", QStringLiteral("Привет, мир"), 0, 200);
  cyrillic->SetColor(clRed);
  cyrillic->Frame().SetTyp(TfrxFrameTypes{TfrxFrameType::ftLeft, TfrxFrameType::ftRight,
                                          TfrxFrameType::ftTop, TfrxFrameType::ftBottom});
  SetStrProp(*AddMemo(*data, name + "Web", QStringLiteral("Сайт"), 210, 80), "URL",
             QStringLiteral("https://example.com/"));
  SetStrProp(*AddMemo(*data, name + "Jump", QStringLiteral("Вторая"), 300, 80), "URL",
             QStringLiteral("@2"));
  SetStrProp(*AddMemo(*data, name + "Anchor", QStringLiteral("Итоги"), 390, 80), "URL",
             QStringLiteral("#Total"));
  auto* picture = static_cast<TfrxPictureView*>(Add(*data, "TfrxPictureView", name + "Picture"));
  picture->SetBounds(500, 0, 40, 20);
  QImage blue(40, 20, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  SetPictureGraphic(picture->Picture(), TfrxGraphic::FromImage(blue));
  auto* footer = Add(*page, "TfrxPageFooter", name + "Footer");
  footer->SetBounds(0, 900, 700, 30);
  // Left empty here because the constructor writes the page number into it. It must stay the
  // footer's first object, as it is found there by index 0.
  AddMemo(*footer, name + "Number", QString(), 0, 200);
  return page;
}

}  // namespace

// Report is declared before Pages in the struct, so it exists when Pages is built on it and
// outlives it on destruction.
ExportSample::ExportSample(int pageCount)
    : Report(std::make_unique<TfrxReport>()), Pages(std::make_unique<TfrxPreviewPages>(*Report)) {
  Report->ReportOptions().Name = QStringLiteral("Продажи 2026");
  Report->ReportOptions().Author = QStringLiteral("Отдел продаж");
  TfrxReportPage* portrait = AddPage(*Report, QStringLiteral("Portrait"), false);
  TfrxReportPage* landscape = AddPage(*Report, QStringLiteral("Landscape"), true);
  SampleEngine engine;
  Pages->SetEngine(&engine);
  Pages->Clear();
  Pages->Initialize();
  Pages->BeginPass();
  Pages->AddSourcePage(portrait);
  Pages->AddSourcePage(landscape);
  for (int p = 0; p < pageCount; ++p) {
    // Only the second output page is landscape; for three pages the order is portrait, landscape,
    // portrait.
    TfrxReportPage* page = p == 1 ? landscape : portrait;
    Pages->AddPage(page);
    for (TfrxComponent* band : page->Objects()) {
      // The same footer memo serves several output pages, so its text is set just before its band
      // is added: p = 2 gives number 3.
      if (IsClass(*band, "TfrxPageFooter"))
        static_cast<TfrxMemoView*>(band->Objects()[0])
            ->SetText(QStringLiteral("Страница %1").arg(p + 1));
      Pages->AddObject(band);
    }
    // Going back to the root keeps each page's item at the top level instead of under the previous
    // one.
    Pages->Outline().LevelRoot();
    Pages->Outline().AddItem(QStringLiteral("Раздел %1").arg(p + 1), 50);
    if (p == pageCount - 1) {
      Pages->Outline().AddItem(QStringLiteral("Итоги"), 80);
      // The engine position is set to the 80 of the outline item before the anchor is added, and
      // the name matches the "#Total" link.
      engine.Y = 80;
      Pages->AddAnchor(QStringLiteral("Total"));
    }
  }
  Pages->Finish();
  // The engine is a local variable, so Pages must let go of it before the constructor returns.
  Pages->SetEngine(nullptr);
}

void WriteSampleFile(const QString& fileName, int pageCount) {
  ExportSample sample(pageCount);
  sample.Pages->SaveToFile(fileName);
}

}  // namespace zarvel::test
