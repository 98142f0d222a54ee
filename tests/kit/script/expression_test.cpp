// Expressions: each language's operator precedence and associativity, postfix chains and literals,
// checked on the tree the wrapped expression returns.

#include "script_test_util.h"

namespace zarvel::script::testing {
namespace {

struct ShapeCase {
  const char* expression;
  const char* tree;
};

void ExpectShapes(ScriptLanguage language, std::initializer_list<ShapeCase> cases) {
  for (const ShapeCase& c : cases)
    EXPECT_EQ(ReturnedExpression(language, QString::fromUtf8(c.expression)),
              QString::fromUtf8(c.tree))
        << language << ": " << c.expression;
}

// PascalScript: prefix operators bind tightest, then * / div mod and shl shr as, then + - or xor,
// then comparisons; all binary operators associate to the left; word operators in any case.
TEST(ScriptExpressionTest, PascalPrecedence) {
  ExpectShapes(
      ScriptLanguage::Pascal,
      {
          {"a + b * c", "(binary + (ident a) (binary * (ident b) (ident c)))"},
          {"a - b - c", "(binary - (binary - (ident a) (ident b)) (ident c))"},
          {"a or b AND c", "(binary or (ident a) (binary and (ident b) (ident c)))"},
          {"not a = b", "(binary = (unary not (ident a)) (ident b))"},
          {"a < b + 1", "(binary < (ident a) (binary + (ident b) (number 1)))"},
          {"-a * b", "(binary * (unary - (ident a)) (ident b))"},
          {"x Div 2 mod 3", "(binary mod (binary div (ident x) (number 2)) (number 3))"},
          {"(a + b) * c", "(binary * (binary + (ident a) (ident b)) (ident c))"},
          {"x in [1, 3..5]",
           "(binary in (ident x) (array (number 1) (range (number 3) (number 5))))"},
          {"Sender as TfrxMemoView", "(binary as (ident Sender) (ident TfrxMemoView))"},
          {"a.b[1, 2](3).c",
           "(member c (call (index (member b (ident a)) (number 1) (number 2)) (number 3)))"},
          {"$FF + 1.5e3", "(binary + (number $FF) (number 1.5e3))"},
      });
}

// C++Script: C precedence from || up to * / %, prefix and postfix operators, ?: and assignment
// to the right.
TEST(ScriptExpressionTest, CppPrecedence) {
  ExpectShapes(
      ScriptLanguage::Cpp,
      {
          {"a + b * c", "(binary + (ident a) (binary * (ident b) (ident c)))"},
          {"a || b && c", "(binary || (ident a) (binary && (ident b) (ident c)))"},
          {"a | b ^ c & d",
           "(binary | (ident a) (binary ^ (ident b) (binary & (ident c) (ident d))))"},
          {"a & b == c", "(binary & (ident a) (binary == (ident b) (ident c)))"},
          {"a == b < c", "(binary == (ident a) (binary < (ident b) (ident c)))"},
          {"a << 1 + 2", "(binary << (ident a) (binary + (number 1) (number 2)))"},
          {"!a && b", "(binary && (unary ! (ident a)) (ident b))"},
          {"-a++", "(unary - (postfix ++ (ident a)))"},
          {"a ? b : c ? d : e",
           "(conditional (ident a) (ident b) (conditional (ident c) (ident d) (ident e)))"},
          {"x = y += 1", "(assign = (ident x) (assign += (ident y) (number 1)))"},
          {"a % b / c", "(binary / (binary % (ident a) (ident b)) (ident c))"},
          {"new TStringList()", "(unary new (call (ident TStringList)))"},
          {"0x1F + .5", "(binary + (number 0x1F) (number .5))"},
      });
}

// JScript: as C, with === and !== at equality, in and instanceof at comparison, >>> at shift, and
// typeof as a prefix operator.
TEST(ScriptExpressionTest, JScriptPrecedence) {
  ExpectShapes(
      ScriptLanguage::JScript,
      {
          {"a + b * c", "(binary + (ident a) (binary * (ident b) (ident c)))"},
          {"a === b || c !== d",
           "(binary || (binary === (ident a) (ident b)) (binary !== (ident c) (ident d)))"},
          {"a in b == c", "(binary == (binary in (ident a) (ident b)) (ident c))"},
          {"a >>> 2 + 1", "(binary >>> (ident a) (binary + (number 2) (number 1)))"},
          {"typeof a == 'x'", "(binary == (unary typeof (ident a)) (string 'x'))"},
          {"x instanceof Y && z", "(binary && (binary instanceof (ident x) (ident Y)) (ident z))"},
          {"new A.B(1).c", "(member c (unary new (call (member B (ident A)) (number 1))))"},
          {"[1, <A.\"B\">][0]", "(index (array (number 1) (fieldref A.\"B\")) (number 0))"},
          {"function (x) { return x; }(2)",
           "(call (function (param x) (block (return (ident x)))) (number 2))"},
      });
}

// BasicScript: ^ above signs above * / above \ above Mod above + - above & above comparisons
// above Not above And above Or above Xor; "=" compares inside expressions.
TEST(ScriptExpressionTest, BasicPrecedence) {
  ExpectShapes(
      ScriptLanguage::Basic,
      {
          {"a + b * c", "(binary + (ident a) (binary * (ident b) (ident c)))"},
          {"a & b + c", "(binary & (ident a) (binary + (ident b) (ident c)))"},
          {"Not a = b And c", "(binary and (unary not (binary = (ident a) (ident b))) (ident c))"},
          {"-2 ^ 2", "(unary - (binary ^ (number 2) (number 2)))"},
          {"a Mod b * c", "(binary mod (ident a) (binary * (ident b) (ident c)))"},
          {"a \\ b * c", "(binary \\ (ident a) (binary * (ident b) (ident c)))"},
          {"a Or b Xor c", "(binary xor (binary or (ident a) (ident b)) (ident c))"},
          {"a = b", "(binary = (ident a) (ident b))"},
          {"x Is Nothing", "(binary is (ident x) (ident Nothing))"},
          {"&HFF + 1", "(binary + (number &HFF) (number 1))"},
          {"a.Rem + 1",
           "(binary + (member Rem (ident a)) (number 1))"},  // a member, not a REM comment
          {"a.b(1)(2)", "(call (call (member b (ident a)) (number 1)) (number 2))"},
          {"IIF(<A.\"B\"> > 0, 'x', \"y\")",
           "(call (ident IIF) (binary > (fieldref A.\"B\") (number 0)) (string 'x') (string 'y'))"},
      });
}

// String literals: doubled quotes, #13 codes joined to quoted parts, backslash escapes in both
// quote kinds of C-like languages; the tree holds the decoded text.
TEST(ScriptExpressionTest, StringLiteralsAreDecoded) {
  const struct {
    ScriptLanguage language;
    const char* literal;
    QString value;
  } cases[] = {
      {ScriptLanguage::Pascal, "'it''s'", "it's"},
      {ScriptLanguage::Pascal, "'a'#13#10'b'", "a\r\nb"},
      {ScriptLanguage::Pascal, "#$41#66'C'", "ABC"},
      {ScriptLanguage::Pascal, "''", ""},
      {ScriptLanguage::Basic, "\"say \"\"hi\"\"\"", "say \"hi\""},
      {ScriptLanguage::Basic, "'it''s'", "it's"},
      {ScriptLanguage::Cpp, R"("tab\there\n\"q\" \\ \x41\u0042")", "tab\there\n\"q\" \\ AB"},
      {ScriptLanguage::Cpp, R"('single \'q\'')", "single 'q'"},
      {ScriptLanguage::JScript, R"('it\'s' )", "it's"},
      {ScriptLanguage::JScript, R"("\0")", QString(QChar(0))},
  };
  for (const auto& c : cases) {
    const ParseResult result = Parse(c.language, WrapExpression(c.language, c.literal));
    ASSERT_TRUE(result) << c.language << ": " << c.literal << ": "
                        << result.Error().Description().toStdString();
    const SyntaxNode& statement = *result.Tree()->Child(0)->FindChild(SyntaxKind::Block)->Child(0);
    const SyntaxNode& value = *statement.Child(statement.Kind() == SyntaxKind::Assign ? 1 : 0);
    ASSERT_EQ(value.Kind(), SyntaxKind::String) << c.literal;
    EXPECT_EQ(value.Value().toString(), c.value) << c.language << ": " << c.literal;
  }
}

// Number literals keep their spelling and carry their value: integers, hexadecimal bit patterns
// and floats read with "." whatever the locale, correctly rounded, out of range as the library
// reads them.
TEST(ScriptExpressionTest, NumberLiteralsCarryTheirValue) {
  const struct {
    ScriptLanguage language;
    const char* literal;
    QVariant value;
  } cases[] = {
      {ScriptLanguage::Pascal, "42", QVariant(qlonglong(42))},
      {ScriptLanguage::Pascal, "$FFFFFFFFFFFFFFFF", QVariant(qlonglong(-1))},
      {ScriptLanguage::Pascal, "2.5", QVariant(2.5)},
      {ScriptLanguage::Pascal, "1E3", QVariant(1000.0)},
      {ScriptLanguage::Cpp, "0x10", QVariant(qlonglong(16))},
      {ScriptLanguage::Basic, "&h1f", QVariant(qlonglong(31))},
      {ScriptLanguage::JScript, "99999999999999999999", QVariant(1e20)},
      {ScriptLanguage::Pascal, "123456789012345678", QVariant(qlonglong(123456789012345678))},
      {ScriptLanguage::Pascal, "9223372036854775807", QVariant(qlonglong(9223372036854775807))},
      {ScriptLanguage::Pascal, "9223372036854775808", QVariant(9223372036854775808.0)},
      {ScriptLanguage::Pascal, "0.1", QVariant(0.1)},
      {ScriptLanguage::Cpp, ".5", QVariant(0.5)},
      {ScriptLanguage::Pascal, "1.7976931348623157e308", QVariant(1.7976931348623157e308)},
      {ScriptLanguage::Pascal, "4.9e-324", QVariant(4.9e-324)},
      {ScriptLanguage::Pascal, "1e400", QVariant(QStringView(u"1e400").toDouble())},
      {ScriptLanguage::Pascal, "1e-400", QVariant(QStringView(u"1e-400").toDouble())},
      {ScriptLanguage::Pascal, "0.30000000000000004", QVariant(0.30000000000000004)},
  };
  for (const auto& c : cases) {
    const ParseResult result = Parse(c.language, WrapExpression(c.language, c.literal));
    ASSERT_TRUE(result) << c.literal;
    const SyntaxNode& statement = *result.Tree()->Child(0)->FindChild(SyntaxKind::Block)->Child(0);
    const SyntaxNode& value = *statement.Child(statement.Kind() == SyntaxKind::Assign ? 1 : 0);
    EXPECT_EQ(value.Text().toString(), c.literal);
    EXPECT_EQ(value.Value(), c.value) << c.literal;
  }
}

}  // namespace
}  // namespace zarvel::script::testing
