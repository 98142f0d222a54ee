#pragma once

#include "kit/script/script_language.h"
#include "scan/scan_actions.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zarvel {

// The text that makes expression `expression` a parseable unit of script language `language`: a
// function returning the expression. The four language names are compared ignoring the case of
// the Latin letters only; any other language, the empty one included, has no wrapping.
std::optional<QString> WrapExpression(QStringView language, const QString& expression);

// Parses `code` in `language` with a fresh script engine (main program or not) and walks its syntax
// tree for field references (WalkSyntaxTree). Code with a syntax error gives no tree and false. A
// language the engine does not have raises the engine's error.
bool CompileAndWalkScript(const QString& code, bool mainProgram, const QString& language,
                          ScanActions& actions);

// False when the expression cannot hold a field reference, so that its scan would note nothing:
// it has no "<" (every reference in angle brackets opens with one) and no "get" in any letter case
// (a call Get('...') needs that identifier, and identifiers are read from the text as it stands;
// no other character folds to g, e or t). The wrapping around an expression holds neither, and a
// token never runs from it into the expression, so the parse of the wrapped text makes no
// reference group and the walk notes nothing.
bool MayHoldReferences(QStringView expression);

// Wraps an expression for `language` and scans it; false without parsing for a language outside
// the four, and for an expression that cannot hold a reference (MayHoldReferences).
bool CheckExpressionReferences(const QString& expression, const QString& language,
                               ScanActions& actions);
// The same with the language already looked up (none for a name outside the four), for a scan
// that has many expressions in one language.
bool CheckExpressionReferences(QStringView expression,
                               std::optional<script::ScriptLanguage> language,
                               ScanActions& actions);

}  // namespace zarvel
