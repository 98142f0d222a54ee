#pragma once

#include "kit/script/fs_script.h"
#include "kit/script/script_language.h"
#include "kit/script/syntax_tree.h"
#include "support/qt_printers.h"
#include "xml/xml_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace zarvel::script {
// Language names in test failure messages.
inline std::ostream& operator<<(std::ostream& os, ScriptLanguage language) {
  return os << ScriptLanguageName(language).toStdString();
}
}  // namespace zarvel::script

namespace zarvel::script::testing {

inline const ScriptLanguage AllLanguages[] = {ScriptLanguage::Pascal, ScriptLanguage::Cpp,
                                              ScriptLanguage::Basic, ScriptLanguage::JScript};

// The text the template scan parses for one expression: a function of the language returning it.
inline QString WrapExpression(ScriptLanguage language, const QString& expression) {
  switch (language) {
    case ScriptLanguage::Pascal:
      return "function fr3ScanExpression: Variant; begin Result := " + expression +
             " end; begin end.";
    case ScriptLanguage::Cpp:
      return "Variant fr3ScanExpression() { return " + expression + "; } {}";
    case ScriptLanguage::Basic:
      return "function fr3ScanExpression\r\nreturn " + expression + "\r\nend function";
    case ScriptLanguage::JScript:
      return "function fr3ScanExpression() { return " + expression + "; }";
  }
  return {};
}

inline ParseResult Parse(ScriptLanguage language, const QString& text) {
  ParseOptions options;
  options.extendedCharset = true;
  return ParseScript(language, text, options);
}

// The syntax tree of the value a wrapped expression returns, as DumpSyntaxTree gives it, or the
// syntax error's description.
inline QString ReturnedExpression(ScriptLanguage language, const QString& expression) {
  const ParseResult result = Parse(language, WrapExpression(language, expression));
  if (!result) return "error: " + result.Error().Description();
  const SyntaxNode& function = *result.Tree()->Child(0);
  const SyntaxNode& body = *function.FindChild(SyntaxKind::Block);
  const SyntaxNode& statement = *body.Child(0);
  // PascalScript assigns Result; the others return the value.
  return DumpSyntaxTree(*statement.Child(statement.Kind() == SyntaxKind::Assign ? 1 : 0));
}

// What the engine writes for the text, as the template scan asks for it; empty on a syntax error.
inline QByteArray ILCode(const QString& language, const QString& text, bool mainProgram = true) {
  TfsScript engine;
  engine.SetExtendedCharset(true);
  engine.AddRTTI();
  engine.SetMainProg(mainProgram);
  engine.SetLines(text);
  engine.SetSyntaxType(language);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  engine.GetILCode(buffer);
  return buffer.data();
}

// Checks one reference group's exact shape: a "dsgn" element holding "node" (text "Get") and
// then "expr", which holds exactly one "string"; returns that string's text.
inline QString ReferenceGroupText(const TfrxXMLItem& group) {
  EXPECT_EQ(group.Name(), "dsgn");
  EXPECT_EQ(group.Count(), 2);
  if (group.Count() != 2) return {};
  EXPECT_EQ(group[0]->Name(), "node");
  EXPECT_EQ(group[0]->GetProp("text"), "Get");
  EXPECT_EQ(group[0]->Count(), 0);
  const TfrxXMLItem& expr = *group[1];
  EXPECT_EQ(expr.Name(), "expr");
  EXPECT_EQ(expr.Count(), 1);
  if (expr.Count() != 1) return {};
  EXPECT_EQ(expr[0]->Name(), "string");
  return expr[0]->GetProp("text");
}

// The texts of the "string" elements of every reference group in document order, read back
// through the document model; every "node" element must be the head of such a group.
inline QStringList ReferenceTexts(const QByteArray& xml) {
  if (xml.isEmpty()) return {};
  QByteArray bytes = xml;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLDocument document;
  document.LoadFromStream(buffer);
  QStringList texts;
  std::vector<const TfrxXMLItem*> pending{document.Root()};  // no recursion: trees may be tall
  while (!pending.empty()) {
    const TfrxXMLItem* item = pending.back();
    pending.pop_back();
    if (item->Count() > 0 && (*item)[0]->Name() == "node") {
      texts << ReferenceGroupText(*item);
      continue;
    }
    for (int i = item->Count() - 1; i >= 0; --i) {
      EXPECT_NE((*item)[i]->Name(), "node") << "a node element outside a reference group";
      pending.push_back((*item)[i]);
    }
  }
  return texts;
}

inline QString ReadFixture(const QString& name) {
  QFile file(QStringLiteral(ZARVEL_FIXTURES "/scripts/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace zarvel::script::testing
