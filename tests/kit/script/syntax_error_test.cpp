// Syntax errors and nesting limits: a script that does not parse gives its first error with the
// place it was found and no tree, and no nesting, however deep, exhausts the parser's stack.

#include "script_test_util.h"

namespace zarvel::script::testing {
namespace {

// The first error of each kind is reported at the token where the parser stopped.
TEST(ScriptSyntaxErrorTest, ReportsPlaceAndReason) {
  const struct {
    ScriptLanguage language;
    const char* script;
    SourcePos pos;
    const char* message;
  } cases[] = {
      {ScriptLanguage::Pascal, "begin if a b := 1; end.", {1, 12}, "Expected 'then' but found 'b'"},
      {ScriptLanguage::Pascal, "begin x := 'abc end.", {1, 12}, "Unterminated string"},
      {ScriptLanguage::Pascal, "begin x := 1 end", {1, 17}, "Expected '.' but found end of script"},
      {ScriptLanguage::Pascal, "{ never closed\nbegin end.", {1, 1}, "Unterminated comment"},
      {ScriptLanguage::Pascal, "begin x := #99999999 end.", {1, 12}, "Invalid character code"},
      {ScriptLanguage::Cpp, "{ x = (1 + 2; }", {1, 13}, "Expected ')' but found ';'"},
      {ScriptLanguage::Cpp, "{ x = 1 }", {1, 9}, "Expected ';' but found '}'"},
      {ScriptLanguage::JScript, "x = <A.\"B\" + 1", {1, 5}, "Unterminated field reference"},
      {ScriptLanguage::JScript, "function f( { }", {1, 13}, "Expected identifier but found '{'"},
      {ScriptLanguage::JScript, "x = 1 y = 2", {1, 7}, "Expected ';' but found 'y'"},
      {ScriptLanguage::Basic,
       "If a Then\n x = 1\n",
       {3, 1},
       "Expected 'End If' but found end of script"},
      {ScriptLanguage::Basic, "x = ", {1, 5}, "Expected expression but found end of script"},
      {ScriptLanguage::Basic, "x = <>", {1, 5}, "Empty field reference"},
      {ScriptLanguage::Basic, "x = \"open\ny = 1", {1, 5}, "Unterminated string"},
  };
  for (const auto& c : cases) {
    const ParseResult result = Parse(c.language, c.script);
    ASSERT_FALSE(result) << c.script;
    EXPECT_EQ(result.Tree(), nullptr);
    EXPECT_EQ(result.Error().pos, c.pos)
        << c.script << " at " << result.Error().pos.line << ":" << result.Error().pos.column;
    EXPECT_EQ(result.Error().message, c.message) << c.script;
  }
}

// A script with a syntax error makes the engine write nothing, in every language.
TEST(ScriptSyntaxErrorTest, EngineWritesNothing) {
  for (ScriptLanguage language : AllLanguages) {
    const QString broken = WrapExpression(language, "<Orders.\"Total\"> + (1");
    EXPECT_TRUE(ILCode(ScriptLanguageName(language), broken).isEmpty()) << language;
  }
}

QString Repeat(const QString& text, int count) { return text.repeated(count); }

// Nesting deeper than the limit is a syntax error in every language, for parentheses, prefix
// operators, call arguments and statements; nesting within it parses.
TEST(ScriptSyntaxErrorTest, DeepNestingIsASyntaxError) {
  const int within = MaxNestingDepth - 16;
  const int beyond = MaxNestingDepth + 1;
  for (ScriptLanguage language : AllLanguages) {
    const QString notOp =
        language == ScriptLanguage::Pascal || language == ScriptLanguage::Basic ? "not " : "!";
    const auto parens = [](int n) { return Repeat("(", n) + "x" + Repeat(")", n); };
    const auto prefixes = [&](int n) { return Repeat(notOp, n) + "x"; };
    const auto calls = [](int n) { return Repeat("f(", n) + "x" + Repeat(")", n); };
    for (const auto& build :
         {std::function<QString(int)>(parens), std::function<QString(int)>(prefixes),
          std::function<QString(int)>(calls)}) {
      EXPECT_TRUE(Parse(language, WrapExpression(language, build(within)))) << language;
      const ParseResult deep = Parse(language, WrapExpression(language, build(beyond)));
      ASSERT_FALSE(deep) << language;
      EXPECT_EQ(deep.Error().message, "Nesting too deep") << language;
    }
  }
}

QString NestedStatements(ScriptLanguage language, int depth) {
  switch (language) {
    case ScriptLanguage::Pascal:
      return Repeat("begin ", depth) + "x := 1" + Repeat(" end", depth) + ".";
    case ScriptLanguage::Cpp:
    case ScriptLanguage::JScript:
      return Repeat("if (a) { ", depth) + "x = 1;" + Repeat(" }", depth);
    case ScriptLanguage::Basic:
      return Repeat("If a Then\n", depth) + "x = 1\n" + Repeat("End If\n", depth);
  }
  return {};
}

TEST(ScriptSyntaxErrorTest, DeepStatementNestingIsASyntaxError) {
  for (ScriptLanguage language : AllLanguages) {
    EXPECT_TRUE(Parse(language, NestedStatements(language, 100))) << language;
    const ParseResult deep = Parse(language, NestedStatements(language, MaxNestingDepth + 1));
    ASSERT_FALSE(deep) << language;
    EXPECT_EQ(deep.Error().message, "Nesting too deep") << language;
  }
}

// Far beyond the limit (a hundred thousand levels) the parser stops at the limit instead of
// overflowing its stack.
TEST(ScriptSyntaxErrorTest, HugeNestingStopsAtTheLimit) {
  for (ScriptLanguage language : AllLanguages) {
    const ParseResult result = Parse(language, WrapExpression(language, Repeat("(", 100000)));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error().message, "Nesting too deep");
  }
}

// A long chain of binary operators builds a tall tree without recursion; beyond MaxTreeHeight it
// is an error, below it the XML view is written and read back whole.
TEST(ScriptSyntaxErrorTest, LongOperatorChainsAreBoundedByTreeHeight) {
  const QString term = R"(<A."B">)";
  for (ScriptLanguage language : AllLanguages) {
    const int terms = MaxTreeHeight - 100;
    const QString chain = QStringList(terms, term).join(" + ");
    const QByteArray xml =
        ILCode(ScriptLanguageName(language), WrapExpression(language, chain), false);
    EXPECT_EQ(ReferenceTexts(xml).size(), terms) << language;

    const ParseResult tall =
        Parse(language, WrapExpression(language, QStringList(MaxTreeHeight, term).join(" + ")));
    ASSERT_FALSE(tall) << language;
    EXPECT_EQ(tall.Error().message, "Nesting too deep") << language;
  }
}

}  // namespace
}  // namespace zarvel::script::testing
