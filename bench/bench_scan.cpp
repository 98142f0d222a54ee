// GetDSFields against the bare XML load of the same bytes, on a large template: 20,000 memos with
// bracketed references and expressions on 1,000 bands and a 2,000-line script, about 20 MB.
// Goal: GetDSFields takes at most 3 times the bare load (counter "times_xml_load", the ratio of the
// best thread CPU times, so other load on the machine does not distort it). BM_ExpressionScan
// gives the cost of one expression alone.
#include "capi/zarvel.h"
#include "scan/scan_actions.h"
#include "scan/script_scanner.h"
#include "xml/xml_document.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kMemos = 20000;
constexpr int kMemosPerBand = 20;
constexpr int kDataSets = 50;
constexpr int kScriptLines = 2000;
constexpr qsizetype kTargetBytes = 20 * 1024 * 1024;

// Data set and field names spread over 50 data sets of up to 40 fields, Latin and Cyrillic.
QString DataSetName(int i) {
  return i % 5 == 0 ? QStringLiteral("Заказы%1").arg(i % kDataSets)
                    : QStringLiteral("Orders%1").arg(i % kDataSets);
}
QString FieldName(int i) {
  return i % 3 == 0 ? QStringLiteral("Сумма%1").arg(i % 40) : QStringLiteral("Field%1").arg(i % 40);
}
QString Reference(int i) {
  return QStringLiteral("%1.&#34;%2&#34;").arg(DataSetName(i), FieldName(i));
}

// The memo's Text: every memo holds bracketed text; three in four hold an expression the script
// engine has to parse.
QString MemoText(int i) {
  switch (i % 4) {
    case 0: return QStringLiteral("[%1] [%2]").arg(Reference(i), Reference(i + 7));
    case 1: return QStringLiteral("Paid: [IIF(&lt;%1&gt; = 1, 'Yes', 'No')]").arg(Reference(i));
    case 2:
      return QStringLiteral("[FormatFloat('#,##0.00', &lt;%1&gt; * 1.2 + &lt;%2&gt;)]")
          .arg(Reference(i), Reference(i + 3));
    default:
      return QStringLiteral("Total for [%1]: [SUM(&lt;%2&gt;, MasterData1)] of [&lt;%3&gt; + 0]")
          .arg(Reference(i), Reference(i + 1), Reference(i + 2));
  }
}

QString Memo(int i, int padding) {
  return QStringLiteral(
             "<TfrxMemoView Name=\"Memo%1\" Left=\"%2\" Top=\"3.77953\" Width=\"120.94496\" "
             "Height=\"18.89765\" ShowHint=\"False\" DataSet=\"frxDBDataset1\" DataSetName=\"%3\" "
             "DisplayFormat.FormatStr=\"#,##0.00\" DisplayFormat.Kind=\"fkNumeric\" "
             "Font.Charset=\"204\" "
             "Font.Color=\"0\" Font.Height=\"-13\" Font.Name=\"Arial\" Font.Style=\"0\" "
             "Frame.Typ=\"15\" "
             "HAlign=\"haRight\" ParentFont=\"False\" VAlign=\"vaCenter\" Hint=\"%4\" "
             "Text=\"%5\"/>\n")
      .arg(i)
      .arg((i % kMemosPerBand) * 30.5)
      .arg(DataSetName(i), QString(padding, u'x'), MemoText(i));
}

QString Script() {
  QString script = QStringLiteral("var&#13;&#10;  Total: Extended;&#13;&#10;");
  for (int line = 0; line < kScriptLines - 4; line += 4)
    script += QStringLiteral(
                  "procedure Band%1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;"
                  "begin if &lt;%2&gt; &gt; 0 then Total := Total + &lt;%3&gt; * 2 "
                  "else Memo%1.Text := '&lt;Hidden.&#34;Literal&#34;&gt;'; end;&#13;&#10;"
                  "// a comment mentioning &lt;%2&gt;&#13;&#10;&#13;&#10;")
                  .arg(line / 4)
                  .arg(Reference(line), Reference(line + 11));
  return script + QStringLiteral("begin&#13;&#10;  Total := 0;&#13;&#10;end.");
}

QByteArray Generate(int padding) {
  QString text = QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport "
                     "Version=\"4.15.4\" "
                     "ScriptLanguage=\"PascalScript\" ScriptText.Text=\"%1\">\n<TfrxReportPage "
                     "Name=\"Page1\">\n")
                     .arg(Script());
  for (int band = 0; band < kMemos / kMemosPerBand; ++band) {
    text +=
        QStringLiteral(
            "<TfrxMasterData Name=\"MasterData%1\" Top=\"%2\" Height=\"22\" DataSetName=\"%3\">\n")
            .arg(band)
            .arg(band * 22)
            .arg(DataSetName(band));
    for (int memo = 0; memo < kMemosPerBand; ++memo)
      text += Memo(band * kMemosPerBand + memo, padding);
    text += QStringLiteral("</TfrxMasterData>\n");
  }
  return (text + QStringLiteral("</TfrxReportPage>\n</TfrxReport>\n")).toUtf8();
}

// Generated once, deterministically; the Hint padding brings it to about 20 MB.
const QByteArray& LargeTemplate() {
  static const QByteArray bytes = [] {
    const qsizetype unpadded = Generate(0).size();
    return Generate(static_cast<int>(std::max<qsizetype>(0, (kTargetBytes - unpadded) / kMemos)));
  }();
  return bytes;
}

// CPU time of this thread: the machine may be busy with other work, wall time would measure that.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void LoadXml(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  zarvel::TfrxXMLDocument document;
  document.LoadFromStream(buffer);
  benchmark::DoNotOptimize(document.Root());
}

void BM_BareXmlLoad(benchmark::State& state) {
  const QByteArray& bytes = LargeTemplate();
  for (auto _ : state) LoadXml(bytes);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BareXmlLoad)->Unit(benchmark::kMillisecond);

void BM_GetDSFields(benchmark::State& state) {
  const QByteArray& bytes = LargeTemplate();
  // The reference: the best of three bare loads of the same bytes.
  double loadSeconds = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double start = ThreadSeconds();
    LoadXml(bytes);
    loadSeconds = std::min(loadSeconds, ThreadSeconds() - start);
  }
  qsizetype resultLength = 0;
  double scanSeconds = 1e9;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    char16_t* result = nullptr;
    GetDSFields(bytes.constData(), static_cast<std::int32_t>(bytes.size()), &result);
    scanSeconds = std::min(scanSeconds, ThreadSeconds() - start);
    if (!result) {
      state.SkipWithError("GetDSFields failed");
      break;
    }
    resultLength = std::char_traits<char16_t>::length(result);
    ZarvelFree(result);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  state.counters["template_mb"] = bytes.size() / 1048576.0;
  state.counters["result_chars"] = static_cast<double>(resultLength);
  state.counters["times_xml_load"] = scanSeconds / loadSeconds;
}
BENCHMARK(BM_GetDSFields)->Unit(benchmark::kMillisecond);

// Ignores every use: what one expression costs the scanner itself.
class NoActions : public zarvel::ScanActions {
public:
  bool NoteFieldUse(QStringView, QStringView, QStringView) override { return false; }
  bool CheckExpressionReferences(const QString&) override { return false; }
  void AddNativeDataSetName(const QString&) override {}
};

// One bracketed expression of the large template's memos scanned on its own (PascalScript), the
// four kinds in turn: the cost that the 20,000 expressions of the template multiply.
void BM_ExpressionScan(benchmark::State& state) {
  const QString expressions[] = {
      QStringLiteral("IIF(<Orders7.\"Field7\"> = 1, 'Yes', 'No')"),
      QStringLiteral("FormatFloat('#,##0.00', <Заказы5.\"Сумма5\"> * 1.2 + <Orders8.\"Field8\">)"),
      QStringLiteral("SUM(<Orders9.\"Field9\">, MasterData1)"),
      QStringLiteral("<Orders10.\"Field10\"> + 0"),
  };
  const QString language = QStringLiteral("PascalScript");
  NoActions actions;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zarvel::CheckExpressionReferences(expressions[next], language, actions));
    next = (next + 1) % std::size(expressions);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionScan)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
