// Field references in the XML view of the syntax tree, read back through the document model: the
// one tree shape the template scan relies on.

#include "script_test_util.h"

namespace zarvel::script::testing {
namespace {

class ScriptReferenceTest : public ::testing::TestWithParam<ScriptLanguage> {
protected:
  QStringList ReferencesInExpression(const QString& expression) const {
    const ScriptLanguage language = GetParam();
    return ReferenceTexts(
        ILCode(ScriptLanguageName(language), WrapExpression(language, expression), false));
  }
};

// The wrapped expressions of the template scan parse in every language and give their references
// in source order, each as exactly one dsgn/node/expr/string group.
TEST_P(ScriptReferenceTest, WrappedExpressionsGiveTheirReferencesInOrder) {
  const struct {
    const char* expression;
    QStringList references;
  } cases[] = {
      {R"(<Customers."Active"> + 1)", {R"('Customers."Active"')"}},
      {R"(IIF(<A."B"> > 0, 'x', 'y'))", {R"('A."B"')"}},
      {R"(IIF(<Customers."Active">, 'Y', 'N'))", {R"('Customers."Active"')"}},
      {R"(<Orders."Qty"> * <Orders."Price"> - <Discounts."Value">)",
       {R"('Orders."Qty"')", R"('Orders."Price"')", R"('Discounts."Value"')"}},
      {R"(Format('%2.2f', [<Orders."Sum">]))", {R"('Orders."Sum"')"}},
      {R"(<A."B"> < <C."D">)", {R"('A."B"')", R"('C."D"')"}},
      {R"(<Page#> + <Line#>)", {"'Page#'", "'Line#'"}},
      {R"(<frxDBDataset1."Имя клиента">)", {R"('frxDBDataset1."Имя клиента"')"}},
      {R"(<Orders."A > B">)", {R"('Orders."A > B"')"}},
      {R"(<Orders."R&D"> + 'a&b')", {R"('Orders."R&D"')"}},
      {R"(Trim(<Sales."Region">) + Trim(<Sales."Country">))",
       {R"('Sales."Region"')", R"('Sales."Country"')"}},
      {"1 + 2", {}},
  };
  // Pascal and Basic know no [a] array constructor inside calls the same way; Format's second
  // argument is an array in Pascal and C-like languages only.
  for (const auto& c : cases) {
    if (GetParam() == ScriptLanguage::Basic && QString(c.expression).contains('[')) continue;
    EXPECT_EQ(ReferencesInExpression(c.expression), c.references) << c.expression;
  }
}

// A reference written inside a string literal is text, not a reference, in each quote style.
TEST_P(ScriptReferenceTest, ReferenceInsideStringLiteralGivesNoGroup) {
  QStringList literals{R"('<Orders."Total">')"};
  if (GetParam() == ScriptLanguage::Basic) literals << R"("<Orders.""Total"">")";
  if (GetParam() == ScriptLanguage::Cpp || GetParam() == ScriptLanguage::JScript)
    literals << R"("<Orders.\"Total\">")";
  for (const QString& literal : literals) {
    const ScriptLanguage language = GetParam();
    const QByteArray xml =
        ILCode(ScriptLanguageName(language), WrapExpression(language, literal + " + x"), false);
    ASSERT_FALSE(xml.isEmpty()) << literal.toStdString();
    EXPECT_EQ(ReferenceTexts(xml), QStringList{}) << literal.toStdString();
  }
}

// An explicit Get('...') call with one string literal gives the same group as a reference.
TEST_P(ScriptReferenceTest, ExplicitGetCallGivesTheSameGroup) {
  const bool doubleQuotes = GetParam() == ScriptLanguage::Basic;
  const QString call = doubleQuotes ? R"(Get("Orders.""Total"""))" : R"(Get('Orders."Total"'))";
  EXPECT_EQ(ReferencesInExpression(call), QStringList{R"('Orders."Total"')"});
  // Other calls and Get with other arguments are ordinary calls.
  EXPECT_EQ(ReferencesInExpression("Get(1)").size(), 0);
  EXPECT_EQ(ReferencesInExpression(R"(Get('a', 'b'))").size(), 0);
  EXPECT_EQ(ReferencesInExpression(R"(Other('Orders."Total"'))").size(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ScriptReferenceTest, ::testing::ValuesIn(AllLanguages),
                         [](const auto& info) {
                           return ScriptLanguageName(info.param).remove('+').toStdString();
                         });

// "if <Orders."Total"> > 0 then": "<" opens a reference where an operand is expected and is
// less-than where an operator is expected, while "<>" and "<=" stay operators.
TEST(ScriptReferenceContextTest, LessThanAndReferenceAreToldApartByPosition) {
  const QString script = R"(begin
  if <Orders."Total"> > 0 then X := 1;
  if a < b then X := 2;
  if a <> <Orders."Qty"> then X := 3;
  if a <= b then X := 4;
  if a<<Orders."Sum">then X := 5;
end.)";
  EXPECT_EQ(ReferenceTexts(ILCode("PascalScript", script)),
            (QStringList{R"('Orders."Total"')", R"('Orders."Qty"')", R"('Orders."Sum"')"}));
  EXPECT_EQ(ReturnedExpression(ScriptLanguage::Pascal, "a <> <B.\"C\">"),
            R"((binary <> (ident a) (fieldref B."C")))");
  EXPECT_EQ(ReturnedExpression(ScriptLanguage::Cpp, "a << <B.\"C\">"),
            R"((binary << (ident a) (fieldref B."C")))");
  EXPECT_EQ(ReturnedExpression(ScriptLanguage::JScript, "a <= b"),
            "(binary <= (ident a) (ident b))");
}

// References hidden in comments of every kind give nothing; the code around them still does.
TEST(ScriptReferenceContextTest, CommentsHideReferences) {
  const struct {
    const char* language;
    const char* script;
  } cases[] = {
      {"PascalScript",
       "{ <A.\"1\"> } (* <A.\"2\"> *) // <A.\"3\">\nbegin X := <B.\"C\">; { <A.\"4\"> } end."},
      {"C++Script", "/* <A.\"1\"> */ // <A.\"2\">\n{ x = <B.\"C\">; /* <A.\"3\"> */ }"},
      {"JScript", "/* <A.\"1\"> */ // <A.\"2\">\nx = <B.\"C\">; // <A.\"3\">"},
      {"BasicScript",
       "' <A.\"1\">\nREM <A.\"2\">\n/\\ <A.\"3\">\n<A.\"4\"> /\\\nx = <B.\"C\"> ' <A.\"5\">\nrem "
       "<A.\"6\">"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReferenceTexts(ILCode(c.language, c.script)), QStringList{R"('B."C"')"})
        << c.language;
}

// Reference content keeps blanks, dots, quotes and markup characters through XML escaping.
TEST(ScriptReferenceContextTest, ContentSurvivesEscapingRoundTrip) {
  const QString content = R"(My Data.Set."Field <1> & 'two' \"x\"")";
  const QString script = "begin X := <" + content + "> end.";
  EXPECT_EQ(ReferenceTexts(ILCode("PascalScript", script)), QStringList{"'" + content + "'"});
}

// Cyrillic identifiers around references parse with the extended character set only.
TEST(ScriptReferenceContextTest, CyrillicIdentifiersNeedExtendedCharset) {
  const QString script = "begin Сумма := <Заказы.\"Сумма\"> end.";
  EXPECT_EQ(ReferenceTexts(ILCode("PascalScript", script)), QStringList{"'Заказы.\"Сумма\"'"});
  ParseOptions plain;
  EXPECT_FALSE(ParseScript(ScriptLanguage::Pascal, script, plain));
}

}  // namespace
}  // namespace zarvel::script::testing
