#include "scan/bracket_text.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// The bracket matcher: quotes hide brackets, nesting stays in the content, unclosed brackets.
TEST(MatchBracket, QuotesNestingAndUnclosedBrackets) {
  const struct {
    const char16_t* Text;
    qsizetype Start;
    bool Matched;
    const char16_t* Content;
    qsizetype End;
  } cases[] = {
      {u"[Customers.\"Name\"]", 0, true, u"Customers.\"Name\"", 17},
      {u"[Customers.\"Na]me\"]", 0, true, u"Customers.\"Na]me\"", 18},
      {u"[a[b]c]", 0, true, u"a[b]c", 6},
      {u"[a]b", 0, true, u"a", 2},
      {u"x [a] y", 2, true, u"a", 4},
      {u"['a]b']", 0, true, u"'a]b'", 6},
      {u"[\"it's]\"]", 0, true, u"\"it's]\"", 8},  // a single quote inside double quotes is text
      {u"['say \"hi]']", 0, true, u"'say \"hi]'", 11},  // and a double quote inside single quotes
      {u"[]", 0, true, u"", 1},
      {u"[Customers.\"Name\"", 0, true, u"Customers.\"Name",
       16},                            // unclosed: last character dropped
      {u"[a[b]", 0, true, u"a[b", 4},  // still open at the end
      {u"[ab", 0, true, u"a", 2},
      {u"ab[", 2, false, u"", 0},  // unclosed on the last character
      {u"[", 0, false, u"", 0},
      {u"abc", 0, false, u"", 0},  // no "[" at the start
      {u"]a]", 0, false, u"", 0},
      {u"[a]", 3, false, u"", 0},  // beyond the end
      {u"", 0, false, u"", 0},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    const std::optional<BracketMatch> match = MatchBracket(text, c.Start);
    ASSERT_EQ(match.has_value(), c.Matched) << text.toStdString();
    if (match) {
      EXPECT_EQ(match->Content.toString(), QString::fromUtf16(c.Content)) << text.toStdString();
      EXPECT_EQ(match->End, c.End) << text.toStdString();
    }
  }
}

// Plain field references split at the first dot-quote pair; nothing is trimmed or checked.
TEST(SplitFieldReference, FormsOfReference) {
  const struct {
    const char16_t* Text;
    const char16_t* DataSet;
    const char16_t* Field;
  } cases[] = {
      {u"Customers.\"Name\"", u"Customers", u"Name"},
      {u"a.\"b\" + c.\"d\"", u"a", u"b\" + c.\"d"},
      {u"Заказы.\"Сумма\"", u"Заказы", u"Сумма"},
      {u"my.data.\"x\"", u"my.data", u"x"},
      {u" Orders.\"Total Sum\"", u" Orders", u"Total Sum"},
      {u"Customers.\"Name\" ", u"", u""},  // blank after the closing quote
      {u"Customers.Name", u"", u""},
      {u"Customers.\"Name", u"", u""},
      {u"a.\"", u"a", u""},  // the dot's own quote is the last character
      {u".\"x\"", u"", u"x"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    const FieldReference reference = SplitFieldReference(text);
    EXPECT_EQ(reference.DataSetName.toString(), QString::fromUtf16(c.DataSet))
        << text.toStdString();
    EXPECT_EQ(reference.FieldName.toString(), QString::fromUtf16(c.Field)) << text.toStdString();
  }
}

}  // namespace
}  // namespace zarvel
