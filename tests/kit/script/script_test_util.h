#pragma once

#include "kit/script/fs_script.h"
#include "kit/script/script_language.h"
#include "kit/script/syntax_tree.h"
#include "xml/xml_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zarvel::script {
// Language names in test failure messages.
inline std::ostream& operator<<(std::ostream& os, ScriptLanguage language) {
  return os << ScriptLanguageName(language).toStdString();
}
}  // namespace zarvel::script

namespace zarvel::script::testing {

inline const ScriptLanguage AllLanguages[] = {ScriptLanguage::Pascal, ScriptLanguage::Cpp, ScriptLanguage::Basic,
                                              ScriptLanguage::JScript};

// The text the template scan parses for one expression: a function of the language returning it.
inline QString WrapExpression(ScriptLanguage language, const QString& expression) {
  switch (language) {
    case ScriptLanguage::Pascal:
      return "function fr3ScanExpression: Variant; begin Result := " + expression + " end; begin end.";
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
  if (!result)
    return "error: " + result.Error().Description();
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

// Collects the texts of the "string" elements of every reference group, read back through the
// document model, checking the group's exact shape on the way: a "dsgn" element holding exactly
// "node" (text "Get") and then "expr", which holds exactly one "string". A "node" element outside
// that shape fails the test.
inline void CollectReferences(const TfrxXMLItem& item, QStringList& texts) {
  for (int i = 0; i < item.Count(); ++i) {
    const TfrxXMLItem& child = *item[i];
    if (child.Name() == "node") {
      EXPECT_EQ(item.Name(), "dsgn");
      EXPECT_EQ(item.Count(), 2);
      EXPECT_EQ(i, 0);
      EXPECT_EQ(child.GetProp("text"), "Get");
      EXPECT_EQ(child.Count(), 0);
      if (item.Count() != 2 || i != 0)
        return;
      const TfrxXMLItem& expr = *item[1];
      EXPECT_EQ(expr.Name(), "expr");
      EXPECT_EQ(expr.Count(), 1);
      if (expr.Count() != 1)
        return;
      EXPECT_EQ(expr[0]->Name(), "string");
      texts << expr[0]->GetProp("text");
      return;
    }
    CollectReferences(child, texts);
  }
}

inline QStringList ReferenceTexts(const QByteArray& xml) {
  if (xml.isEmpty())
    return {};
  QByteArray bytes = xml;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLDocument document;
  document.LoadFromStream(buffer);
  QStringList texts;
  CollectReferences(*document.Root(), texts);
  return texts;
}

inline QString ReadFixture(const QString& name) {
  QFile file(QStringLiteral(ZARVEL_FIXTURES "/scripts/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace zarvel::script::testing
