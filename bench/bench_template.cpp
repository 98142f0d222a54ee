// Template load and save against the bare XML load and save of the same bytes: a template of
// about 20 MB with 50,000 text objects (own fonts and frames) on bands and a few hundred
// variables. Goals: load at most 3 times the XML load, save at most 2 times the XML save.
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/io/report_file.h"
#include "fr3/classes/views.h"
#include "xml/xml_document.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>

namespace {

using namespace zarvel;

TfrxComponent* Create(const char* className, TfrxComponent* parent) {
  std::unique_ptr<TfrxPersistent> made = TfrxClassRegistry::Instance().Find(std::string_view(className))->Create();
  auto* component = static_cast<TfrxComponent*>(made.release());
  parent->Add(std::unique_ptr<TfrxComponent>(component));
  return component;
}

// The template's bytes, made once.
const QByteArray& TemplateBytes() {
  static const QByteArray bytes = [] {
    TfrxReport report;
    TfrxReportFile file(report);
    const QString text = QStringLiteral("[Orders.\"Customer\"] ") + QString(380, QLatin1Char('x'));
    int number = 0;
    Create("TfrxDataPage", &report)->SetName(QStringLiteral("Data"));
    for (int p = 0; p < 50; ++p) {
      TfrxComponent* page = Create("TfrxReportPage", &report);
      page->SetName(QStringLiteral("Page%1").arg(p + 1));
      for (int b = 0; b < 20; ++b) {
        TfrxComponent* band = Create("TfrxMasterData", page);
        band->SetName(QStringLiteral("MasterData%1").arg(p * 20 + b + 1));
        band->SetBounds(0, b * 40.5, 718.1, 40.5);
        for (int m = 0; m < 50; ++m) {
          auto* memo = static_cast<TfrxMemoView*>(Create("TfrxMemoView", band));
          memo->SetName(QStringLiteral("Memo%1").arg(++number));
          memo->SetBounds(m * 14.3, 0.5, 14.25, 18.9);
          memo->Font().SetName(QStringLiteral("Tahoma"));
          memo->SetText(text);
        }
      }
    }
    for (int c = 0; c < 10; ++c)
      for (int v = 0; v < 30; ++v)
        ReportVariables(report).AddVariable(QStringLiteral("Category%1").arg(c), QStringLiteral("Var%1_%2").arg(c).arg(v),
                                            QStringLiteral("'value %1'").arg(v));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    file.SaveToStream(buffer);
    return buffer.data();
  }();
  return bytes;
}

void XmlLoad(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLDocument document;
    document.LoadFromStream(buffer);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void TemplateLoad(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  for (auto _ : state) {
    TfrxReport report;
    TfrxReportFile file(report);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    file.LoadFromStream(buffer);
    if (!file.Errors().isEmpty()) state.SkipWithError("template did not load cleanly");
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void XmlSave(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  TfrxXMLDocument document;
  document.LoadFromStream(source);
  document.SetAutoIndent(true);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    document.SaveToStream(buffer);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void TemplateSave(benchmark::State& state) {
  const QByteArray& bytes = TemplateBytes();
  TfrxReport report;
  TfrxReportFile file(report);
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  file.LoadFromStream(source);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    file.SaveToStream(buffer);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(XmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
