#pragma once

#include "base/exception.h"
#include "kit/script/runtime/value.h"
#include "kit/script/script_language.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace zarvel {
class TfrxComponent;
class TfrxPersistent;
class TfrxReport;
}  // namespace zarvel

namespace zarvel::script {

class ReportContext;
struct Program;
struct RuntimeState;

// A syntax or runtime error of a script: the language, the 1-based line and column in the text
// that was compiled (the script, or the expression for a compiled expression) and the message.
// Message() is "LINE:COLUMN: message"; Text() is the bare message.
class ScriptError : public Exception {
public:
  ScriptError(ScriptLanguage language, int line, int column, const QString& text);
  ScriptLanguage Language() const { return FLanguage; }
  int Line() const { return FLine; }
  int Column() const { return FColumn; }
  const QString& Text() const { return FText; }

private:
  ScriptLanguage FLanguage;
  int FLine;
  int FColumn;
  QString FText;
};

// The script was stopped by the cancel flag or ran out of its step budget (a ScriptError, so it
// carries the position where it stopped).
class ScriptCancelled : public ScriptError {
public:
  using ScriptError::ScriptError;
};

struct RuntimeOptions {
  // Null field values read as 0 or "" (the report's ConvertNulls); otherwise as Null.
  bool convertNulls = true;
  // Division by zero gives 0 instead of an error (the report's IgnoreDevByZero).
  bool ignoreDivByZero = false;
  // Calls nested deeper than this end with "Stack overflow".
  int maxCallDepth = 1000;
  // A text or array longer than this (characters, elements) ends with an error.
  std::int64_t maxTextLength = std::int64_t{1} << 24;
  std::int64_t maxArrayLength = std::int64_t{1} << 20;
  // Loop iterations and calls allowed per run (0: no limit); beyond it the run is cancelled.
  std::uint64_t stepLimit = 0;
};

// An expression compiled once and evaluated any number of times by the runtime that compiled it
// (Runtime::Evaluate). Owned by the caller through the shared pointer; it refers to its runtime,
// which must outlive it.
class CompiledExpression {
public:
  virtual ~CompiledExpression() = default;
  // The expression's text as given to Compile.
  virtual const QString& Text() const = 0;
};

// The script runtime of one report (or one script): globals, routines and the compiled main block
// of its script, the report's objects by name, and the context the engine supplies. Not thread-
// safe; one runtime per running report.
//
// The order of use: construct, set options, BindReport, SetContext, Load (the report's script,
// possibly empty), RunMain, then Compile/Evaluate expressions and Call event handlers. Compile
// resolves names against what is loaded and bound at that moment: the script's globals and
// routines, the report's named objects, constants and library functions; names it cannot resolve
// are left for evaluation, where they are looked up as variables of the context (and raise
// "Undeclared identifier: 'x'" when that fails too).
class Runtime {
public:
  explicit Runtime(ScriptLanguage language);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  ScriptLanguage Language() const { return FLanguage; }
  const RuntimeOptions& Options() const;
  void SetOptions(const RuntimeOptions& options);
  void SetConvertNulls(bool value);
  void SetIgnoreDivByZero(bool value);
  // Checked in every loop iteration and call; when it reads true the running script ends with a
  // ScriptCancelled error. Null for none. The flag may be set from another thread.
  void SetCancelFlag(const std::atomic<bool>* flag);

  // Makes `report` ("Report") and every named object of its tree globals of the scripts, with
  // their stored properties readable and writable by name. The report must outlive the runtime
  // (or be unbound with null). Objects added after binding are found when a later compile names
  // them.
  void BindReport(TfrxReport* report);
  // What the engine answers (fields, variables, aggregates, the Engine object). Null for none:
  // field reads and variables then raise errors.
  void SetContext(ReportContext* context);
  ReportContext* Context() const;

  // Parses and compiles a whole script (global declarations, routines, main block). Replaces what
  // an earlier Load brought. Throws ScriptError for a syntax error or a name that cannot be bound.
  void Load(const QString& script);
  // Runs the main block of the loaded script (nothing when none is loaded). Throws ScriptError.
  void RunMain();
  // Whether the loaded script has a procedure or function of that name (the language's case rule).
  bool HasRoutine(QStringView name) const;
  // Calls a procedure or function of the loaded script. Arguments are passed by value; a var
  // parameter receives a copy. Returns the function's result (Empty for a procedure). Throws
  // ScriptError ("Undeclared identifier" when there is no such routine, or the error inside).
  Value Call(QStringView name, std::span<const Value> args = {});
  // Calls like Call, with var parameters bound to the caller's values: what the routine assigns
  // to a var parameter is in `args` afterwards (handlers answering through "var Value").
  Value CallWithVars(QStringView name, std::span<Value> args);

  // Compiles one expression of the runtime's language, or of `language` (an expression keeps the
  // names of its own language, and sees the same globals). Throws ScriptError for a syntax error;
  // positions are in the expression's own text.
  std::shared_ptr<const CompiledExpression> Compile(QStringView expression);
  std::shared_ptr<const CompiledExpression> Compile(QStringView expression,
                                                    ScriptLanguage language);
  // Evaluates a compiled expression. Throws ScriptError.
  Value Evaluate(const CompiledExpression& expression);
  // Compile and evaluate in one step (for one-off use; costs a parse each time).
  Value Evaluate(QStringView expression);

  // A global variable of the scripts: sets (declares when new) or reads one. Reading an unknown
  // name gives Empty.
  void SetGlobal(QStringView name, const Value& value);
  Value Global(QStringView name) const;

  // The script value standing for a report object or one of its sub-objects (a Sender for event
  // handlers). The object must outlive the values that refer to it.
  Value ObjectValue(TfrxPersistent* object);
  // The report object a value stands for, or null when it is none.
  static TfrxPersistent* PersistentOf(const Value& value);

  // Internal state, shared with the compiler and the library binding.
  RuntimeState& State() { return *FState; }

private:
  ScriptLanguage FLanguage;
  std::unique_ptr<RuntimeState> FState;
};

}  // namespace zarvel::script
