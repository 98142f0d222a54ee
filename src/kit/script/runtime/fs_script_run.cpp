// The running members of TfsScript, over the runtime.

#include "kit/script/fs_script.h"

#include "kit/script/runtime/runtime.h"
#include "kit/script/script_language.h"

namespace zarvel {

// Builds the runtime on first use and replaces it once FSyntaxType resolves to another language,
// so a reference obtained earlier must not be kept across such a change.
script::Runtime& TfsScript::Runtime() {
  const std::optional<script::ScriptLanguage> language = script::FindScriptLanguage(FSyntaxType);
  if (!language) throw EScriptLanguageNotFound(FSyntaxType);
  if (!FRuntime || FRuntime->Language() != *language) {
    // another language starts a runtime of its own; the options carry over, added items do not
    auto runtime = std::make_shared<script::Runtime>(*language);
    // The options must be copied before the move below drops the old runtime.
    if (FRuntime) runtime->SetOptions(FRuntime->Options());
    FRuntime = std::move(runtime);
    FCompiled = false;
  }
  return *FRuntime;
}

void TfsScript::AddVariable(const QString& name, const script::Value& value) {
  Runtime().SetGlobal(name, value);
}

void TfsScript::AddObject(const QString& name, TfrxPersistent* object) {
  script::Runtime& runtime = Runtime();
  runtime.SetGlobal(name, runtime.ObjectValue(object));
}

void TfsScript::AddReport(TfrxReport* report) { Runtime().BindReport(report); }

void TfsScript::ClearItems() {
  // The options go too, as the next Runtime() call finds no old runtime to copy them from.
  FRuntime.reset();
  FCompiled = false;
}

bool TfsScript::Compile() {
  FErrorMsg.clear();
  FErrorPos.clear();
  try {
    Runtime().Load(FLines);
    // This copy lets Execute notice later edits to FLines and compile again.
    FCompiledLines = FLines;
    FCompiled = true;
    return true;
  } catch (const script::ScriptError& e) {
    FErrorMsg = e.Text();
    FErrorPos = QStringLiteral("%1:%2").arg(e.Line()).arg(e.Column());
    FCompiled = false;
    return false;
  }
}

bool TfsScript::Execute() {
  // A failed compile ends the run here, leaving the message and position that Compile stored.
  if ((!FCompiled || FCompiledLines != FLines) && !Compile()) return false;
  try {
    Runtime().RunMain();
    return true;
  } catch (const script::ScriptError& e) {
    FErrorMsg = e.Text();
    FErrorPos = QStringLiteral("%1:%2").arg(e.Line()).arg(e.Column());
    return false;
  }
}

// Neither compiles first nor catches ScriptError, unlike Execute, so callers handle both.
script::Value TfsScript::CallFunction(const QString& name, std::span<const script::Value> args) {
  return Runtime().Call(name, args);
}

script::Value TfsScript::Evaluate(const QString& expression) {
  return Runtime().Evaluate(expression);
}

}  // namespace zarvel
