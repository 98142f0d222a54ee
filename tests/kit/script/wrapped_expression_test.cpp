// ParseWrappedExpression against the parse of the whole wrapped text: the same tree, position for
// position, or the same error, for every expression.

#include "kit/script/syntax_xml.h"
#include "script_test_util.h"

#include <random>

namespace zarvel::script::testing {
namespace {

// The XML view of a result, positions included, or its error.
QString Outcome(const ParseResult& result) {
  if (!result) return "error: " + result.Error().Description();
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  WriteSyntaxXml(*result.Tree(), stream);
  return QString::fromUtf8(stream.data());
}

void ExpectSameAsWholeText(ScriptLanguage language, const QString& expression) {
  ParseOptions options;
  options.extendedCharset = true;
  const QString whole = Outcome(
      ParseScript(language, ::zarvel::script::WrapExpression(language, expression), options));
  EXPECT_EQ(Outcome(ParseWrappedExpression(language, expression, options)), whole)
      << language << ": " << expression.toStdString();
}

class ScriptWrappedExpressionTest : public ::testing::TestWithParam<ScriptLanguage> {};

// The wrapping text is the template scan's, for each language.
TEST_P(ScriptWrappedExpressionTest, WrapsLikeTheTemplateScan) {
  const QString expression = QStringLiteral("<a.\"b\"> + 1");
  EXPECT_EQ(::zarvel::script::WrapExpression(GetParam(), expression),
            WrapExpression(GetParam(), expression));
}

// Expressions that end the function early, run into the wrapping, open comments, strings or
// references the wrapping closes or not, break lines, or hold several statements: the shortcut
// must agree with the whole parse on each, error or tree.
TEST_P(ScriptWrappedExpressionTest, AgreesWithTheWholeTextOnHardCases) {
  const char* const expressions[] = {
      "",
      "1",
      R"(IIF(<Orders."Total"> > 0, 'Y', 'N'))",
      R"(FormatFloat('#,##0.00', <A."x"> * 1.2 + <B."y">))",
      R"(Get('Orders."Total"') + get('Items."Sum"'))",
      "1; x := <A.\"b\">",
      "1 end; function f: Integer; begin Result := <A.\"b\"> end; begin end. {",
      "1; } int f() { return <A.\"b\">; } {",
      "1; } function f() { return <A.\"b\">; } {",
      "1\r\nend function\r\nfunction f\r\nreturn <A.\"b\">",
      "1 end",
      "1 }",
      "1 {",
      "1 {x}",
      "1 (* x",
      "1 /* x",
      "1 /* x */",
      "1 // x",
      "1 ' x",
      "'a' + x",
      "1 _",
      "1 _\r\n+ 2",
      "1\r\n",
      "\r\n1",
      "1\n+ 2",
      "<A.\"b",
      "<A.\"b\"",
      "'open",
      "\"open",
      "x;",
      ";",
      "end",
      "return 1",
      "begin end",
      "{}",
      "a = b ? c : d",
      "new Foo(<A.\"b\">)",
      "[1, <A.\"b\">]",
      "Not a = b",
      "#13#10 + 'x'",
      "@x",
      "a.b.c(<A.\"b\">)[1]",
      "<Page#> + <Line#>",
      "<frxDBDataset1.\"Имя клиента\"> + <Заказы.\"Сумма\">",
      "x++",
      "typeof x",
      "a in b",
  };
  for (const char* expression : expressions)
    ExpectSameAsWholeText(GetParam(), QString::fromUtf8(expression));
}

// At the nesting and height limits the shortcut fails exactly where the whole parse fails: the
// wrapping adds its own levels above the expression.
TEST_P(ScriptWrappedExpressionTest, AgreesAtTheLimits) {
  for (int operators = MaxTreeHeight - 8; operators <= MaxTreeHeight; ++operators)
    ExpectSameAsWholeText(GetParam(),
                          QStringLiteral("<A.\"b\">") + QStringLiteral(" + 1").repeated(operators));
  for (int depth = MaxNestingDepth - 6; depth <= MaxNestingDepth; ++depth)
    ExpectSameAsWholeText(GetParam(),
                          QString(depth, u'(') + QStringLiteral("1") + QString(depth, u')'));
}

// Random expressions made of pieces that matter to the four grammars and lexers.
TEST_P(ScriptWrappedExpressionTest, AgreesWithTheWholeTextOnRandomExpressions) {
  const char* const pieces[] = {
      "<A.\"b\">", "<",    ">",     "(",       ")",        "[",          "]",   "{",    "}",
      ",",         ";",    ":",     ":=",      "=",        "+",          "-",   "*",    "/",
      "1",         "2.5",  "'s'",   "'it''s'", "\"d\"",    "\"e\"\"f\"", "x",   "Get",  "get",
      "IIF",       "end",  "begin", "return",  "function", "Result",     " ",   " ",    "\r\n",
      "\n",        "//",   "(*",    "*)",      "/*",       "*/",         "'",   " _",   ".",
      "#13",       "$FF",  "&H1F",  "not",     "and",      "#",          "@",   "?",    "!",
      "\\",        "rem ", "var",   "do",      "then",     "if",         "Sub", "Next", "Wend",
  };
  std::mt19937 random(20261214);
  for (int i = 0; i < 1500; ++i) {
    QString expression;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < count; ++k)
      expression += QString::fromUtf8(pieces[random() % std::size(pieces)]);
    ExpectSameAsWholeText(GetParam(), expression);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ScriptWrappedExpressionTest,
                         ::testing::ValuesIn(AllLanguages), [](const auto& info) {
                           return ScriptLanguageName(info.param).remove('+').toStdString();
                         });

}  // namespace
}  // namespace zarvel::script::testing
