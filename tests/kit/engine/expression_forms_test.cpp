// The plain expression forms the engine answers without the script runtime: quotes and
// parentheses decide where an aggregate call ends and where an equality splits.

#include "kit/engine/expression_forms.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(ExpressionForms, AggregateCallsSpanTheWholeExpression) {
  struct Case {
    const char* Expression;
    bool IsCall;
    const char* Function;
    QStringList Arguments;
  };
  // Name and arguments come back normalised: " count( MasterData1 , 1 ) " yields COUNT with
  // "MasterData1" and "1", trimmed. In the MAX row the comma inside Max(a, b) and the comma and
  // parenthesis inside 'x,y)' are plain text, leaving two arguments. "SUM(a) + SUM(b)" begins and
  // ends like a call, but its first parenthesis closes too early.
  const Case cases[] = {
      {"SUM(<Orders.\"Amount\">,MasterData1)", true, "SUM", {"<Orders.\"Amount\">", "MasterData1"}},
      {" count( MasterData1 , 1 ) ", true, "COUNT", {"MasterData1", "1"}},
      {"MAX(Max(a, b), 'x,y)')", true, "MAX", {"Max(a, b)", "'x,y)'"}},
      {"AVG()", true, "AVG", {}},
      {"SUM(a) + SUM(b)", false, "", {}},
      {"SUM(a) (b)", false, "", {}},
      {"Total(a)", false, "", {}},
      {"SUM a", false, "", {}},
  };
  for (const Case& c : cases) {
    QString function;
    QStringList arguments;
    EXPECT_EQ(ParseAggregateCall(QString::fromUtf8(c.Expression), function, arguments), c.IsCall)
        << c.Expression;
    // A refused expression promises nothing about the outputs, so they are compared for calls
    // only; AVG() must give an empty list, not one empty string.
    if (!c.IsCall) continue;
    EXPECT_EQ(function, QLatin1String(c.Function)) << c.Expression;
    EXPECT_EQ(arguments, c.Arguments) << c.Expression;
  }
}

TEST(ExpressionForms, EqualitiesSplitAtTheirOneTopLevelEqualsSign) {
  struct Case {
    const char* Expression;
    const char* Left;  // null: not an equality
    const char* Right;
  };
  // An equals sign counts only outside quotes and parentheses, and not as part of <=, >=, :=, !=
  // or ==. Exactly one must remain, with text on both sides: "a = b = c" and "= b" are refused.
  const Case cases[] = {
      {"<Lines.\"Order\"> = <Orders.\"Id\">", "<Lines.\"Order\">", "<Orders.\"Id\">"},
      {"Lines.\"Key\"='a=b'", "Lines.\"Key\"", "'a=b'"},
      {"IIF(a = b, 1, 2) = c", "IIF(a = b, 1, 2)", "c"},
      {"a <= b", nullptr, nullptr},
      {"a >= b", nullptr, nullptr},
      {"a := b", nullptr, nullptr},
      {"a != b", nullptr, nullptr},
      {"a == b", nullptr, nullptr},
      {"a = b = c", nullptr, nullptr},
      {"f(a = b)", nullptr, nullptr},
      {"= b", nullptr, nullptr},
      {"a = ", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    QString left, right;
    const bool equality = ParseEquality(QString::fromUtf8(c.Expression), left, right);
    // A null Left doubles as the expected refusal.
    EXPECT_EQ(equality, c.Left != nullptr) << c.Expression;
    if (!c.Left) continue;
    EXPECT_EQ(left, QString::fromUtf8(c.Left)) << c.Expression;
    EXPECT_EQ(right, QString::fromUtf8(c.Right)) << c.Expression;
  }
}

}  // namespace
}  // namespace zarvel
