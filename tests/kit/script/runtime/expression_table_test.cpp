// One table of expressions run in each of the four languages: operators, precedence, conversions
// and the functions every language shares must give the same results everywhere.

#include "runtime_test_util.h"

namespace zarvel::script::testing {
namespace {

// One calculation in up to four spellings that share a single expected result. A difference
// between languages gets its own row with nulls for the others, so that no row needs exceptions
// for a language.
struct Row {
  // Pascal counts the characters of a text from 1, so 'abc'[2] stands beside [1] in the C-like
  // spellings for the same b.
  const char* pascal;  // null: the language has no spelling of it
  // Here / divides as real numbers even between integers: 7 / 2 is 3.5, not 3. That is why the
  // whole-number division rows have no C++ or JScript spelling.
  const char* cpp;
  // Basic joins texts with &, which also turns a number into text without CStr. Its And evaluates
  // both operands, so the division by zero that the other languages skip after a false left side
  // has a separate row expecting the error.
  const char* basic;
  // JScript's || returns the deciding operand itself and not a Boolean, which is why 0 || 'x' is
  // x.
  const char* jscript;
  // An error is given as line and column before the message. For an operator that is its own
  // position, so 10 / 0 reports 1:4; for a failing library function it is the start of the call,
  // 1:1. The incomplete 1 + fixes the line alone, leaving the column and wording free to differ
  // between languages.
  const char* expected;  // "." stands for the decimal separator; "error: ..." a message's start
};

// Rows whose reason is easy to miss: whole-number division cuts towards zero, so -7 div 2 is -3
// and the remainder -1 keeps the sign of the left operand. Integer overflow moves to a double
// instead of wrapping, hence 9.22337203685478E18. A text compared with a number is read as a
// number: 2 < '10' is True, though as texts it would be False. Between integers, and works on
// bits: 12 and 10 is 8. Adding a month to 31 January 2024 stops at the last day of February, the
// 29th. DayOfWeek counts Sunday as 1.
const Row kRows[] = {
    // precedence and arithmetic
    {"2 + 3 * 4 - 1", "2 + 3 * 4 - 1", "2 + 3 * 4 - 1", "2 + 3 * 4 - 1", "13"},
    {"(2 + 3) * 4", "(2 + 3) * 4", "(2 + 3) * 4", "(2 + 3) * 4", "20"},
    {"7 / 2", "7 / 2", "7 / 2", "7 / 2", "3.5"},
    {"7 div 2", nullptr, "7 \\ 2", nullptr, "3"},
    {"-7 div 2", nullptr, "-7 \\ 2", nullptr, "-3"},
    {"7 mod 3", "7 % 3", "7 Mod 3", "7 % 3", "1"},
    {"-7 mod 2", "-7 % 2", "-7 Mod 2", "-7 % 2", "-1"},
    {nullptr, nullptr, "2 ^ 10", nullptr, "1024"},
    {"1 shl 4", "1 << 4", nullptr, "1 << 4", "16"},
    {"0.1 + 0.2", "0.1 + 0.2", "0.1 + 0.2", "0.1 + 0.2", "0.3"},
    {"1 / 3", "1 / 3", "1 / 3", "1 / 3", "0.333333333333333"},
    {"1e20 * 10", "1e20 * 10", "1e20 * 10", "1e20 * 10", "1E21"},
    {"9223372036854775807 + 1", "9223372036854775807 + 1", "9223372036854775807 + 1",
     "9223372036854775807 + 1", "9.22337203685478E18"},
    {"10 / 0", "10 / 0", "10 / 0", "10 / 0", "error: 1:4: Division by zero"},
    {"5 mod 0", "5 % 0", "5 Mod 0", "5 % 0", "error: 1:3: Division by zero"},
    // texts and conversions
    {"'ab' + 'cd'", "\"ab\" + \"cd\"", "\"ab\" & \"cd\"", "'ab' + 'cd'", "abcd"},
    {"'00000000000000000000' + 1", "\"00000000000000000000\" + 1", "\"00000000000000000000\" + 1",
     "\"00000000000000000000\" + 1", "1"},
    {"'2,5' * 2", "\"2,5\" * 2", "\"2,5\" * 2", "'2,5' * 2", "5"},
    {"'Total: ' + 5", "\"Total: \" + 5", "\"Total: \" & 5", "'Total: ' + 5", "Total: 5"},
    {"'abc' * 2", "\"abc\" * 2", "\"abc\" * 2", "'abc' * 2",
     "error: 1:7: Could not convert variant of type (String) into type (Double)"},
    {"'10' = 10", "\"10\" == 10", "\"10\" = 10", "'10' == 10", "True"},
    {"'abc' < 'abd'", "\"abc\" < \"abd\"", "\"abc\" < \"abd\"", "'abc' < 'abd'", "True"},
    {"2 < '10'", "2 < \"10\"", "2 < \"10\"", "2 < '10'", "True"},
    {"1 = 1.0", "1 == 1.0", "1 = 1.0", "1 == 1.0", "True"},
    {"True", "true", "True", "true", "True"},
    // logical operators
    {"not (1 > 2) and (3 >= 3)", "!(1 > 2) && (3 >= 3)", "Not (1 > 2) And (3 >= 3)",
     "!(1 > 2) && (3 >= 3)", "True"},
    {"(1 > 2) or (2 <> 2)", "(1 > 2) || (2 != 2)", "(1 > 2) Or (2 <> 2)", "(1 > 2) || (2 != 2)",
     "False"},
    {"12 and 10", "12 & 10", "12 And 10", "12 & 10", "8"},
    {"12 xor 10", "12 ^ 10", "12 Xor 10", "12 ^ 10", "6"},
    {nullptr, nullptr, nullptr, "0 || 'x'", "x"},
    {"(1 > 2) and (1 div 0 = 0)", "(1 > 2) && (1 / 0 == 0)", nullptr, "(1 > 2) && (1 / 0 == 0)",
     "False"},
    {nullptr, nullptr, "(1 > 2) And (1 / 0 = 0)", nullptr, "error: 1:16: Division by zero"},
    {nullptr, "1 > 0 ? \"y\" : \"n\"", nullptr, "1 > 0 ? 'y' : 'n'", "y"},
    // sets, indexing, members
    {"5 in [1, 3..6]", nullptr, nullptr, nullptr, "True"},
    {"'c' in ['a'..'b']", nullptr, nullptr, nullptr, "False"},
    {"'abc'[2]", "\"abc\"[1]", nullptr, "'abc'[1]", "b"},
    {nullptr, nullptr, nullptr, "'abc'.length", "3"},
    {nullptr, nullptr, nullptr, "[1, 2, 3][1]", "2"},
    // shared functions
    {"Round(2.5)", "Round(2.5)", "Round(2.5)", "Round(2.5)", "2"},
    {"Round(3.5)", "Round(3.5)", "CInt(3.5)", "Round(3.5)", "4"},
    {"Round(-2.5)", "Round(-2.5)", "Round(-2.5)", "Round(-2.5)", "-2"},
    {"Trunc(-2.7)", "Trunc(-2.7)", "Trunc(-2.7)", "Trunc(-2.7)", "-2"},
    {"Copy('abcdef', 5, 10)", "Copy(\"abcdef\", 5, 10)", "Mid(\"abcdef\", 5, 10)",
     "Copy('abcdef', 5, 10)", "ef"},
    {"Copy('abc', 7, 2)", "Copy(\"abc\", 7, 2)", "Mid(\"abc\", 7, 2)", "Copy('abc', 7, 2)", ""},
    {"Length('abc')", "Length(\"abc\")", "Len(\"abc\")", "Length('abc')", "3"},
    {"Pos('c', 'abcd')", "Pos(\"c\", \"abcd\")", "InStr(\"abcd\", \"c\")", "Pos('c', 'abcd')", "3"},
    {"UpperCase('äb')", "UpperCase(\"äb\")", "UCase(\"äb\")", "UpperCase('äb')", "ÄB"},
    {"IntToStr(42) + 'x'", "IntToStr(42) + \"x\"", "CStr(42) & \"x\"", "IntToStr(42) + 'x'", "42x"},
    {"StrToInt('x1')", "StrToInt(\"x1\")", "StrToInt(\"x1\")", "StrToInt('x1')",
     "error: 1:1: 'x1' is not a valid integer value"},
    {"StrToIntDef('x1', 7)", "StrToIntDef(\"x1\", 7)", "StrToIntDef(\"x1\", 7)",
     "StrToIntDef('x1', 7)", "7"},
    {"IIF(1 > 0, 'y', 'n')", "IIF(1 > 0, \"y\", \"n\")", "IIF(1 > 0, \"y\", \"n\")",
     "IIF(1 > 0, 'y', 'n')", "y"},
    {"Max(3, 7) - Min(3, 7)", "Max(3, 7) - Min(3, 7)", "Max(3, 7) - Min(3, 7)",
     "Max(3, 7) - Min(3, 7)", "4"},
    {"Chr(65) + IntToStr(Ord('a'))", "Chr(65) + IntToStr(Ord(\"a\"))", "Chr(65) & Ord(\"a\")",
     "Chr(65) + IntToStr(Ord('a'))", "A97"},
    {"QuotedStr('it''s')", "QuotedStr(\"it's\")", "QuotedStr(\"it's\")", "QuotedStr(\"it's\")",
     "'it''s'"},
    {nullptr, nullptr, nullptr, "parseInt('42abc') + parseFloat('1.5x')", "43.5"},
    {nullptr, nullptr, nullptr, "Math.max(2, Math.abs(-3))", "3"},
    {nullptr, nullptr, "Left(\"abcdef\", 2) & Right(\"abcdef\", 2)", nullptr, "abef"},
    {"Format('%d-%s|%5.1f', [5, 'x', 2.25])", "Format(\"%d-%s|%5.1f\", [5, \"x\", 2.25])", nullptr,
     "Format('%d-%s|%5.1f', [5, 'x', 2.25])", "5-x|  2.3"},
    {"Format('%d', [])", "Format(\"%d\", [])", nullptr, "Format('%d', [])",
     "error: 1:1: Format '%d' invalid or incompatible with argument"},
    {"FormatFloat('0.00;(0.00);zero', -2.5) + FormatFloat('0.00;(0.00);zero', 0)",
     "FormatFloat(\"0.00;(0.00);zero\", -2.5) + FormatFloat(\"0.00;(0.00);zero\", 0)",
     "FormatFloat(\"0.00;(0.00);zero\", -2.5) & FormatFloat(\"0.00;(0.00);zero\", 0)",
     "FormatFloat('0.00;(0.00);zero', -2.5) + FormatFloat('0.00;(0.00);zero', 0)", "(2.50)zero"},
    {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))",
     "FormatDateTime(\"yyyy-mm-dd\", IncMonth(EncodeDate(2024, 1, 31), 1))",
     "FormatDateTime(\"yyyy-mm-dd\", IncMonth(EncodeDate(2024, 1, 31), 1))",
     "FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))", "2024-02-29"},
    {"DayOfWeek(EncodeDate(2026, 12, 13))", "DayOfWeek(EncodeDate(2026, 12, 13))",
     "DayOfWeek(EncodeDate(2026, 12, 13))", "DayOfWeek(EncodeDate(2026, 12, 13))", "1"},
    {"StringReplace('a-b-c', '-', '+', [rfReplaceAll])",
     "StringReplace(\"a-b-c\", \"-\", \"+\", [rfReplaceAll])", nullptr,
     "StringReplace('a-b-c', '-', '+', [rfReplaceAll])", "a+b+c"},
    {"EncodeDate(2023, 2, 29)", "EncodeDate(2023, 2, 29)", "EncodeDate(2023, 2, 29)",
     "EncodeDate(2023, 2, 29)", "error: 1:1: Invalid argument to date encode"},
    // names
    {"clRed", "clRed", "clRed", "clRed", "255"},
    {"haCenter", "haCenter", "haCenter", "haCenter", "2"},
    {"undeclaredName", "undeclaredName", "undeclaredName", "undeclaredName",
     "error: 1:1: Undeclared identifier: 'undeclaredName'"},
    {"1 +", "1 +", "1 +", "1 +", "error: 1:"},
};

// Runs each spelling in its own language and compares the text of the result or of the error, so
// values of different types can share one column of expected texts.
TEST(ScriptExpressionTableTest, EveryLanguageGivesTheSameResults) {
  for (const Row& row : kRows) {
    // The order must match AllLanguages, because the same index picks the spelling and the
    // language that runs it.
    const char* spellings[] = {row.pascal, row.cpp, row.basic, row.jscript};
    for (int i = 0; i < 4; ++i) {
      if (!spellings[i]) continue;
      // A new runtime for each spelling keeps globals, settings and errors of one expression from
      // reaching the next.
      Runtime runtime(AllLanguages[i]);
      // Converted from UTF-8 explicitly, since some rows hold letters outside ASCII, such as ä. An
      // error in the script comes back as text too and does not end the loop.
      const QString result = EvalText(runtime, QString::fromUtf8(spellings[i]));
      // Error texts are taken as they stand: a point in a message is no decimal separator and must
      // not be changed with the locale.
      const QString expected = QString::fromUtf8(row.expected).startsWith(QStringLiteral("error: "))
                                   ? QString::fromUtf8(row.expected)
                                   : Localized(row.expected);
      // An expected error is compared as a prefix, so a row may stop before details that it does
      // not want to fix; an ordinary result must match in full.
      if (expected.startsWith(QStringLiteral("error: ")))
        EXPECT_TRUE(result.startsWith(expected))
            << AllLanguages[i] << ": " << spellings[i] << " gave " << result.toStdString();
      else
        EXPECT_EQ(result, expected) << AllLanguages[i] << ": " << spellings[i];
    }
  }
}

// Identifiers ignore case in PascalScript and BasicScript and respect it in the C family.
TEST(ScriptExpressionTableTest, IdentifierCaseFollowsTheLanguage) {
  // The same two steps run in all four languages: a global is set as Total and read as total, so
  // the case of the first letter is the one difference between the names.
  for (ScriptLanguage language : AllLanguages) {
    Runtime runtime(language);
    runtime.SetGlobal(u"Total", Value(std::int64_t{5}));
    // Each language not listed here is expected to respect case, so a new one that ignores it has
    // to be added.
    const bool ignoresCase =
        language == ScriptLanguage::Pascal || language == ScriptLanguage::Basic;
    const QString result = EvalText(runtime, QStringLiteral("total + 1"));
    // Where case is ignored the name finds the 5 and gives 6. Elsewhere total is an unknown name,
    // reported at its own position, 1:1, and in the spelling the script used.
    if (ignoresCase)
      EXPECT_EQ(result, QStringLiteral("6")) << language;
    else
      EXPECT_TRUE(result.startsWith(QStringLiteral("error: 1:1: Undeclared identifier: 'total'")))
          << language;
  }
}

// IgnoreDevByZero makes a division by zero 0 instead of an error.
TEST(ScriptExpressionTableTest, DivisionByZeroCanBeIgnored) {
  // The table above expects errors for the same divisions from a runtime with no settings changed,
  // so ignoring them has to be switched on for each runtime.
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.SetIgnoreDivByZero(true);
  // All three operators have to follow the setting: each term becomes 0 and so does the sum. If
  // one still raised, the result would be an error text instead of 0.
  EXPECT_EQ(EvalText(runtime, QStringLiteral("10 / 0 + 10 div 0 + 10 mod 0")), QStringLiteral("0"));
}

// A compiled expression is evaluated again and again without a new parse, and sees globals change.
TEST(ScriptExpressionTableTest, CompiledOnceEvaluatedMany) {
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.SetGlobal(u"x", Value(std::int64_t{0}));
  // Compiled once, while x is 0. The result has to stay valid for all the evaluations below.
  const auto expression = runtime.Compile(u"x * 2 + 1");
  for (std::int64_t i = 0; i < 3; ++i) {
    // Changing the global after compiling is the point of the test: the name must be looked up at
    // each evaluation, not bound to its value at compile time.
    runtime.SetGlobal(u"x", Value(i));
    // The rounds give 1, 3 and 5. A value of x kept from the compilation would give 1 each time,
    // pass the first round and fail the second.
    EXPECT_EQ(runtime.Evaluate(*expression).ToInt64(), i * 2 + 1);
  }
}

}  // namespace
}  // namespace zarvel::script::testing
