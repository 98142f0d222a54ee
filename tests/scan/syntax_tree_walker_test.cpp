#include "scan/syntax_tree_walker.h"

#include "kit/script/fs_script.h"
#include "kit/script/script_language.h"
#include "kit/script/syntax_tree.h"
#include "recording_actions.h"
#include "scan/bracket_text.h"
#include "scan/script_scanner.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

using testing::RecordingActions;

const char* const kLanguages[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};

script::ParseResult Parse(const QString& language, const QString& code) {
  TfsScript engine;
  engine.SetExtendedCharset(true);
  engine.SetLines(code);
  engine.SetSyntaxType(language);
  return engine.Parse();
}

// The walk as it reads on the XML view: among an element's children, a "node" with text "Get"
// followed by an "expr" holding exactly one "string" is a reference group; its string's text, with
// every single quote at either end removed, is split and a complete reference noted; a group ends
// its element's walk; any other child with children is walked in turn. The outcome is that of a
// group among the walked element's own children.
bool WalkXmlView(const TfrxXMLItem& element, ScanActions& actions) {
  for (int i = 0; i < element.Count(); ++i) {
    const TfrxXMLItem& child = *element[i];
    if (child.Name() == u"node" && child.GetProp(QStringLiteral("text")) == u"Get" &&
        i + 1 < element.Count() && element[i + 1]->Name() == u"expr" &&
        element[i + 1]->Count() == 1 && (*element[i + 1])[0]->Name() == u"string") {
      QString text = (*element[i + 1])[0]->GetProp(QStringLiteral("text"));
      while (text.startsWith(u'\'')) text.remove(0, 1);
      while (text.endsWith(u'\'')) text.chop(1);
      const FieldReference reference = SplitFieldReference(text);
      return reference.IsComplete() &&
             actions.NoteFieldUse(reference.FieldName, reference.DataSetName,
                                  reference.DataSetName);
    }
    if (child.Count() > 0) WalkXmlView(child, actions);
  }
  return false;
}

// The calls the XML view of the code's tree gives, written by GetILCode and read back through the
// document model; empty for a syntax error.
QStringList CallsFromXmlView(const QString& language, const QString& code) {
  TfsScript engine;
  engine.SetExtendedCharset(true);
  engine.SetLines(code);
  engine.SetSyntaxType(language);
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  RecordingActions actions;
  if (!engine.GetILCode(stream)) return {};
  stream.seek(0);
  TfrxXMLDocument document;
  document.LoadFromStream(stream);
  WalkXmlView(*document.Root(), actions);
  return actions.Calls;
}

QStringList CallsFromTree(const QString& language, const QString& code) {
  const script::ParseResult parsed = Parse(language, code);
  RecordingActions actions;
  if (parsed) {
    EXPECT_FALSE(WalkSyntaxTree(*parsed.Tree(), actions));
  }
  return actions.Calls;
}

QString ReadScript(const char* name) {
  QFile file(QStringLiteral(ZARVEL_FIXTURES "/scripts/") + QString::fromUtf8(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// The walk over the parser's tree notes exactly what the walk over the engine's XML view of the
// same tree notes, in the same order: for whole scripts and for wrapped expressions, also where
// the attribute escaping changes a reference on its way through the XML ("&quot;" comes back as a
// double quote, an unpaired surrogate as a replacement character).
TEST(WalkSyntaxTree, NotesWhatTheXmlViewHolds) {
  const char* const expressions[] = {
      R"(<Customers."Active"> + 1)",
      R"(IIF(<A."x"> > 0, <B."y">, Get('C."z"')))",
      R"('<Hidden."InString">' + <Shown."Field">)",
      R"(<Orders."R&D"> + <Orders."a&quot;b"> + <Orders."&#65;&amp;"> + <Orders."x&quot;">)",
      R"(<'Orders."Quoted"'> + <''Orders."Twice"''> + <Orders."Total" > + <Page#>)",
      R"(<Orders."Lt<Gt">)",
      R"(get('Lower."case"') + GET('Upper."case"') + Get('A."a"', 1) + Get(5) + X.Get('M."m"'))",
      R"(Get('''Orders."Total"''') + Get('Orders."It''s"') + Get('Orders."Total" ') + Get('') + Get('plain'))",
      R"(<Заказы."Сумма"> * (<B."y"> - <A."z">))",
      R"(<Orders."Total"> +)",
  };
  const QString lonelySurrogate =
      QStringLiteral("<Orders.\"") + QChar(0xD800) + QStringLiteral("\">");
  for (const char* language : kLanguages) {
    const QString name = QString::fromUtf8(language);
    for (const char* expression : expressions) {
      const QString code = *WrapExpression(name, QString::fromUtf8(expression));
      EXPECT_EQ(CallsFromTree(name, code), CallsFromXmlView(name, code))
          << language << ": " << expression;
    }
    const QString code = *WrapExpression(name, lonelySurrogate);
    EXPECT_EQ(CallsFromTree(name, code), CallsFromXmlView(name, code)) << language;
  }
  const struct {
    const char* language;
    const char* file;
  } scripts[] = {{"PascalScript", "invoice.pascalscript"},
                 {"C++Script", "invoice.cppscript"},
                 {"BasicScript", "invoice.basicscript"},
                 {"JScript", "invoice.jscript"}};
  for (const auto& script : scripts) {
    const QString code = ReadScript(script.file);
    const QStringList calls = CallsFromTree(QString::fromUtf8(script.language), code);
    EXPECT_FALSE(calls.isEmpty()) << script.file;
    EXPECT_EQ(calls, CallsFromXmlView(QString::fromUtf8(script.language), code)) << script.file;
  }
}

// What the walk notes for the reference forms of PascalScript: references at any depth in source
// order, Get calls in any letter case with exactly one string literal, every single quote at either
// end of the reference removed, and nothing for texts that are no complete reference.
TEST(WalkSyntaxTree, ReferenceForms) {
  const struct {
    const char* expression;
    QStringList expected;
  } cases[] = {
      {R"(IIF(<A."x"> > 0, Trim(<B."y">), 0) + <A."z">)", {"use x|A|A", "use y|B|B", "use z|A|A"}},
      {R"(Get('Orders."Total"') + get('Items."Sum"'))",
       {"use Total|Orders|Orders", "use Sum|Items|Items"}},
      {R"(Get('''Orders."Total"'''))", {"use Total|Orders|Orders"}},
      {R"(<''Orders."Total"'>)", {"use Total|Orders|Orders"}},
      {R"(Get('Orders."It''s"'))", {"use It's|Orders|Orders"}},
      {R"(<Orders."a&quot;b">)", {"use a\"b|Orders|Orders"}},
      {R"(Get('Orders."Total" ') + Get('') + Get('plain') + <Page#>)", {}},
      {R"(GetValue('B."b"') + Get('C."c"', 1) + Get(5) + X.Get('M."m"'))", {}},
      {R"(Get(<Inner."i">) + Get('<Nested."n">'))", {"use i|Inner|Inner"}},
  };
  for (const auto& c : cases) {
    const QString code = *WrapExpression(u"PascalScript", QString::fromUtf8(c.expression));
    EXPECT_EQ(CallsFromTree(QStringLiteral("PascalScript"), code), c.expected) << c.expression;
  }
}

// Only a reference walked as the element itself gives an outcome (the answer of NoteFieldUse);
// a whole tree gives false even when it noted something.
TEST(WalkSyntaxTree, OutcomeOnlyForAReferenceItself) {
  const script::ParseResult parsed =
      Parse(QStringLiteral("PascalScript"), QStringLiteral("begin x := <Orders.\"Total\">; end."));
  ASSERT_TRUE(parsed);
  std::vector<const script::SyntaxNode*> pending{parsed.Tree()};
  const script::SyntaxNode* reference = nullptr;
  while (!pending.empty() && !reference) {
    const script::SyntaxNode* node = pending.back();
    pending.pop_back();
    if (node->Kind() == script::SyntaxKind::FieldRef) reference = node;
    for (int i = 0; i < node->Count(); ++i) pending.push_back(node->Child(i));
  }
  ASSERT_NE(reference, nullptr);
  RecordingActions actions;
  EXPECT_FALSE(WalkSyntaxTree(*parsed.Tree(), actions));
  EXPECT_TRUE(WalkSyntaxTree(*reference, actions));
  actions.Recorded = [](const QString&, const QString&, const QString&) { return false; };
  EXPECT_FALSE(WalkSyntaxTree(*reference, actions));
  EXPECT_EQ(actions.Calls.size(), 3);
}

// The tallest tree the engine builds (a long chain of operators) is walked to its deepest
// reference.
TEST(WalkSyntaxTree, TallTreesAreWalked) {
  const QString chain = QStringLiteral("<Deep.\"Field\">") + QStringLiteral(" + 1").repeated(1000);
  const QString code = *WrapExpression(u"JScript", chain);
  EXPECT_EQ(CallsFromTree(QStringLiteral("JScript"), code), QStringList({"use Field|Deep|Deep"}));
}

}  // namespace
}  // namespace zarvel
