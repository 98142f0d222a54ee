// zarvel-cli eval: runs a script expression (after an optional script file, in the scope of an
// optional template) and prints its value as a text object shows it without a display format.

#include "cli/cli.h"
#include "cli/input_file.h"

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"
#include "kit/script/runtime/report_data_context.h"
#include "kit/script/runtime/runtime.h"
#include "scan/fake_data_sets.h"
#include "scan/template_scan.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zarvel::cli {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

// Sets the flag when the time is up, unless stopped first.
class Watchdog {
public:
  // The thread keeps a reference to the flag, so the flag must outlive this object.
  Watchdog(std::atomic<bool>& flag, std::chrono::milliseconds limit)
      : FThread([this, &flag, limit] {
          std::unique_lock lock(FMutex);
          // The predicate absorbs spurious wake-ups and also covers a stop that comes before the
          // wait begins. wait_for returns false only when the time ran out with FDone still unset.
          if (!FCondition.wait_for(lock, limit, [this] { return FDone; })) flag = true;
        }) {}
  // FDone changes under the mutex so that the waiting thread cannot miss it, and the lock is
  // released before the join, as the thread needs it to return from its wait. After the join
  // nothing touches the flag or the members any more.
  ~Watchdog() {
    {
      std::lock_guard lock(FMutex);
      FDone = true;
    }
    FCondition.notify_one();
    FThread.join();
  }

private:
  std::mutex FMutex;
  std::condition_variable FCondition;
  bool FDone = false;
  // Must stay the last member: members are initialised in this order, and the thread uses the
  // three above as soon as it starts.
  std::thread FThread;
};

// The fake data sets of a template give the placeholder value for every field, as in batch export.
void GivePlaceholderValues(TfrxReport& report) {
  TfrxReportDataSets& list = report.EnabledDataSets();
  // A data set of another class, or an entry without one, fails the cast and is skipped; a handler
  // that is already set is kept.
  for (int i = 0; i < list.Count(); ++i)
    if (auto* user = dynamic_cast<TfrxUserDataSet*>(list.Items(i).DataSet());
        user && !user->OnGetValue)
      user->OnGetValue = [](const QString&, QVariant& value) {
        value = QStringLiteral("00000000000000000000");
      };
}

}  // namespace

int RunEval(const Invocation& invocation, Streams& streams) {
  const QString expression = invocation.Operands.front();
  std::optional<int> timeoutSeconds;
  if (invocation.Options.contains(QStringLiteral("--timeout"))) {
    bool ok = false;
    // With a repeated option the last value counts. Text that is no whole number, such as "1.5",
    // clears ok.
    const int seconds = invocation.Options.value(QStringLiteral("--timeout")).toInt(&ok);
    if (!ok || seconds <= 0) {
      streams.Err << "zarvel-cli: eval: --timeout needs a positive number of seconds\n";
      return kExitUsage;
    }
    timeoutSeconds = seconds;
  }

  // the template first: its script language is the default
  FakeDataSetOwner fakeDataSets;
  // Locals are destroyed in reverse order, so the file object goes before the report it was built
  // on, and both go before the fake data sets.
  std::unique_ptr<TfrxReport> report;
  std::unique_ptr<TfrxReportFile> file;
  QString languageName = QStringLiteral("PascalScript");
  if (invocation.Options.contains(QStringLiteral("--report"))) {
    const QString fileName = invocation.Options.value(QStringLiteral("--report"));
    InputFile probe;
    // The probe is not read; it ends the command early when the file cannot be opened. The load
    // below goes by name.
    if (!probe.Open(fileName, false, streams)) return kExitBadInput;
    report = std::make_unique<TfrxReport>();
    file = std::make_unique<TfrxReportFile>(*report);
    file->Report().EngineOptions().SetSilentMode(true);
    // the load sets up the report's own list of data sets; the fake ones replace it afterwards
    file->LoadFromFile(fileName, true);
    CreateFakeDataSets(file->Report(), fileName, nullptr, fakeDataSets);
    // Walks the list of enabled data sets, so it has to come after the fake ones have been
    // created.
    GivePlaceholderValues(file->Report());
    languageName = file->Report().ScriptLanguage();
  }
  // Overrides the template's language, which in turn has replaced the PascalScript default.
  if (invocation.Options.contains(QStringLiteral("--language")))
    languageName = invocation.Options.value(QStringLiteral("--language"));
  const std::optional<script::ScriptLanguage> language = script::FindScriptLanguage(languageName);
  if (!language) {
    streams.Err << "zarvel-cli: eval: Script language \"" << Utf8(languageName) << "\" not found\n";
    return kExitUsage;
  }

  // A file given with --script replaces the template's own script; the two are not joined.
  QString scriptText;
  if (invocation.Options.contains(QStringLiteral("--script"))) {
    InputFile scriptFile;
    if (!scriptFile.Open(invocation.Options.value(QStringLiteral("--script")), false, streams))
      return kExitBadInput;
    scriptText = QString::fromUtf8(scriptFile.Rewound().readAll());
  } else if (file) {
    scriptText = file->Report().ScriptText().Text();
  }

  script::Runtime runtime(*language);
  std::atomic<bool> cancel{false};
  runtime.SetCancelFlag(&cancel);
  std::unique_ptr<script::ReportDataContext> context;
  if (file) {
    runtime.BindReport(&file->Report());
    runtime.SetConvertNulls(file->Report().EngineOptions().ConvertNulls);
    runtime.SetIgnoreDivByZero(file->Report().EngineOptions().IgnoreDevByZero);
    context = std::make_unique<script::ReportDataContext>(file->Report(), runtime);
    runtime.SetContext(context.get());
  }
  // Declared after the cancel flag so that its thread is joined before the flag disappears. The
  // time runs from here: loading the template does not count, while the script's main block and
  // the expression do.
  std::optional<Watchdog> watchdog;
  if (timeoutSeconds) watchdog.emplace(cancel, std::chrono::seconds(*timeoutSeconds));
  try {
    // A blank script is skipped and the expression is evaluated directly. Otherwise the main block
    // runs first, so a global X that it sets to 2 makes the expression X + 1 print 3.
    if (!scriptText.trimmed().isEmpty()) {
      runtime.Load(scriptText);
      runtime.RunMain();
    }
    const script::Value value = runtime.Evaluate(expression);
    streams.Out << Utf8(value.ToText()) << "\n";
    return kExitSuccess;
  } catch (const script::ScriptCancelled& e) {
    // The flag is set by the watchdog alone, so when it is true a time-out was given and
    // timeoutSeconds holds a value. Any other cancellation prints the exception's own message.
    if (cancel)
      streams.Err << "zarvel-cli: eval: stopped after the time-out of " << *timeoutSeconds
                  << " seconds at " << e.Line() << ":" << e.Column() << "\n";
    else
      streams.Err << Utf8(e.Message()) << "\n";
    return kExitBadInput;
  } catch (const script::ScriptError& e) {
    streams.Err << Utf8(e.Message()) << "\n";
    return kExitBadInput;
  }
}

}  // namespace zarvel::cli
