#include "scan/script_scanner.h"

#include "kit/script/fs_script.h"
#include "scan/syntax_tree_walker.h"

#include "kit/script/script_language.h"
#include "recording_actions.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using testing::RecordingActions;

// The wrapping of each language, its name matched ignoring Latin case only.
TEST(WrapExpression, TextPerLanguage) {
  const QString e = QStringLiteral("<a.\"b\"> + 1");
  EXPECT_EQ(
      WrapExpression(u"PascalScript", e),
      QStringLiteral(
          "function fr3ScanExpression: Variant; begin Result := <a.\"b\"> + 1 end; begin end."));
  EXPECT_EQ(WrapExpression(u"C++Script", e),
            QStringLiteral("Variant fr3ScanExpression() { return <a.\"b\"> + 1; } {}"));
  EXPECT_EQ(WrapExpression(u"BasicScript", e),
            QStringLiteral("function fr3ScanExpression\r\nreturn <a.\"b\"> + 1\r\nend function"));
  EXPECT_EQ(WrapExpression(u"JScript", e),
            QStringLiteral("function fr3ScanExpression() { return <a.\"b\"> + 1; }"));
  EXPECT_EQ(WrapExpression(u"pascalscript", e), WrapExpression(u"PascalScript", e));
  EXPECT_EQ(WrapExpression(u"JSCRIPT", e), WrapExpression(u"JScript", e));
  for (const char16_t* other :
       {u"", u"Perl", u"Pascal", u"PАscalScript" /* Cyrillic А */, u" JScript"})
    EXPECT_FALSE(WrapExpression(other, e).has_value()) << QString::fromUtf16(other).toStdString();
}

// Expression references in every language: angle brackets found, string literals and syntax
// errors give nothing; explicit Get calls count in PascalScript.
TEST(CheckExpressionReferences, EveryLanguage) {
  const struct {
    const char* Expression;
    QStringList Expected;
  } cases[] = {
      {R"(<Customers."Active"> + 1)", {"use Active|Customers|Customers"}},
      {R"(IIF(<Customers."Active">, 'Y', 'N'))", {"use Active|Customers|Customers"}},
      {R"(<A."x"> * (<B."y"> - <A."z">))", {"use x|A|A", "use y|B|B", "use z|A|A"}},
      {R"('<Hidden."InString">' + <Shown."Field">)", {"use Field|Shown|Shown"}},
      {R"(<Заказы."Сумма"> > 0)", {"use Сумма|Заказы|Заказы"}},
      {R"(<Orders."Total"> +)", {}},
      {R"(<1st."a"> + <my.data."b">)",
       {"use a|1st|1st", "use b|my.data|my.data"}},  // names are checked later
      {"", {}},
  };
  for (const char* language : {"PascalScript", "C++Script", "BasicScript", "JScript"})
    for (const auto& c : cases) {
      RecordingActions actions;
      EXPECT_FALSE(CheckExpressionReferences(QString::fromUtf8(c.Expression),
                                             QString::fromUtf8(language), actions));
      EXPECT_EQ(actions.Calls, c.Expected) << language << ": " << c.Expression;
    }

  RecordingActions actions;
  CheckExpressionReferences(QStringLiteral("Get('Orders.\"Total\"') + get('Items.\"Sum\"')"),
                            QStringLiteral("PascalScript"), actions);
  EXPECT_EQ(actions.Calls, QStringList({"use Total|Orders|Orders", "use Sum|Items|Items"}));
}

// Expressions without "<" and without "get" in any case cannot hold a reference and are not
// parsed; for each the whole parse of the wrapped text, in every language, indeed notes nothing,
// and no other character compares equal to g, e or t ignoring case.
TEST(CheckExpressionReferences, ExpressionsThatCannotHoldAReference) {
  const struct {
    const char16_t* Expression;
    bool MayHold;
  } cases[] = {
      {u"[Page#]", false},
      {u"Page# + 1", false},
      {u"SUM(Total, MasterData1)", false},
      {u"FormatDateTime('dd.mm.yyyy', Date)", false},
      {u"'Orders.\"Total\"'", false},
      {u"Get ('Orders.\"Total\"')", true},
      {u"GET\n('Orders.\"Total\"')", true},
      {u"gEt/*x*/('Orders.\"Total\"')", true},
      {u"TargetValue", true},  // "get" inside a longer name: parsed, finds nothing
      {u"a <> b", true},
      {u"<Orders.\"Total\">", true},
      {u"Сумма > 0", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    const QString expression = QString::fromUtf16(c.Expression);
    EXPECT_EQ(MayHoldReferences(expression), c.MayHold) << expression.toStdString();
    for (const char* language : {"PascalScript", "C++Script", "BasicScript", "JScript"}) {
      RecordingActions actions;
      TfsScript engine;
      engine.SetExtendedCharset(true);
      engine.SetLines(*WrapExpression(QString::fromUtf8(language), expression));
      engine.SetSyntaxType(QString::fromUtf8(language));
      if (const script::ParseResult parsed = engine.Parse(); parsed && !c.MayHold) {
        WalkSyntaxTree(*parsed.Tree(), actions);
        EXPECT_TRUE(actions.Calls.isEmpty()) << language << ": " << expression.toStdString();
      }
      RecordingActions scanned;
      CheckExpressionReferences(expression, QString::fromUtf8(language), scanned);
      if (!c.MayHold) {
        EXPECT_TRUE(scanned.Calls.isEmpty()) << language << ": " << expression.toStdString();
      }
    }
  }
  for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
    const QString c(QChar(static_cast<char16_t>(code)));
    for (const char16_t* letter : {u"g", u"e", u"t"})
      EXPECT_NE(c.compare(QString::fromUtf16(letter), Qt::CaseInsensitive), 0)
          << static_cast<unsigned>(code);
  }
}

// A language outside the four skips the expression without asking the engine.
TEST(CheckExpressionReferences, UnknownLanguageSkipsSilently) {
  RecordingActions actions;
  EXPECT_FALSE(
      CheckExpressionReferences(QStringLiteral("<a.\"b\">"), QStringLiteral("Perl"), actions));
  EXPECT_FALSE(CheckExpressionReferences(QStringLiteral("<a.\"b\">"), QString(), actions));
  EXPECT_TRUE(actions.Calls.isEmpty());
}

// Scripts: a language the engine lacks raises its error; a reference group never sits directly
// under the tree's root, so the outcome is false even when something was recorded.
TEST(CompileAndWalkScript, LanguageErrorAndOutcome) {
  RecordingActions actions;
  EXPECT_THROW(
      CompileAndWalkScript(QStringLiteral("begin end."), true, QStringLiteral("Perl"), actions),
      EScriptLanguageNotFound);
  EXPECT_THROW(CompileAndWalkScript(QStringLiteral("begin end."), true, QString(), actions),
               EScriptLanguageNotFound);
  EXPECT_FALSE(CompileAndWalkScript(QStringLiteral("begin x := <Orders.\"Total\">; end."), true,
                                    QStringLiteral("PascalScript"), actions));
  EXPECT_EQ(actions.Calls, QStringList({"use Total|Orders|Orders"}));
}

// Expressions nested or chained deeper than the engine accepts are syntax errors, never a crash;
// long chains within its limits are read.
TEST(CheckExpressionReferences, DeepExpressionsAreSafe) {
  const QString deep = QString(100000, u'(') + QStringLiteral("<A.\"b\">") + QString(100000, u')');
  const QString longChain = QStringLiteral("<A.\"b\">") + QStringLiteral(" + 1").repeated(500);
  const QString endlessChain =
      QStringLiteral("<A.\"b\">") + QStringLiteral(" + 1").repeated(100000);
  for (const char* language : {"PascalScript", "C++Script", "BasicScript", "JScript"}) {
    RecordingActions actions;
    CheckExpressionReferences(deep, QString::fromUtf8(language), actions);
    CheckExpressionReferences(endlessChain, QString::fromUtf8(language), actions);
    EXPECT_TRUE(actions.Calls.isEmpty()) << language;
    CheckExpressionReferences(longChain, QString::fromUtf8(language), actions);
    EXPECT_EQ(actions.Calls, QStringList({"use b|A|A"})) << language;
  }
}

}  // namespace
}  // namespace zarvel
