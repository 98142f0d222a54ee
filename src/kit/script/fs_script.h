#pragma once

#include "kit/script/parse_result.h"

#include <QIODevice>
#include <QString>

namespace zarvel {

// The script engine object as the template scan drives it: set the options and the text, then
// ask for the syntax tree. It parses only; nothing is compiled, run or resolved by name.
class TfsScript {
public:
  // Identifiers may hold letters outside a to z (Cyrillic and the like). Off by default.
  bool ExtendedCharset() const { return FExtendedCharset; }
  void SetExtendedCharset(bool value) { FExtendedCharset = value; }
  // Registers the standard library (functions, classes, constants) with the engine. A parse
  // resolves no names, so the parse step needs nothing registered and this does nothing; it is
  // kept so that callers drive the engine in its usual order and the evaluator can fill it in.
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

private:
  bool FExtendedCharset = false;
  bool FMainProg = false;
  QString FLines;
  QString FSyntaxType;
};

}  // namespace zarvel
