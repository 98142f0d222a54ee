#pragma once

#include "kit/script/parse_result.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <span>

namespace zarvel {
class TfrxPersistent;
class TfrxReport;
}  // namespace zarvel

namespace zarvel::script {
class Runtime;
class Value;
}  // namespace zarvel::script

namespace zarvel {

// The script engine object: set the options and the text, then ask for the syntax tree (what the
// template scan does; it parses only), or compile and run it. Running is the runtime library's
// (zarvel::script_runtime), which a program links when it calls the running members.
class TfsScript {
public:
  // Identifiers may hold letters outside a to z (Cyrillic and the like). Off by default.
  bool ExtendedCharset() const { return FExtendedCharset; }
  void SetExtendedCharset(bool value) { FExtendedCharset = value; }
  // Registers the standard library (functions, classes, constants) with the engine. The library is
  // always there (a parse resolves no names, and the runtime knows its functions by itself), so
  // this does nothing; it is kept so that callers drive the engine in its usual order.
  void AddRTTI() {}
  // The text is a whole program with a main block (the template's script) rather than a wrapped
  // expression. Parsing is the same either way; the flag is kept for running scripts.
  bool MainProg() const { return FMainProg; }
  void SetMainProg(bool value) { FMainProg = value; }
  const QString& Lines() const { return FLines; }
  void SetLines(const QString& value) { FLines = value; }
  // The language name, matched as FindScriptLanguage does ("pascalscript" is PascalScript).
  const QString& SyntaxType() const { return FSyntaxType; }
  void SetSyntaxType(const QString& value) { FSyntaxType = value; }

  // Parses Lines in SyntaxType and writes the syntax tree as XML (see syntax_xml.h) at the
  // stream's position. On a syntax error writes nothing and returns false. Raises
  // EScriptLanguageNotFound when SyntaxType names no registered language.
  bool GetILCode(QIODevice& stream) const;
  // The parse itself: the tree or the syntax error. Raises EScriptLanguageNotFound as above.
  script::ParseResult Parse() const;

  // --- running (see kit/script/runtime/runtime.h for what the runtime does)
  // Makes a global variable of the scripts, or an object (a report component or sub-object) known
  // by name. Added items stay across Compile calls; ClearItems forgets them.
  void AddVariable(const QString& name, const script::Value& value);
  void AddObject(const QString& name, TfrxPersistent* object);
  // Every named object of the report a global ("Report", "Memo1", ...).
  void AddReport(TfrxReport* report);
  void ClearItems();
  // Compiles Lines in SyntaxType; false on a syntax error (ErrorMsg, ErrorPos tell it). Raises
  // EScriptLanguageNotFound for an unknown language.
  bool Compile();
  // Compiles (when Lines changed) and runs the main block; false on an error (ErrorMsg, ErrorPos).
  bool Execute();
  // Calls a procedure or function of the compiled script; raises script::ScriptError.
  script::Value CallFunction(const QString& name, std::span<const script::Value> args);
  // Evaluates an expression in the language, seeing the compiled script's globals and routines;
  // raises script::ScriptError.
  script::Value Evaluate(const QString& expression);
  // The last error's message and its "line:column", empty when the last call succeeded.
  const QString& ErrorMsg() const { return FErrorMsg; }
  const QString& ErrorPos() const { return FErrorPos; }
  // The runtime behind the running members (made on first use).
  script::Runtime& Runtime();

private:
  bool FExtendedCharset = false;
  std::shared_ptr<script::Runtime> FRuntime;
  QString FCompiledLines;
  bool FCompiled = false;
  QString FErrorMsg;
  QString FErrorPos;
  bool FMainProg = false;
  QString FLines;
  QString FSyntaxType;
};

}  // namespace zarvel
